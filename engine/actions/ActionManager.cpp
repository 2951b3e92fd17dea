/*
 * Keeps the running actions grouped by target node and steps them once per Update. Each target
 * with actions has one Element, found through _byTarget, and both the target and its actions are
 * retained while listed. Stepping or stopping an action may call back into the manager, so a
 * removal only empties its slot; _Sweep erases empty slots and elements once the _updating count
 * is back to zero.
 */
#include "engine/actions/ActionManager.h"

#include <algorithm>

#include "engine/actions/Action.h"
#include "engine/scene/Node.h"

namespace engine {

ActionManager::ActionManager() = default;

ActionManager::~ActionManager() { RemoveAllActions(); _Sweep(); }

ActionManager::Element* ActionManager::_Find(const Node* target) const {
    auto it = _byTarget.find(target);
    return it == _byTarget.end() ? nullptr : it->second;
}

// The target is retained once per element, not per action. `paused` counts only when the element
// is created: a target that already has one keeps its state.
void ActionManager::AddAction(Action* action, Node* target, bool paused) {
    if (!action || !target) return;
    Element* e = _Find(target);
    if (!e) {
        _elements.push_back(std::make_unique<Element>(Element{target, {}, paused, false}));
        e = _elements.back().get();
        _byTarget[target] = e;
        target->Retain();
    }
    // Retained and listed before it starts, so that a removal made during StartWithTarget can find
    // it.
    action->Retain();
    e->actions.push_back(action);
    action->StartWithTarget(target);
    _started = true;
}

// Outside an update this sweeps at once and may destroy `e`, so a caller must either return
// straight away or hold _updating up while it goes on.
void ActionManager::_RemoveAt(Element& e, size_t index) {
    Action* a = e.actions[index];
    if (!a) return;
    // Emptied before Stop, so that a call back from Stop does not find the action again; the other
    // indexes stay valid for loops in progress.
    e.actions[index] = nullptr;
    a->Stop();
    a->Release();
    if (!_updating) _Sweep();
}

void ActionManager::RemoveAllActions() {
    ++_updating;
    for (size_t i = 0; i < _elements.size(); ++i) {
        Element& e = *_elements[i];
        for (size_t k = 0; k < e.actions.size(); ++k) _RemoveAt(e, k);
    }
    --_updating;
    if (!_updating) _Sweep();
}

void ActionManager::RemoveAllActionsFromTarget(Node* target) {
    Element* e = _Find(target);
    if (!e) return;
    // Holds off the sweep, which would otherwise delete the element under this loop. The size is
    // read on each turn, so actions added by a Stop are removed too.
    ++_updating;
    for (size_t k = 0; k < e->actions.size(); ++k) _RemoveAt(*e, k);
    --_updating;
    if (!_updating) _Sweep();
}

void ActionManager::RemoveAction(Action* action) {
    if (!action) return;
    Element* e = _Find(action->GetOriginalTarget());
    if (!e) return;
    for (size_t k = 0; k < e->actions.size(); ++k)
        if (e->actions[k] == action) {
            _RemoveAt(*e, k);
            return;
        }
}

// Removes only the first match, in the order the actions were added.
void ActionManager::RemoveActionByTag(int tag, Node* target) {
    Element* e = _Find(target);
    if (!e) return;
    for (size_t k = 0; k < e->actions.size(); ++k)
        if (e->actions[k] && e->actions[k]->GetTag() == tag) {
            _RemoveAt(*e, k);
            return;
        }
}

void ActionManager::RemoveAllActionsByTag(int tag, Node* target) {
    Element* e = _Find(target);
    if (!e) return;
    ++_updating;
    for (size_t k = 0; k < e->actions.size(); ++k)
        if (e->actions[k] && e->actions[k]->GetTag() == tag) _RemoveAt(*e, k);
    --_updating;
    if (!_updating) _Sweep();
}

Action* ActionManager::GetActionByTag(int tag, const Node* target) const {
    Element* e = _Find(target);
    if (!e) return nullptr;
    for (Action* a : e->actions)
        if (a && a->GetTag() == tag) return a;
    return nullptr;
}

// Skips slots emptied but not yet swept; actions of a paused target are counted.
size_t ActionManager::GetNumberOfRunningActionsInTarget(const Node* target) const {
    Element* e = _Find(target);
    if (!e) return 0;
    return size_t(std::count_if(e->actions.begin(), e->actions.end(), [](Action* a) { return a != nullptr; }));
}

size_t ActionManager::GetNumberOfRunningActions() const {
    size_t n = 0;
    for (const auto& e : _elements) n += GetNumberOfRunningActionsInTarget(e->target);
    return n;
}

void ActionManager::PauseTarget(Node* target) {
    // Without an element there is nothing to pause, and the request is not remembered for actions
    // added later.
    if (Element* e = _Find(target)) e->paused = true;
}

void ActionManager::ResumeTarget(Node* target) {
    if (Element* e = _Find(target)) {
        e->paused = false;
        _started = true;
    }
}

bool ActionManager::IsTargetPaused(const Node* target) const {
    Element* e = _Find(target);
    return e && e->paused;
}

void ActionManager::Update(float dt) {
    ++_updating;
    _steps = 0;
    _started = false;
    // Elements added during the loop are appended (stable pointers) and step in this frame.
    for (size_t i = 0; i < _elements.size(); ++i) {
        Element* e = _elements[i].get();
        for (size_t k = 0; k < e->actions.size(); ++k) {
            // Checked before every action, so a pause made by one of them already holds back the
            // rest of the list in this frame.
            if (e->paused) break;
            Action* a = e->actions[k];
            if (!a) continue;
            a->Retain();  // the step may stop it
            ++_steps;
            a->Step(dt);
            // The slot is compared first, because the step may have removed the action already;
            // removing it twice would release it twice.
            if (e->actions[k] == a && a->IsDone()) _RemoveAt(*e, k);
            a->Release();
        }
    }
    --_updating;
    // In a nested Update this returns at once, and the outermost one does the sweeping.
    _Sweep();
}

void ActionManager::_Sweep() {
    if (_updating) return;
    std::vector<Node*> released;
    for (auto& e : _elements) {
        e->actions.erase(std::remove(e->actions.begin(), e->actions.end(), nullptr), e->actions.end());
        if (e->actions.empty()) e->dead = true;
    }
    // Moves only the owning pointers, so the Element addresses in _byTarget stay valid for those
    // that remain.
    auto it = std::remove_if(_elements.begin(), _elements.end(), [&](const std::unique_ptr<Element>& e) {
        if (!e->dead) return false;
        _byTarget.erase(e->target);
        released.push_back(e->target);
        return true;
    });
    _elements.erase(it, _elements.end());
    // Released last: dropping a target may destroy it, and its destructor may call back in.
    for (Node* n : released) n->Release();
}

}  // namespace engine
