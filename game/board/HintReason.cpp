#include "game/board/HintReason.h"

#include "engine/actions/ActionInterval.h"
#include "engine/scene/Node.h"
#include "framework/core/kvLoc.h"
#include "framework/ui/kvLabel.h"
#include "framework/ui/kvUILayout.h"

std::string HintReasonText(EHintRule rule) {
    const char* id = HintRuleTextId(rule);
    if (*id == '\0') return std::string();
    return kvLoc::Get != nullptr ? kvLoc::Get->GetText(id) : std::string(id);
}

void ShowHintReason(engine::Node* parent, EHintRule rule) {
    if (parent == nullptr) return;
    if (engine::Node* old = parent->GetChildByTag(HINT_REASON_TAG)) parent->RemoveChild(old, true);
    const std::string text = HintReasonText(rule);
    if (text.empty()) return;
    const std::string font = kvLoc::Get != nullptr ? kvLoc::GetLanguageFont(kvLoc::Get->GetLanguage()) : "fonts/eu.fnt";
    kvUILayoutableLabel* label = kvUILayoutableLabel::createWithBMFont(font, text);
    if (label == nullptr) return;
    label->SetTag(HINT_REASON_TAG);
    parent->AddChild(label, 90);
    // Across the top of the safe area, 90% of its width, above the board.
    label->AddLayout(kvUILayout::create("onscreen", engine::Vec2(0.5f, 1.0f), engine::Vec2(0.5f, 0.97f),
                                        engine::Size(0.9f, -1), engine::Size(-1, -1), 0, 255),
                     KVORIENTATION_BOTH);
    label->RunAction(engine::Sequence::Create(engine::DelayTime::Create(5.0f), engine::FadeOut::Create(0.5f),
                                              engine::RemoveSelf::Create()));
}
