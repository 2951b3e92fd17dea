#pragma once
// Interval actions of the UI beyond the engine's: a fading shake, a fade that reaches every
// descendant, an animation kept in step with another sprite's, and timed callbacks around any
// interval action.
#include <functional>
#include <utility>
#include <vector>

#include "engine/actions/ActionInterval.h"
#include "engine/base/RefPtr.h"

namespace engine {
class Sprite;
}

// Jitters the target around where it stood at the start, by up to `amplitude` per axis, fading
// to 5 % of it at the end; the target goes back to its start position when the action stops.
class kvActionShake : public engine::ActionInterval {
public:
    static kvActionShake* create(float duration, const engine::Vec2& amplitude);
    kvActionShake() : engine::ActionInterval(0.0f) {}
    bool init(float duration, const engine::Vec2& amplitude);

    engine::Action* Clone() const override { return create(_duration, amplitude); }
    void StartWithTarget(engine::Node* target) override;
    void Update(float t) override;
    void Stop() override;

    engine::Vec2 amplitude;
    engine::Vec2 startPosition;
};

// A fade to `opacity` applied to the target and every descendant at each step.
class kvFadeToRecursive : public engine::ActionInterval {
public:
    static kvFadeToRecursive* create(float duration, uint8_t opacity);
    kvFadeToRecursive() : engine::ActionInterval(0.0f) {}
    bool initWithDuration(float duration, uint8_t opacity);

    engine::Action* Clone() const override { return create(_duration, toOpacity); }
    void StartWithTarget(engine::Node* target) override;
    void Update(float t) override;

    uint8_t toOpacity = 255;
    uint8_t fromOpacity = 255;
};

// Shows on its target the frame of `animation` whose index the followed sprite's animation
// (the repeated animate action tagged `tag`) shows now; the target stays hidden while that
// animation does not run. Never finishes by itself.
class kvAnimateSync : public engine::Action {
public:
    static kvAnimateSync* create(engine::Sprite* sprite, int tag, engine::Animation* animation);
    kvAnimateSync() = default;
    ~kvAnimateSync() override;
    bool init(engine::Sprite* sprite, int tag, engine::Animation* animation);

    engine::Action* Clone() const override { return create(_sprite.Get(), _followedTag, _animation.Get()); }
    void StartWithTarget(engine::Node* target) override;
    void Step(float dt) override;
    bool IsDone() const override { return false; }

private:
    engine::RefPtr<engine::Sprite> _sprite;
    engine::RefPtr<engine::Animation> _animation;
    int _followedTag = -1;
    bool _mismatchLogged = false;
};

// Runs `action` and calls each callback once, in the update whose progress first passes the
// callback's time (a progress 0..1; a time of 1 fires in the last update).
class kvActionWithCallbacks : public engine::ActionInterval {
public:
    static kvActionWithCallbacks* create(engine::ActionInterval* action);
    kvActionWithCallbacks() : engine::ActionInterval(0.0f) {}
    ~kvActionWithCallbacks() override;
    bool init(engine::ActionInterval* action);
    // An empty callback is refused ("empty callback").
    void AddCallback(float time, std::function<void()> callback);

    engine::Action* Clone() const override;
    void StartWithTarget(engine::Node* target) override;
    void Stop() override;
    void Update(float t) override;

    engine::RefPtr<engine::ActionInterval> action;
    std::vector<std::pair<float, std::function<void()>>> callbacks;
    // Callbacks with a time below this have fired in this run.
    float firingProgress = 0.0f;

private:
    bool _firedEnd = false;
};
