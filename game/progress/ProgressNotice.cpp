/*
 * Turns a pending notice of the progress record into a temporary banner node. The banner's name in
 * the scene marks it as showing, and its own action sequence removes it, so nothing is stored here
 * between calls.
 */
#include "game/progress/ProgressNotice.h"

#include "engine/actions/ActionInterval.h"
#include "engine/platform/Director.h"
#include "engine/scene/LayerColor.h"
#include "framework/core/kvLoc.h"
#include "framework/ui/kvLabel.h"
#include "game/progress/SaveLegacy.h"

namespace ProgressNotice {

void Update(SaveLegacy& progress, engine::Node* root) {
    if (root == nullptr || root->GetChildByName(NODE_NAME) != nullptr) return;
    // Taken only after the checks above, because taking a notice uses it up; a second one waits
    // until the current band is gone.
    const char* id = progress.TakeNotice();
    if (id == nullptr) return;
    const std::string text = kvLoc::Get ? kvLoc::Get->GetText(id) : std::string(id);
    const engine::Size visible = engine::Director::Get().GetVisibleSize();
    const engine::Vec2 origin = engine::Director::Get().GetVisibleOrigin();
    // Smaller than the buttons' text: a remark, not a title.
    const float scale = 0.55f;
    // The wrap width is in unscaled units: for a visible width of 1000, 900 / 0.55 gives about
    // 1636, drawn 900 wide.
    kvLabel* label = kvLabel::create(text, engine::ETextHAlignment::CENTER, visible.width * 0.9f / scale);
    if (label != nullptr) label->SetScale(scale);
    const float textHeight = label ? label->GetContentSize().height * scale : 40.f;
    const float height = textHeight + 30.f;
    auto* band = engine::LayerColor::Create(engine::Color4B(150, 30, 30, 235), visible.width, height);
    band->SetName(NODE_NAME);
    // Lets the band's fade-out carry the label with it.
    band->SetCascadeOpacityEnabled(true);
    band->SetPosition(origin.x, origin.y + visible.height - height);
    if (label != nullptr) {
        label->SetColor(engine::Color3B(255, 255, 255));
        label->SetPosition(visible.width / 2, height / 2);
        band->AddChild(label);
    }
    // Above every screen and popup.
    root->AddChild(band, 10000);
    band->RunAction(engine::Sequence::Create(engine::DelayTime::Create(SECONDS), engine::FadeOut::Create(0.5f),
                                             engine::RemoveSelf::Create()));
}

}  // namespace ProgressNotice
