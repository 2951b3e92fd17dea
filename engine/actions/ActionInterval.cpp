/*
 * Implements actions that change a Node over time or at once, and the composites that chain,
 * overlap or repeat them. StartWithTarget records the target's state, Step turns frame time into a
 * progress, and Update computes the value for that progress from the recorded state. Sequence,
 * Spawn and Repeat drive their inner actions through StartWithTarget, Update and Stop, without
 * stepping them; RepeatForever steps its inner action instead. An inner call may stop the
 * composite that made it, so a null _target after such a call means there is nothing left to
 * drive.
 */
#include "engine/actions/ActionInterval.h"

#include <algorithm>
#include <cmath>

#include "engine/base/Log.h"
#include "engine/scene/Node.h"
#include "engine/render/SpriteFrame.h"

namespace engine {

// ---- base classes ----

ActionInterval::ActionInterval(float duration) { _duration = std::max(0.f, duration); }

// Resets the clock as well as the target, so one action object can be run again from zero; the
// repeats depend on this for every new round.
void ActionInterval::StartWithTarget(Node* target) {
    FiniteTimeAction::StartWithTarget(target);
    _elapsed = 0;
    _firstTick = true;
}

void ActionInterval::Step(float dt) {
    if (_firstTick) {
        _firstTick = false;
        _elapsed = 0;
    } else {
        _elapsed = std::min(_duration, _elapsed + dt);
        // Frame times summed in floats fall short by a rounding (60 × 1/60 s < 1 s): a remainder
        // far below any frame's length is the end.
        if (_duration - _elapsed < _duration * 1e-4f) _elapsed = _duration;
    }
    // A duration of 0 gives progress 1 on the first step, which also avoids dividing by zero.
    // Otherwise 0.5 s into a 2 s action gives 0.25.
    Update(_duration > 0 ? std::clamp(_elapsed / _duration, 0.f, 1.f) : 1.f);
}

void ActionInstant::StartWithTarget(Node* target) {
    FiniteTimeAction::StartWithTarget(target);
    _fired = false;
}

void ActionInstant::Step(float) { Update(1.f); }

void ActionInstant::Update(float) {
    if (_fired || !_target) return;
    // Set before _Fire, so that an effect which leads back into Update does not fire a second time
    // in the same run.
    _fired = true;
    _Fire();
}

// ---- simple interval actions ----

void MoveBy::StartWithTarget(Node* target) {
    ActionInterval::StartWithTarget(target);
    _start = target->GetPosition();
}

void MoveBy::Update(float t) {
    // Computed from _start and not added to the current position: repeating an Update with the
    // same t changes nothing further, and a position set elsewhere in the meantime is overwritten.
    if (_target) _target->SetPosition(_start + _delta * t);
}

void MoveTo::StartWithTarget(Node* target) {
    MoveBy::StartWithTarget(target);
    // Needs the base call first, since that is what fills _start. From (10, 0) to (30, 0) the
    // delta is (20, 0), and MoveBy::Update does the rest.
    _delta = _end - _start;
}

void ScaleTo::StartWithTarget(Node* target) {
    ActionInterval::StartWithTarget(target);
    _startX = target->GetScaleX();
    _startY = target->GetScaleY();
}

void ScaleTo::Update(float t) {
    if (!_target) return;
    _target->SetScaleX(_startX + (_endX - _startX) * t);
    _target->SetScaleY(_startY + (_endY - _startY) * t);
}

void ScaleBy::StartWithTarget(Node* target) {
    ScaleTo::StartWithTarget(target);
    // Replaces the end values on each start, so factors compound over rounds: by 2 in a Repeat of
    // 3, a scale of 1 goes to 2, 4 and then 8.
    _endX = _startX * _byX;
    _endY = _startY * _byY;
}

void RotateTo::StartWithTarget(Node* target) {
    ActionInterval::StartWithTarget(target);
    // fmod keeps the sign, so 370 becomes 10 and -370 becomes -10. From 350 to 10 the difference
    // is -340, which the correction below turns into +20.
    _start = std::fmod(target->GetRotation(), 360.f);
    _diff = _end - _start;
    if (_diff > 180) _diff -= 360;
    if (_diff < -180) _diff += 360;
}

void RotateTo::Update(float t) {
    if (_target) _target->SetRotation(_start + _diff * t);
}

void RotateBy::StartWithTarget(Node* target) {
    ActionInterval::StartWithTarget(target);
    // Not reduced modulo 360, unlike RotateTo: a delta of 720 makes two full turns.
    _start = target->GetRotation();
}

void RotateBy::Update(float t) {
    if (_target) _target->SetRotation(_start + _delta * t);
}

void FadeTo::StartWithTarget(Node* target) {
    ActionInterval::StartWithTarget(target);
    _from = target->GetOpacity();
}

void FadeTo::Update(float t) {
    // Worked out in float because a falling fade has a negative difference, which uint8_t cannot
    // hold. The cast drops the fraction: halfway from 0 to 255 gives 127.
    if (_target) _target->SetOpacity(uint8_t(float(_from) + (float(_to) - float(_from)) * t));
}

void TintTo::StartWithTarget(Node* target) {
    ActionInterval::StartWithTarget(target);
    _from = target->GetColor();
}

void TintTo::Update(float t) {
    if (!_target) return;
    auto lerp = [t](uint8_t a, uint8_t b) { return uint8_t(float(a) + (float(b) - float(a)) * t); };
    _target->SetColor(Color3B(lerp(_from.r, _to.r), lerp(_from.g, _to.g), lerp(_from.b, _to.b)));
}

void ProgressFromTo::Update(float t) {
    if (_target) _target->SetPercentage(_from + (_to - _from) * t);
}

void ProgressTo::StartWithTarget(Node* target) {
    ProgressFromTo::StartWithTarget(target);
    // Overwrites the 0 the constructor passed as the start value; a second run therefore begins at
    // whatever the target shows by then.
    _from = target->GetPercentage();
}

// ---- instant actions ----

void CallFunc::_Fire() {
    // Copied: the callback may destroy this action (by stopping it).
    std::function<void()> fn = _fn;
    // An empty std::function would throw when called, so a CallFunc made without one does nothing.
    if (fn) fn();
}

// _target needs no check in these effects: ActionInstant::Update calls _Fire only when it is set.
void Show::_Fire() { _target->SetVisible(true); }
void Hide::_Fire() { _target->SetVisible(false); }
void RemoveSelf::_Fire() { _target->RemoveFromParentAndCleanup(_cleanup); }

// ---- sequence ----

namespace {
// The cast relies on a finite action cloning to a finite one. Null passes through, and the
// composite constructors then put an empty delay in its place.
FiniteTimeAction* CloneFinite(const FiniteTimeAction* a) {
    return a ? static_cast<FiniteTimeAction*>(a->Clone()) : nullptr;
}

// Actions the composites wrap must exist: a missing one becomes an empty delay.
FiniteTimeAction* OrDelay(FiniteTimeAction* a) { return a ? a : DelayTime::Create(0); }
}  // namespace

Sequence::Sequence(FiniteTimeAction* one, FiniteTimeAction* two)
    : ActionInterval(OrDelay(one)->GetDuration() + OrDelay(two)->GetDuration()) {
    _actions[0].Reset(OrDelay(one));
    _actions[1].Reset(OrDelay(two));
    // Measured on the stored actions, as OrDelay makes a new delay on each call for a null.
    float d = _actions[0]->GetDuration() + _actions[1]->GetDuration();
    _duration = d;
    // With durations of 1 s and 3 s the split is 0.25. An instant first action gives 0 and an
    // instant second one gives 1; two of no length give 0, so the second half is picked at once.
    _split = d > 0 ? _actions[0]->GetDuration() / d : 0.f;
}

Sequence::~Sequence() = default;

Sequence* Sequence::Create(const std::vector<FiniteTimeAction*>& list) {
    std::vector<FiniteTimeAction*> actions;
    for (FiniteTimeAction* a : list)
        if (a) actions.push_back(a);
    if (actions.empty()) {
        LogWarning("engine", "empty sequence");
        return Create(DelayTime::Create(0), DelayTime::Create(0));
    }
    // A sequence always holds two actions, so a single one is paired with an empty delay.
    if (actions.size() == 1) return Create(actions[0], DelayTime::Create(0));
    FiniteTimeAction* acc = actions[0];
    // Nests to the left and leaves the last action for the return: a, b, c, d becomes (((a, b),
    // c), d). Each level has its own split, so the order and the individual durations are kept.
    for (size_t i = 1; i + 1 < actions.size(); ++i) acc = Create(acc, actions[i]);
    return Create(acc, actions.back());
}

Action* Sequence::Clone() const { return Create(CloneFinite(_actions[0].Get()), CloneFinite(_actions[1].Get())); }

void Sequence::StartWithTarget(Node* target) {
    ActionInterval::StartWithTarget(target);
    _last = -1;
}

void Sequence::Stop() {
    // Only the half that is running is stopped here; Update has already stopped the first one when
    // it moved on to the second.
    if (_last != -1) _actions[_last]->Stop();
    _last = -1;
    ActionInterval::Stop();
}

// Picks the half that t falls in and rescales t to that half's own 0..1. With a split of 0.25, t =
// 0.5 lands in the second at (0.5 - 0.25) / 0.75 = 0.33. On a change of half, the old one is
// brought to its end and stopped before the new one starts, so the second reads the state the
// first has left.
void Sequence::Update(float t) {
    Node* target = _target;
    if (!target) return;
    int found;
    float local;
    if (t < _split) {
        found = 0;
        local = _split > 0 ? t / _split : 1.f;
    } else {
        found = 1;
        local = _split >= 1.f ? 1.f : (t - _split) / (1.f - _split);
    }
    if (found == 1) {
        if (_last == -1) {
            // The first was skipped over in one step: it still runs to its end.
            _actions[0]->StartWithTarget(target);
            _actions[0]->Update(1.f);
            if (!_target) return;  // the first action stopped us
            _actions[0]->Stop();
        } else if (_last == 0) {
            _actions[0]->Update(1.f);
            if (!_target) return;
            _actions[0]->Stop();
        }
    } else if (_last == 1) {
        // Progress went backwards (a restarted outer repeat): rewind the second.
        _actions[1]->Update(0.f);
        _actions[1]->Stop();
    }
    // Nothing remains to be done for a half that has finished, such as an instant that has fired.
    // Inner intervals are not stepped, so one with a positive duration can still report not done
    // here and simply gets progress 1 again.
    if (found == _last && _actions[found]->IsDone() && local >= 1.f) return;
    if (found != _last) {
        _last = found;
        _actions[found]->StartWithTarget(target);
        if (!_target) return;
    }
    _actions[found]->Update(local);
}

// ---- spawn ----

Spawn::Spawn(FiniteTimeAction* one, FiniteTimeAction* two)
    : ActionInterval(std::max(OrDelay(one)->GetDuration(), OrDelay(two)->GetDuration())) {
    _one.Reset(OrDelay(one));
    _two.Reset(OrDelay(two));
    _duration = std::max(_one->GetDuration(), _two->GetDuration());
}

Spawn::~Spawn() = default;

Spawn* Spawn::Create(const std::vector<FiniteTimeAction*>& list) {
    std::vector<FiniteTimeAction*> actions;
    for (FiniteTimeAction* a : list)
        if (a) actions.push_back(a);
    if (actions.empty()) return Create(DelayTime::Create(0), DelayTime::Create(0));
    if (actions.size() == 1) return Create(actions[0], DelayTime::Create(0));
    FiniteTimeAction* acc = actions[0];
    for (size_t i = 1; i + 1 < actions.size(); ++i) acc = Create(acc, actions[i]);
    return Create(acc, actions.back());
}

Action* Spawn::Clone() const { return Create(CloneFinite(_one.Get()), CloneFinite(_two.Get())); }

void Spawn::StartWithTarget(Node* target) {
    ActionInterval::StartWithTarget(target);
    _one->StartWithTarget(target);
    _two->StartWithTarget(target);
}

void Spawn::Stop() {
    _one->Stop();
    _two->Stop();
    ActionInterval::Stop();
}

// Stretches the common progress to each action's own length, capped at 1. With durations of 1 s
// and 2 s, t = 0.25 gives 0.5 and 0.25; from t = 0.5 on the shorter one keeps getting 1.
void Spawn::Update(float t) {
    auto part = [&](FiniteTimeAction* a) {
        float d = a->GetDuration();
        return d > 0 ? std::min(1.f, t * _duration / d) : 1.f;
    };
    if (!_target) return;
    _one->Update(part(_one.Get()));
    if (!_target) return;
    _two->Update(part(_two.Get()));
}

// ---- repeat ----

Repeat::Repeat(FiniteTimeAction* action, unsigned times)
    : ActionInterval(OrDelay(action)->GetDuration() * float(times)), _inner(OrDelay(action)), _times(times) {}

Repeat::~Repeat() = default;

Action* Repeat::Clone() const { return Create(CloneFinite(_inner.Get()), _times); }

void Repeat::StartWithTarget(Node* target) {
    ActionInterval::StartWithTarget(target);
    _total = 0;
    if (_times > 0) _inner->StartWithTarget(target);
}

void Repeat::Stop() {
    // Once all rounds are complete, Update has already stopped the inner action; with 0 times it
    // was never started.
    if (_total < _times) _inner->Stop();
    ActionInterval::Stop();
}

// For 3 times and t = 0.5 the scaled progress is 1.5: round one is ended, round two starts and
// gets 0.5. An inner action of no length makes the whole duration 0, so t is 1 on the first step
// and all the rounds run in that step.
void Repeat::Update(float t) {
    if (_times == 0 || !_target) return;
    float scaled = t * float(_times);
    unsigned whole = std::min(_times, unsigned(scaled));
    if (t >= 1.f) whole = _times;
    // Rounds completed since the last update each end exactly, then the next one starts: the
    // time past the end of a round goes into the next.
    while (_total < whole) {
        _inner->Update(1.f);
        if (!_target) return;
        _inner->Stop();
        ++_total;
        if (_total < _times) {
            _inner->StartWithTarget(_target);
            if (!_target) return;
        }
    }
    if (_total < _times) _inner->Update(scaled - float(_total));
}

RepeatForever::RepeatForever(ActionInterval* action) : ActionInterval(0), _inner(action) {
    if (!_inner) _inner.Reset(DelayTime::Create(0));
}

RepeatForever::~RepeatForever() = default;

Action* RepeatForever::Clone() const { return Create(static_cast<ActionInterval*>(_inner->Clone())); }

void RepeatForever::StartWithTarget(Node* target) {
    ActionInterval::StartWithTarget(target);
    _inner->StartWithTarget(target);
}

void RepeatForever::Stop() {
    _inner->Stop();
    ActionInterval::Stop();
}

// Steps the inner action so that it keeps its own elapsed time, from which the overshoot is found.
// With a round of 1 s, 0.9 s elapsed and dt = 0.3, the round ends and 0.2 s is carried into the
// next.
void RepeatForever::Step(float dt) {
    if (!_target) return;
    float before = _inner->GetElapsed();
    bool first = _firstTick;
    _firstTick = false;
    _inner->Step(dt);
    if (!_target || !_inner->IsDone()) return;
    float d = _inner->GetDuration();
    if (d <= 0) {
        // A round of no length: once per frame.
        _inner->StartWithTarget(_target);
        return;
    }
    // On the first step the inner action ignores dt, so no time is left over from it.
    float carry = first ? 0.f : before + dt - d;
    // A long frame may cover several rounds: each runs to its end (bounded, for tiny rounds).
    for (int rounds = 0; rounds < 1000; ++rounds) {
        _inner->StartWithTarget(_target);
        if (!_target) return;
        // Uses up the new round's initialising step, which would otherwise swallow the carried
        // time.
        _inner->Step(0.f);
        if (carry <= 0 || !_target) return;
        float part = std::min(carry, d);
        _inner->Step(part);
        carry -= part;
        if (!_target || carry <= 0 || !_inner->IsDone()) return;
    }
}

// ---- animation ----

Animation::Animation(const std::vector<SpriteFrame*>& frames, float delayPerUnit, unsigned loops)
    : _delayPerUnit(delayPerUnit), _loops(loops) {
    for (SpriteFrame* f : frames) AddFrame(f);
}

Animation::~Animation() {
    for (auto& f : _frames)
        if (f.frame) f.frame->Release();
}

void Animation::AddFrame(SpriteFrame* frame, float delayUnits) {
    if (!frame) {
        LogWarning("engine", "cannot add a null animation frame");
        return;
    }
    // The frame list holds plain pointers, so each entry needs its own reference; the destructor
    // gives them back.
    frame->Retain();
    _frames.push_back({frame, delayUnits});
}

float Animation::GetTotalDelayUnits() const {
    float total = 0;
    for (const auto& f : _frames) total += f.delayUnits;
    return total;
}

Animate::Animate(Animation* animation)
    : ActionInterval(animation ? animation->GetDuration() * float(std::max(1u, animation->GetLoops())) : 0.f),
      _animation(animation) {
    if (!_animation) {
        LogWarning("engine", "animate without animation");
        _animation.Reset(engine::Create<Animation>());
    }
    float total = _animation->GetTotalDelayUnits();
    float acc = 0;
    for (const auto& f : _animation->GetFrames()) {
        // Each entry is the progress within one loop at which its frame appears: delays of 1, 1
        // and 2 units give 0, 0.25 and 0.5. If the total is 0, they are all due at once.
        _splitTimes.push_back(total > 0 ? acc / total : 0.f);
        acc += f.delayUnits;
    }
}

Animate::~Animate() = default;

void Animate::StartWithTarget(Node* target) {
    ActionInterval::StartWithTarget(target);
    _originalFrame.Reset(_animation->GetRestoreOriginalFrame() ? target->GetDisplayFrameHook() : nullptr);
    _nextFrame = 0;
    _currentFrame = -1;
    _executedLoops = 0;
}

void Animate::Stop() {
    // Has to come before the base Stop, while _target is still there to receive the frame.
    if (_target && _originalFrame) _target->SetDisplayFrameHook(_originalFrame.Get());
    _originalFrame.Reset();
    ActionInterval::Stop();
}

void Animate::Update(float t) {
    if (!_target) return;
    unsigned loops = std::max(1u, _animation->GetLoops());
    // With 2 loops, t = 0.6 becomes 1.2: loop 1 at progress 0.2. A t of 1 is left alone, because
    // fmod would wrap it to 0 and the run would not end on the last frame.
    if (t < 1.f) {
        t *= float(loops);
        unsigned loop = unsigned(t);
        if (loop > _executedLoops) {
            _nextFrame = 0;
            _executedLoops = loop;
        }
        t = std::fmod(t, 1.f);
    }
    const auto& frames = _animation->GetFrames();
    // A long step may make several frames due; they are set in order, so the latest one stays.
    // Going on from _nextFrame avoids setting a frame again while it is showing.
    for (int i = _nextFrame; i < int(frames.size()); ++i) {
        if (_splitTimes[size_t(i)] > t) break;
        _target->SetDisplayFrameHook(frames[size_t(i)].frame);
        _currentFrame = i;
        _nextFrame = i + 1;
        if (!_target) return;
    }
}

}  // namespace engine
