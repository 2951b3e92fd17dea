#pragma once
// Runs actions on their targets each frame. Targets and actions are retained while the action
// runs; finished actions are stopped and dropped. Starting, stopping and finishing actions from
// inside an action's step (or a callback it calls) is safe.
#include <cstddef>
#include <memory>
#include <unordered_map>
#include <vector>

namespace engine {

class Action;
class Node;

class ActionManager {
public:
    ActionManager();
    ~ActionManager();
    ActionManager(const ActionManager&) = delete;
    ActionManager& operator=(const ActionManager&) = delete;

    void AddAction(Action* action, Node* target, bool paused);
    void RemoveAllActions();
    void RemoveAllActionsFromTarget(Node* target);
    void RemoveAction(Action* action);
    void RemoveActionByTag(int tag, Node* target);
    void RemoveAllActionsByTag(int tag, Node* target);
    Action* GetActionByTag(int tag, const Node* target) const;
    size_t GetNumberOfRunningActionsInTarget(const Node* target) const;
    size_t GetNumberOfRunningActions() const;
    void PauseTarget(Node* target);
    void ResumeTarget(Node* target);
    bool IsTargetPaused(const Node* target) const;

    void Update(float dt);
    // Actions stepped by the last Update.
    int GetStepsInLastUpdate() const { return _steps; }
    // True when the next Update has actions to step: some stepped in the last one (and may go
    // on), or some were started or resumed since.
    bool HasWork() const { return _steps > 0 || _started; }

private:
    struct Element {
        Node* target;
        std::vector<Action*> actions;  // null slots are removed actions awaiting the sweep
        bool paused;
        bool dead;
    };
    Element* _Find(const Node* target) const;
    void _RemoveAt(Element& element, size_t index);
    void _Sweep();

    std::vector<std::unique_ptr<Element>> _elements;
    int _steps = 0;
    bool _started = false;
    std::unordered_map<const Node*, Element*> _byTarget;
    int _updating = 0;
};

}  // namespace engine
