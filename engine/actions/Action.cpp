/*
 * Fallbacks for actions: Step jumps to progress 1 whatever the frame time, and Clone gives null
 * unless overridden.
 */
#include "engine/actions/Action.h"

#include "engine/base/Log.h"

namespace engine {

Action::~Action() = default;

Action* Action::Clone() const {
    LogWarning("engine", "action cannot be cloned");
    return nullptr;
}

void Action::StartWithTarget(Node* target) {
    _originalTarget = _target = target;
}

void Action::Stop() { _target = nullptr; }

void Action::Step(float dt) {
    (void)dt;
    Update(1.f);
}

}  // namespace engine
