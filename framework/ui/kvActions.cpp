/*
 * Actions that animate a scene node: a decaying shake, an opacity fade, a sprite animation slaved
 * to another sprite's, and a wrapper that fires callbacks while driving an inner action. Each is
 * built by its create method and prepares its per-run state in StartWithTarget, which must
 * therefore run before the first update. The shake, the fade and the wrapper work from the
 * progress value t in Update, while the slaved animation overrides Step and reads its position
 * from the action it follows.
 */
#include "framework/ui/kvActions.h"

#include "engine/base/Log.h"
#include "engine/scene/Node.h"
#include "engine/scene/Sprite.h"
#include "framework/ui/kvStage2d.h"
#include "game/model/kvRandom.h"

// ---- kvActionShake ----

kvActionShake* kvActionShake::create(float duration, const engine::Vec2& amplitude) {
    kvActionShake* action = engine::Create<kvActionShake>();
    action->init(duration, amplitude);
    return action;
}

bool kvActionShake::init(float duration, const engine::Vec2& amplitude_) {
    SetDuration(duration);
    amplitude = amplitude_;
    return true;
}

void kvActionShake::StartWithTarget(engine::Node* target) {
    engine::ActionInterval::StartWithTarget(target);
    // Every offset is taken from this position and not from the previous one, so the shake cannot
    // drift.
    startPosition = target->GetPosition();
}

void kvActionShake::Update(float t) {
    engine::Node* node = GetTarget();
    if (node == nullptr) {
        return;
    }
    // The strength falls linearly from 1 at t = 0 to 0.05 at t = 1; halfway it is 0.525.
    const float k = 1.0f + (0.05f - 1.0f) * t;
    // Drawn into locals so that x takes its number before y; as call arguments their order would
    // be unspecified. With amplitude 10 at halfway, a draw of 0.75 shifts the node by 10 * 0.525 *
    // 0.5 = 2.625.
    const float rx = kvRandom::Global->ExtractFraction();
    const float ry = kvRandom::Global->ExtractFraction();
    node->SetPosition(startPosition.x + amplitude.x * k * (2.0f * rx - 1.0f),
                      startPosition.y + amplitude.y * k * (2.0f * ry - 1.0f));
}

void kvActionShake::Stop() {
    // The last update can leave an offset of up to a twentieth of the amplitude, so the node is
    // put back. This also undoes any other movement made during the shake.
    if (GetTarget() != nullptr) {
        GetTarget()->SetPosition(startPosition);
    }
    engine::ActionInterval::Stop();
}

// ---- kvFadeToRecursive ----

kvFadeToRecursive* kvFadeToRecursive::create(float duration, uint8_t opacity) {
    kvFadeToRecursive* action = engine::Create<kvFadeToRecursive>();
    action->initWithDuration(duration, opacity);
    return action;
}

bool kvFadeToRecursive::initWithDuration(float duration, uint8_t opacity) {
    SetDuration(duration);
    toOpacity = opacity;
    return true;
}

void kvFadeToRecursive::StartWithTarget(engine::Node* target) {
    engine::ActionInterval::StartWithTarget(target);
    // Only this node's own opacity is the starting point; its descendants' values are not read.
    fromOpacity = target->GetOpacity();
}

void kvFadeToRecursive::Update(float t) {
    if (GetTarget() == nullptr) {
        return;
    }
    // Computed in float so that a fade down works: from 200 to 50, t = 0.5 gives 125. The
    // conversion below drops the fraction.
    const float value = fromOpacity + (static_cast<float>(toOpacity) - fromOpacity) * t;
    kvStage2d::SetOpacityRecursive(GetTarget(), static_cast<uint8_t>(static_cast<int>(value)));
}

// ---- kvAnimateSync ----

kvAnimateSync* kvAnimateSync::create(engine::Sprite* sprite, int tag, engine::Animation* animation) {
    kvAnimateSync* action = engine::Create<kvAnimateSync>();
    action->init(sprite, tag, animation);
    return action;
}

kvAnimateSync::~kvAnimateSync() = default;

bool kvAnimateSync::init(engine::Sprite* sprite, int tag, engine::Animation* animation) {
    _sprite.Reset(sprite);
    _animation.Reset(animation);
    _followedTag = tag;
    return sprite != nullptr && animation != nullptr;
}

void kvAnimateSync::StartWithTarget(engine::Node* target) {
    engine::Action::StartWithTarget(target);
    // Hidden until Step finds the followed animation. Nothing here hides it again, so when that
    // animation ends the target keeps its last frame.
    target->SetVisible(false);
    _mismatchLogged = false;
}

namespace {

// Unwraps a single repeat level; deeper nesting gives null. A null action also gives null, since
// dynamic_cast passes it through.
const engine::Animate* FollowedAnimate(const engine::Action* action) {
    if (auto* forever = dynamic_cast<const engine::RepeatForever*>(action)) {
        return dynamic_cast<const engine::Animate*>(forever->GetInnerAction());
    }
    if (auto* repeat = dynamic_cast<const engine::Repeat*>(action)) {
        return dynamic_cast<const engine::Animate*>(repeat->GetInnerAction());
    }
    return dynamic_cast<const engine::Animate*>(action);
}

}  // namespace

void kvAnimateSync::Step(float dt) {
    (void)dt;
    engine::Node* target = GetTarget();
    if (target == nullptr || _sprite == nullptr || _animation == nullptr) {
        return;
    }
    const engine::Animate* followed = FollowedAnimate(_sprite->GetActionByTag(_followedTag));
    if (followed == nullptr || followed->GetAnimation() == nullptr) {
        return;
    }
    target->SetVisible(true);
    const size_t theirs = followed->GetAnimation()->GetFrames().size();
    const auto& mine = _animation->GetFrames();
    // Logged once per start, since Step would otherwise repeat it on each call.
    if (theirs != mine.size() && !_mismatchLogged) {
        KV_LOG("kvAnimateSync", "invalid number of frames between anims");
        _mismatchLogged = true;
    }
    const int index = followed->GetCurrentFrameIndex();
    // With fewer frames than the followed animation, the last valid one stays: with 4 against 6,
    // indices 4 and 5 change nothing.
    if (index >= 0 && static_cast<size_t>(index) < mine.size()) {
        target->SetDisplayFrameHook(mine[index].frame);
    }
}

// ---- kvActionWithCallbacks ----

kvActionWithCallbacks* kvActionWithCallbacks::create(engine::ActionInterval* action) {
    kvActionWithCallbacks* wrapper = engine::Create<kvActionWithCallbacks>();
    wrapper->init(action);
    return wrapper;
}

kvActionWithCallbacks::~kvActionWithCallbacks() = default;

bool kvActionWithCallbacks::init(engine::ActionInterval* action_) {
    action.Reset(action_);
    // Taking the inner action's duration lets the same t drive both.
    SetDuration(action != nullptr ? action->GetDuration() : 0.0f);
    return action != nullptr;
}

// The time is compared with Update's t, so it is progress and not seconds: 0.5 means halfway, and
// a negative time never fires.
void kvActionWithCallbacks::AddCallback(float time, std::function<void()> callback) {
    if (!callback) {
        KV_LOG("kvActionWithCallbacks", "empty callback");
        return;
    }
    callbacks.emplace_back(time, std::move(callback));
}

engine::Action* kvActionWithCallbacks::Clone() const {
    // The inner action is cloned too, so that the two wrappers do not drive one shared action. The
    // callbacks are copied, but pointers they captured still refer to the same objects.
    auto* inner = action != nullptr ? static_cast<engine::ActionInterval*>(action->Clone()) : nullptr;
    kvActionWithCallbacks* copy = create(inner);
    copy->callbacks = callbacks;
    return copy;
}

void kvActionWithCallbacks::StartWithTarget(engine::Node* target) {
    engine::ActionInterval::StartWithTarget(target);
    if (action != nullptr) {
        action->StartWithTarget(target);
    }
    firingProgress = 0.0f;
    _firedEnd = false;
}

void kvActionWithCallbacks::Stop() {
    if (action != nullptr && action->GetTarget() != nullptr) {
        action->Stop();
    }
    engine::ActionInterval::Stop();
}

void kvActionWithCallbacks::Update(float t) {
    // Each callback fires once: the window [firingProgress, t) moves on with every update, and
    // the last update (t = 1) also takes a callback placed exactly at the end.
    const bool end = t >= 1.0f;
    // Without this flag a second update at t = 1 would fire the callbacks placed at 1 again.
    if (!_firedEnd) {
        const float from = firingProgress;
        // Callbacks due in the same window run in the order they were added, not by time. Going
        // from 0.4 to 0.6, one at 0.4 fires now and one at 0.6 waits for the next update.
        for (size_t i = 0; i < callbacks.size(); ++i) {  // a callback may add others
            const float time = callbacks[i].first;
            if (time >= from && (time < t || (end && time <= t))) {
                std::function<void()> fn = callbacks[i].second;  // a copy: the list may grow
                fn();
            }
        }
        // The mark only moves forward, so a t that steps back does not fire earlier callbacks
        // again.
        if (t > firingProgress) {
            firingProgress = t;
        }
        _firedEnd = end;
    }
    // The target is tested after the callbacks have run, since one of them may have stopped the
    // inner action.
    if (action != nullptr && action->GetTarget() != nullptr) {
        action->Update(t);
    }
}
