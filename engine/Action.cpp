/*
 * Default action behaviour: any Step hands Update full progress, and Stop clears only the current
 * target.
 */
#include "engine/Action.h"

namespace engine {

Action::~Action() = default;

void Action::StartWithTarget(Node* target) {
    _originalTarget = _target = target;
}

void Action::Stop() { _target = nullptr; }

void Action::Step(float dt) {
    (void)dt;
    Update(1.f);
}

}  // namespace engine
