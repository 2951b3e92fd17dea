/*
 * Slides and fades a node with one tagged action: fade and eased move run side by side, after a
 * delay in Show and before the node's removal in Hide. Both start it through Run, which first
 * stops the slide already on the node.
 */
#include "game/menus/NodeAnim.h"

#include "engine/actions/ActionEase.h"
#include "engine/actions/ActionInterval.h"
#include "engine/scene/Node.h"

namespace {

engine::FiniteTimeAction* FadeAndMove(engine::FiniteTimeAction* fade, const engine::Vec2& to, float duration) {
    return engine::Spawn::Create(fade, engine::EaseInOut::Create(engine::MoveTo::Create(duration, to), 2.0f));
}

void Run(engine::Node* node, engine::Action* action) {
    // Stopping by tag spares the node's other actions.
    node->StopAllActionsByTag(NodeAnim::ACTION_TAG);
    action->SetTag(NodeAnim::ACTION_TAG);
    node->RunAction(action);
}

}  // namespace

namespace NodeAnim {

void Show(engine::Node* node, const engine::Vec2& from, const engine::Vec2& to, bool cascadeOpacity, float duration,
          float delay) {
    if (node == nullptr) return;
    node->SetCascadeOpacityEnabled(cascadeOpacity);
    // Set before the delay starts, so the node waits unseen at `from`.
    node->SetOpacity(0);
    node->SetPosition(from);
    Run(node, engine::Sequence::Create(engine::DelayTime::Create(delay),
                                       FadeAndMove(engine::FadeIn::Create(duration), to, duration)));
}

void Hide(engine::Node* node, const engine::Vec2& to, float duration) {
    if (node == nullptr) return;
    Run(node, engine::Sequence::Create(FadeAndMove(engine::FadeOut::Create(duration), to, duration),
                                       engine::RemoveSelf::Create(true)));
}

}  // namespace NodeAnim
