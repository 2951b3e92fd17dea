/*
 * Declares the actions a Node can run: intervals that blend a property, instants that fire an
 * effect, and composites that wrap other actions and are actions themselves, so they nest freely.
 * Objects are made through the static Create functions, and Clone calls Create again with the same
 * parameters, so a clone has neither target nor progress. Composites hold their inner actions in
 * RefPtr and keep, beside them, just enough state to know which one is running. The start values
 * in the leaf classes mean nothing until StartWithTarget has filled them.
 */
#pragma once
// Actions that last a while, the instant ones, and the ways to combine them. An interval action
// maps its elapsed time to a progress 0..1 and calls Update with it; the first step after start
// only initialises (elapsed 0, whatever dt is), and elapsed time stops at the duration.
#include <functional>
#include <vector>

#include "engine/actions/Action.h"
#include "engine/base/RefPtr.h"
#include "engine/base/Types.h"

namespace engine {

class SpriteFrame;

// Base for everything with a duration. A subclass overrides Update for the effect and, if it needs
// the target's present state, StartWithTarget, where the base version is called first.
class ActionInterval : public FiniteTimeAction {
public:
    explicit ActionInterval(float duration);
    void StartWithTarget(Node* target) override;
    void Step(float dt) override;
    // Compares the action's own clock, which only Step advances. A duration of 0 counts as done
    // even before the first step.
    bool IsDone() const override { return _elapsed >= _duration; }
    float GetElapsed() const { return _elapsed; }

protected:
    float _elapsed = 0.f;
    // Protected because RepeatForever replaces Step and clears the flag itself.
    bool _firstTick = true;
};

// Effects that happen at once; each fires once per start (a Spawn or a Sequence may pass them
// progress 1 several times).
class ActionInstant : public FiniteTimeAction {
public:
    void StartWithTarget(Node* target) override;
    void Step(float dt) override;
    void Update(float t) override;
    // Does not depend on time: an instant that has not fired yet is not done, and a new start
    // makes it undone again.
    bool IsDone() const override { return _fired; }

protected:
    // The effect itself, called from Update at most once per start and only with a target.
    virtual void _Fire() = 0;

private:
    bool _fired = false;
};

// Shifts the target by an offset from where it is at the start. In a Repeat each round reads the
// position anew, so the offsets add up.
class MoveBy : public ActionInterval {
public:
    MoveBy(float duration, const Vec2& delta) : ActionInterval(duration), _delta(delta) {}
    static MoveBy* Create(float duration, const Vec2& delta) { return engine::Create<MoveBy>(duration, delta); }
    Action* Clone() const override { return Create(_duration, _delta); }
    void StartWithTarget(Node* target) override;
    void Update(float t) override;

protected:
    // _start is read from the target on each start; _delta is fixed here but recomputed by MoveTo.
    Vec2 _delta, _start;
};

// Only the end point is given; the zero offset passed to MoveBy stands in until the start, when
// the real one can be computed.
class MoveTo : public MoveBy {
public:
    MoveTo(float duration, const Vec2& end) : MoveBy(duration, Vec2::ZERO), _end(end) {}
    static MoveTo* Create(float duration, const Vec2& end) { return engine::Create<MoveTo>(duration, end); }
    Action* Clone() const override { return Create(_duration, _end); }
    void StartWithTarget(Node* target) override;

private:
    Vec2 _end;
};

class ScaleTo : public ActionInterval {
public:
    ScaleTo(float duration, float sx, float sy) : ActionInterval(duration), _endX(sx), _endY(sy) {}
    static ScaleTo* Create(float duration, float s) { return engine::Create<ScaleTo>(duration, s, s); }
    static ScaleTo* Create(float duration, float sx, float sy) { return engine::Create<ScaleTo>(duration, sx, sy); }
    Action* Clone() const override { return Create(_duration, _endX, _endY); }
    void StartWithTarget(Node* target) override;
    void Update(float t) override;

protected:
    // The end values are final here, but ScaleBy recalculates them on each start.
    float _endX, _endY, _startX = 1, _startY = 1;
};

// Multiplies the scale the target has when the action starts.
class ScaleBy : public ScaleTo {
public:
    ScaleBy(float duration, float sx, float sy) : ScaleTo(duration, sx, sy), _byX(sx), _byY(sy) {}
    static ScaleBy* Create(float duration, float s) { return engine::Create<ScaleBy>(duration, s, s); }
    static ScaleBy* Create(float duration, float sx, float sy) { return engine::Create<ScaleBy>(duration, sx, sy); }
    Action* Clone() const override { return Create(_duration, _byX, _byY); }
    void StartWithTarget(Node* target) override;

private:
    // The factors are kept apart from _endX and _endY, which a start overwrites; Clone needs the
    // factors and not a former run's results.
    float _byX, _byY;
};

// Turns to an angle (degrees, clockwise) the short way round: the start is taken modulo 360
// and the turn is at most 180 degrees either way.
class RotateTo : public ActionInterval {
public:
    RotateTo(float duration, float angle) : ActionInterval(duration), _end(angle) {}
    static RotateTo* Create(float duration, float angle) { return engine::Create<RotateTo>(duration, angle); }
    Action* Clone() const override { return Create(_duration, _end); }
    void StartWithTarget(Node* target) override;
    void Update(float t) override;

private:
    // _diff is the signed turn chosen at the start, added to _start in proportion to the progress.
    float _end, _start = 0, _diff = 0;
};

// Turns by the full delta in its own direction, with no shortening.
class RotateBy : public ActionInterval {
public:
    RotateBy(float duration, float delta) : ActionInterval(duration), _delta(delta) {}
    static RotateBy* Create(float duration, float delta) { return engine::Create<RotateBy>(duration, delta); }
    Action* Clone() const override { return Create(_duration, _delta); }
    void StartWithTarget(Node* target) override;
    void Update(float t) override;

private:
    float _delta, _start = 0;
};

// Blends from the opacity found at the start, so a fade that takes over from a half-finished one
// does not jump.
class FadeTo : public ActionInterval {
public:
    FadeTo(float duration, uint8_t opacity) : ActionInterval(duration), _to(opacity) {}
    static FadeTo* Create(float duration, uint8_t opacity) { return engine::Create<FadeTo>(duration, opacity); }
    Action* Clone() const override { return Create(_duration, _to); }
    void StartWithTarget(Node* target) override;
    void Update(float t) override;

protected:
    // The 255 is only a placeholder, replaced when the action starts.
    uint8_t _to, _from = 255;
};

// Starts from the target's current opacity and not from 0: on a node already at 255 it changes
// nothing and merely takes its time.
class FadeIn : public FadeTo {
public:
    explicit FadeIn(float duration) : FadeTo(duration, 255) {}
    static FadeIn* Create(float duration) { return engine::Create<FadeIn>(duration); }
    Action* Clone() const override { return Create(_duration); }
};

// Changes the opacity only and leaves the node's visible flag as it is; add a Hide after it if the
// node should also be switched off.
class FadeOut : public FadeTo {
public:
    explicit FadeOut(float duration) : FadeTo(duration, 0) {}
    static FadeOut* Create(float duration) { return engine::Create<FadeOut>(duration); }
    Action* Clone() const override { return Create(_duration); }
};

// Blends red, green and blue separately; opacity is left to the fades.
class TintTo : public ActionInterval {
public:
    TintTo(float duration, const Color3B& color) : ActionInterval(duration), _to(color) {}
    static TintTo* Create(float duration, const Color3B& color) { return engine::Create<TintTo>(duration, color); }
    static TintTo* Create(float duration, uint8_t r, uint8_t g, uint8_t b) { return Create(duration, Color3B(r, g, b)); }
    Action* Clone() const override { return Create(_duration, _to); }
    void StartWithTarget(Node* target) override;
    void Update(float t) override;

private:
    Color3B _to, _from;
};

// Changes nothing and only lets time pass. The composites also use it, with length 0, in place of
// a missing action.
class DelayTime : public ActionInterval {
public:
    explicit DelayTime(float duration) : ActionInterval(duration) {}
    static DelayTime* Create(float duration) { return engine::Create<DelayTime>(duration); }
    Action* Clone() const override { return Create(_duration); }
    void Update(float) override {}
};

// Runs `percentage` of a progress timer (any node overriding Node::SetPercentage).
class ProgressFromTo : public ActionInterval {
public:
    ProgressFromTo(float duration, float from, float to) : ActionInterval(duration), _from(from), _to(to) {}
    static ProgressFromTo* Create(float duration, float from, float to) {
        return engine::Create<ProgressFromTo>(duration, from, to);
    }
    Action* Clone() const override { return Create(_duration, _from, _to); }
    void Update(float t) override;

protected:
    // _from is fixed by the constructor here, while ProgressTo reads it from the target on each
    // start.
    float _from, _to;
};

// From the percentage the target shows when the action starts.
class ProgressTo : public ProgressFromTo {
public:
    ProgressTo(float duration, float to) : ProgressFromTo(duration, 0, to) {}
    static ProgressTo* Create(float duration, float to) { return engine::Create<ProgressTo>(duration, to); }
    // Passes on the end value only, as the copy finds its own start value.
    Action* Clone() const override { return Create(_duration, _to); }
    void StartWithTarget(Node* target) override;
};

// One after the other. A sequence of two gives the first the share of the progress its
// duration has of the total.
class Sequence : public ActionInterval {
public:
    Sequence(FiniteTimeAction* one, FiniteTimeAction* two);
    ~Sequence() override;
    // Null entries are skipped; an empty list makes an empty sequence (logs "empty sequence").
    static Sequence* Create(const std::vector<FiniteTimeAction*>& actions);
    // All the other forms end up here. A null argument is replaced by an empty delay.
    static Sequence* Create(FiniteTimeAction* one, FiniteTimeAction* two) { return engine::Create<Sequence>(one, two); }
    // Three or more actions go through the list version, which drops nulls before pairing them up.
    template <class... A>
    static Sequence* Create(FiniteTimeAction* a, FiniteTimeAction* b, FiniteTimeAction* c, A*... rest) {
        return Create(std::vector<FiniteTimeAction*>{a, b, c, rest...});
    }
    Action* Clone() const override;
    void StartWithTarget(Node* target) override;
    void Stop() override;
    void Update(float t) override;

private:
    // Neither is null once the constructor has run, so the code uses them unchecked.
    RefPtr<FiniteTimeAction> _actions[2];
    // The first action's share of the progress, 0..1; Update changes over to the second at this
    // value.
    float _split = 0;
    // The half that has been started and not yet replaced: 0 or 1, or -1 before the first Update
    // and after Stop.
    int _last = -1;
};

// Together; the spawn lasts as long as the longest.
class Spawn : public ActionInterval {
public:
    Spawn(FiniteTimeAction* one, FiniteTimeAction* two);
    ~Spawn() override;
    // Nulls are skipped, and an empty list gives a spawn of two empty delays, without a log entry.
    static Spawn* Create(const std::vector<FiniteTimeAction*>& actions);
    static Spawn* Create(FiniteTimeAction* one, FiniteTimeAction* two) { return engine::Create<Spawn>(one, two); }
    template <class... A>
    static Spawn* Create(FiniteTimeAction* a, FiniteTimeAction* b, FiniteTimeAction* c, A*... rest) {
        return Create(std::vector<FiniteTimeAction*>{a, b, c, rest...});
    }
    Action* Clone() const override;
    void StartWithTarget(Node* target) override;
    void Stop() override;
    void Update(float t) override;

private:
    // Both are started and stopped together with the spawn, even when one of them finishes early.
    RefPtr<FiniteTimeAction> _one;
    RefPtr<FiniteTimeAction> _two;
};

// Runs the inner action a fixed number of times as one interval, its length being the inner
// duration times the count: 0.5 s four times makes 2 s.
class Repeat : public ActionInterval {
public:
    Repeat(FiniteTimeAction* action, unsigned times);
    ~Repeat() override;
    static Repeat* Create(FiniteTimeAction* action, unsigned times) { return engine::Create<Repeat>(action, times); }
    Action* Clone() const override;
    void StartWithTarget(Node* target) override;
    void Stop() override;
    void Update(float t) override;
    // Counts rounds rather than time, which gives the right answer also when a composite drives it
    // by Update alone. With 0 times it is done at once.
    bool IsDone() const override { return _total >= _times; }
    FiniteTimeAction* GetInnerAction() const { return _inner.Get(); }

private:
    RefPtr<FiniteTimeAction> _inner;
    unsigned _times;
    // Rounds completed in this run. Below _times, the inner action is started and waiting for its
    // next progress; at _times it has been stopped.
    unsigned _total = 0;
};

// Never done; the time past the end of one round starts the next.
class RepeatForever : public ActionInterval {
public:
    explicit RepeatForever(ActionInterval* action);
    ~RepeatForever() override;
    static RepeatForever* Create(ActionInterval* action) { return engine::Create<RepeatForever>(action); }
    Action* Clone() const override;
    void StartWithTarget(Node* target) override;
    void Stop() override;
    void Step(float dt) override;
    bool IsDone() const override { return false; }
    ActionInterval* GetInnerAction() const { return _inner.Get(); }

private:
    // An interval and not just a finite action, because Step reads its elapsed time to find what
    // goes over into the next round.
    RefPtr<ActionInterval> _inner;
};

// Calls a function once per start. A clone copies the function object, so anything captured by
// pointer or reference is shared between the copies.
class CallFunc : public ActionInstant {
public:
    explicit CallFunc(std::function<void()> fn) : _fn(std::move(fn)) {}
    static CallFunc* Create(std::function<void()> fn) { return engine::Create<CallFunc>(std::move(fn)); }
    Action* Clone() const override { return Create(_fn); }

protected:
    void _Fire() override;

private:
    std::function<void()> _fn;
};

class Show : public ActionInstant {
public:
    static Show* Create() { return engine::Create<Show>(); }
    Action* Clone() const override { return Create(); }

protected:
    void _Fire() override;
};

class Hide : public ActionInstant {
public:
    static Hide* Create() { return engine::Create<Hide>(); }
    Action* Clone() const override { return Create(); }

protected:
    void _Fire() override;
};

// Takes the target out of its parent; `cleanup` is handed on unchanged to the node.
class RemoveSelf : public ActionInstant {
public:
    explicit RemoveSelf(bool cleanup = true) : _cleanup(cleanup) {}
    static RemoveSelf* Create(bool cleanup = true) { return engine::Create<RemoveSelf>(cleanup); }
    Action* Clone() const override { return Create(_cleanup); }

protected:
    void _Fire() override;

private:
    bool _cleanup;
};

// Frames of an animation, each shown for `delayUnits` x the animation's delay per unit.
struct AnimationFrame {
    // A plain pointer with no ownership of its own: Animation retains the frame when it is added
    // and releases it in its destructor.
    SpriteFrame* frame = nullptr;
    float delayUnits = 1.f;
};

// The frame list and its timing, without any playback state, so several Animate actions can share
// one.
class Animation : public Ref {
public:
    Animation() = default;
    Animation(const std::vector<SpriteFrame*>& frames, float delayPerUnit, unsigned loops = 1);
    ~Animation() override;
    static Animation* Create(const std::vector<SpriteFrame*>& frames, float delayPerUnit, unsigned loops = 1) {
        return engine::Create<Animation>(frames, delayPerUnit, loops);
    }
    void AddFrame(SpriteFrame* frame, float delayUnits = 1.f);
    const std::vector<AnimationFrame>& GetFrames() const { return _frames; }
    float GetDelayPerUnit() const { return _delayPerUnit; }
    void SetDelayPerUnit(float d) { _delayPerUnit = d; }
    unsigned GetLoops() const { return _loops; }
    void SetLoops(unsigned loops) { _loops = loops; }
    bool GetRestoreOriginalFrame() const { return _restoreOriginalFrame; }
    void SetRestoreOriginalFrame(bool restore) { _restoreOriginalFrame = restore; }
    float GetTotalDelayUnits() const;
    // One loop's length in seconds.
    float GetDuration() const { return GetTotalDelayUnits() * _delayPerUnit; }

private:
    std::vector<AnimationFrame> _frames;
    // Left at 0, the animation has no length: an Animate on it goes through its frames in one step
    // and ends on the last.
    float _delayPerUnit = 0.f;
    // Animate treats 0 as 1.
    unsigned _loops = 1;
    bool _restoreOriginalFrame = false;
};

// Shows an animation's frames on its target through Node::SetDisplayFrameHook.
class Animate : public ActionInterval {
public:
    explicit Animate(Animation* animation);
    // Defined in the .cpp, where SpriteFrame is a complete type; here it is only declared.
    ~Animate() override;
    static Animate* Create(Animation* animation) { return engine::Create<Animate>(animation); }
    // The copy plays the same Animation object, not a duplicate of it.
    Action* Clone() const override { return Create(_animation.Get()); }
    void StartWithTarget(Node* target) override;
    void Stop() override;
    void Update(float t) override;
    Animation* GetAnimation() const { return _animation.Get(); }
    // Index of the frame shown last, -1 before the first.
    int GetCurrentFrameIndex() const { return _currentFrame; }

private:
    RefPtr<Animation> _animation;
    // One entry per frame present at construction, ascending as long as the delays are not
    // negative; Update stops at the first one not yet due.
    std::vector<float> _splitTimes;
    // Held between start and Stop, and only if the animation asks for its original frame to be
    // restored.
    RefPtr<SpriteFrame> _originalFrame;
    int _nextFrame = 0;
    int _currentFrame = -1;
    // Number of the loop being shown, from 0. Update goes back to the first frame when the
    // progress reaches a higher one.
    unsigned _executedLoops = 0;
};

}  // namespace engine
