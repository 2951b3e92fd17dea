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
    kvUILayoutableLabel* label = kvUILayoutableLabel::createWithBMFont(font, text, engine::ETextHAlignment::CENTER);
    if (label == nullptr) return;
    // Two lines read larger than one long line fitted to the width.
    const float width = label->GetContentSize().width;
    if (width > 0) label->SetMaxLineWidth(width * 0.55f);
    label->SetTag(HINT_REASON_TAG);
    parent->AddChild(label, 90);
    // Under the row of buttons (the top 13 % of the safe area), across 90 % of the width, and no
    // taller than 7 % so that it stays above the board.
    label->AddLayout(kvUILayout::create("onscreen", engine::Vec2(0.5f, 0.865f), engine::Vec2(0.5f, 1.0f),
                                        engine::Size(0.9f, -1), engine::Size(-1, 0.07f), 0, 255),
                     KVORIENTATION_BOTH);
    label->RunAction(engine::Sequence::Create(engine::DelayTime::Create(5.0f), engine::FadeOut::Create(0.5f),
                                              engine::RemoveSelf::Create()));
}
