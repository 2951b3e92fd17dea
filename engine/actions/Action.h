#pragma once
// Base classes of actions: things that change a node over time, stepped each frame by the
// director's ActionManager. Interval actions (ActionInterval.h) map elapsed time to a progress
// 0..1 handed to Update; instant actions do their work in one step.
#include "engine/base/Ref.h"

namespace engine {

class Node;

class Action : public Ref {
public:
    static constexpr int INVALID_TAG = -1;

    ~Action() override;

    // A fresh, autoreleased copy that has not started. Actions that cannot be copied log
    // "action cannot be cloned" and give null.
    virtual Action* Clone() const;
    virtual void StartWithTarget(Node* target);
    // Called once when the action finishes or is stopped; the target is forgotten.
    virtual void Stop();
    virtual bool IsDone() const { return true; }
    // One frame of `dt` seconds.
    virtual void Step(float dt);
    // Progress 0..1 (instant actions get 1).
    virtual void Update(float t) { (void)t; }

    Node* GetTarget() const { return _target; }
    Node* GetOriginalTarget() const { return _originalTarget; }
    int GetTag() const { return _tag; }
    void SetTag(int tag) { _tag = tag; }

protected:
    Action() = default;
    Node* _target = nullptr;
    Node* _originalTarget = nullptr;
    int _tag = INVALID_TAG;
};

// An action with a known length in seconds.
class FiniteTimeAction : public Action {
public:
    float GetDuration() const { return _duration; }
    void SetDuration(float duration) { _duration = duration; }

protected:
    float _duration = 0.f;
};

}  // namespace engine
