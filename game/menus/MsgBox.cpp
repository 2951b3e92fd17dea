#include "game/menus/MsgBox.h"

#include <algorithm>
#include <vector>

#include "engine/scene/LayerColor.h"
#include "engine/scene/Sprite.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "framework/core/kvGame.h"
#include "framework/core/kvGraphics.h"
#include "framework/core/kvResolutionChangeListener.h"
#include "framework/ui/kvLabel.h"
#include "framework/ui/kvUIPopup.h"
#include "game/online/Ads.h"
#include "game/menus/NodeAnim.h"
#include "game/menus/kvInterface.h"

engine::Vec2 MsgBox::_screen_pos;

namespace {

const char* const kButtonImage = "img/menu_button.png";

struct Screen {
    float FW = 0, FH = 0, VH = 0, OY = 0;
};

Screen Measure() {
    Screen s;
    if (kvGraphics::Get != nullptr) {
        s.FW = kvGraphics::Get->_frameSize.width;
        s.FH = kvGraphics::Get->_frameSize.height;
        s.VH = kvGraphics::Get->_safeSize.height;
        s.OY = kvGraphics::Get->_safeOrigin.y;
    }
    return s;
}

// The share of the screen's height that the ad banner takes at the bottom.
float BannerTopAsRatio() { return Ads::Get != nullptr ? Ads::Get->GetBannerTopAsRatio() : 0.0f; }


void DisableButton(engine::Node* box, const char* name) {
    if (auto* button = dynamic_cast<StageButton*>(box->GetChildByName(name))) {
        if (button->item != nullptr) button->item->SetEnabled(false);
    }
}


// What a box was shown with that its layout depends on.
struct BoxShape {
    bool fullScreen = false;
    bool dimBelow = false;
    int buttons = 0;
};

// The parts of a box placed for the screen as it is now: its size, its text, its veil, its
// buttons; with `resting`, the box itself on its resting place.
void Place(engine::Sprite* box, const BoxShape& k, bool resting) {
    const Screen s = Measure();
    // From the short side: on a landscape screen the width would make the buttons as tall as a
    // third of the screen.
    const float m = std::min(s.FW, s.FH) * 0.7f / 640.0f;
    // A question reads at the size of its answers (the popups' text scale stood at more than twice
    // the captions'); a box without buttons keeps the popups' scale.
    const float t = k.buttons > 0 ? StageButton::CAPTION_SCALE * m
                                  : kvUIPopup::ScaleDependingOnFontAndAspectRatio(1) * 1.2f;
    float o = 60 * m;
    if (k.fullScreen) o += s.OY + BannerTopAsRatio() * s.VH;
    auto* label = dynamic_cast<kvLabel*>(box->GetChildByName("label"));
    if (label != nullptr) {
        label->SetScale(t);
        label->SetMaxLineWidth(s.FW * 0.91f / t);
    }
    const float inset = s.FH - s.OY - s.VH;
    const float labelHeight = label != nullptr ? label->GetContentSize().height : 0;
    const float d = k.fullScreen ? s.FH : inset + t * labelHeight + 20 + 100 * m * k.buttons;
    if (box->GetTexture() != nullptr) {
        box->SetTextureRect(engine::Rect(0, 0, s.FW, d));
    } else {
        box->SetContentSize(engine::Size(s.FW, d));
    }
    if (label != nullptr) label->SetPosition(s.FW / 2, d - 10 - inset);
    box->RemoveChildByName("veil", true);
    if (k.dimBelow && d < s.FH) {
        // Dark, as the full-screen popups dim: a white veil washed the dark menus out.
        engine::LayerColor* veil = engine::LayerColor::Create(engine::Color4B(0, 0, 0, 255), s.FW, s.FH - d);
        veil->SetOpacity(200);
        veil->SetName("veil");
        veil->SetPosition(0, -(s.FH - d));
        box->AddChild(veil);
    }
    auto* ok = box->GetChildByName("stageb1");
    auto* cancel = box->GetChildByName("stageb2");
    if (ok != nullptr) {
        ok->SetScale(m);
        ok->SetPosition(s.FW / 2, cancel != nullptr ? o + 100 * m : o);
    }
    if (cancel != nullptr) {
        cancel->SetScale(m);
        cancel->SetPosition(s.FW / 2, o);
    }
    MsgBox::_screen_pos = engine::Vec2(0, s.FH - d);
    if (resting) {
        // A box still rising when the window turns goes straight to where it rests.
        box->StopAllActions();
        box->SetOpacity(255);
        box->SetPosition(MsgBox::_screen_pos);
    }
}

// Lays its box out again when the window turns or the safe area changes; it lives as long as
// the box, as one of its children.
class BoxRelayout : public engine::Node, public kvResolutionChangeListener {
public:
    static BoxRelayout* Create(const BoxShape& shape) {
        BoxRelayout* node = engine::Create<BoxRelayout>();
        node->_shape = shape;
        return node;
    }
    // Before the game modes: the board makes room below the box as it is laid out for the new shape.
    int GetRCLPriority() override { return 1; }
    void OnResolutionChange() override {
        auto* box = dynamic_cast<engine::Sprite*>(GetParent());
        // A box on its way out is left to leave.
        if (box != nullptr && box->GetName() == MsgBox::NODE_NAME) Place(box, _shape, true);
    }

private:
    BoxShape _shape;
};

}  // namespace

engine::Node* MsgBox::Show(const char* text, const char* okText, const char* okMessage, const char* cancelText,
                           const char* cancelMessage, bool fullScreen, bool dimBelow, float delay) {
    if (kvGame::Get == nullptr || kvGame::Get->GetScene() == nullptr) return nullptr;
    BoxShape shape;
    shape.fullScreen = fullScreen;
    shape.dimBelow = dimBelow;
    shape.buttons = (okText != nullptr ? 1 : 0) + (cancelText != nullptr ? 1 : 0);
    engine::Texture2D* pattern = engine::TextureCache::Get().AddImage("dialog_bg.png");
    engine::Sprite* box = nullptr;
    if (pattern != nullptr) {
        pattern->SetTexParameters({engine::ETexFilter::NEAREST, engine::ETexFilter::NEAREST, engine::ETexWrap::REPEAT,
                                   engine::ETexWrap::REPEAT});
        box = engine::Sprite::CreateWithTexture(pattern, engine::Rect(0, 0, 1, 1));
    } else {
        box = engine::Sprite::Create();
    }
    box->SetAnchorPoint(engine::Vec2(0, 0));
    box->SetName(NODE_NAME);
    kvLabel* label = kvLabel::create(text != nullptr ? text : "", engine::ETextHAlignment::CENTER, 0);
    if (label != nullptr) {
        label->SetName("label");
        label->SetAnchorPoint(engine::Vec2(0.5f, 1));
        box->AddChild(label, 11);
    }
    if (kvInterface::Get != nullptr) {
        if (okText != nullptr) {
            StageButton* ok = kvInterface::Get->CreateStageButton(kButtonImage, okMessage, engine::Vec2::ZERO, box, okText);
            ok->SetName("stageb1");
        }
        if (cancelText != nullptr) {
            StageButton* cancel =
                kvInterface::Get->CreateStageButton(kButtonImage, cancelMessage, engine::Vec2::ZERO, box, cancelText);
            cancel->SetName("stageb2");
        }
    }
    box->AddChild(BoxRelayout::Create(shape));
    Place(box, shape, false);
    kvGame::Get->GetScene()->AddChild(box);
    NodeAnim::Show(box, engine::Vec2(0, -box->GetContentSize().height), _screen_pos, !dimBelow, ANIM_DURATION, delay);
    return box;
}

void MsgBox::Hide() {
    if (kvGame::Get == nullptr || kvGame::Get->GetScene() == nullptr) return;
    const Screen s = Measure();
    std::vector<engine::Node*> boxes;
    for (engine::Node* child : kvGame::Get->GetScene()->GetChildren()) {
        if (child->GetName() == NODE_NAME) boxes.push_back(child);
    }
    for (engine::Node* box : boxes) {
        // Renamed first: a second Hide finds nothing to send away, and the message gate no longer
        // takes this box for an open one.
        box->SetName(LEAVING_NAME);
        _screen_pos.y += s.VH;
        DisableButton(box, "stageb1");
        DisableButton(box, "stageb2");
        NodeAnim::Hide(box, _screen_pos, ANIM_DURATION);
    }
}

bool MsgBox::IsOpen() {
    return kvGame::Get != nullptr && kvGame::Get->GetScene() != nullptr &&
           kvGame::Get->GetScene()->GetChildByName(NODE_NAME) != nullptr;
}

engine::Node* MsgBox::RestingButton(int index) {
    if (!IsOpen() || index < 0 || index > 1) return nullptr;
    engine::Node* box = kvGame::Get->GetScene()->GetChildByName(NODE_NAME);
    if (box->GetPosition() != _screen_pos) return nullptr;
    auto* button = dynamic_cast<StageButton*>(box->GetChildByName(index == 0 ? "stageb1" : "stageb2"));
    if (button == nullptr || button->item == nullptr || !button->item->IsVisible() || !button->item->IsEnabled())
        return nullptr;
    return button->item;
}
