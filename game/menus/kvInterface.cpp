/*
 * Assembles a stage button from a node, a menu, a clickable item and optional icon and caption. A
 * click goes from the item through a callback to kvUI::UICallback with the button's message. With
 * an image the item is a zooming one that carries the icon; without it a plain item takes the
 * clicks. The caption hangs under the button itself, where GetCaption finds it by tag.
 */
#include "game/menus/kvInterface.h"

#include "engine/base/Log.h"
#include "engine/scene/Sprite.h"
#include "engine/render/SpriteFrameCache.h"
#include "framework/core/kvSingleton.h"
#include "framework/ui/kvLabel.h"
#include "framework/ui/kvUI.h"
#include "framework/ui/kvUILayout.h"
#include "game/menus/kvMenuItemZoom.h"

namespace {

const char* const kTag = "kvInterface";
constexpr float kCaptionScale = StageButton::CAPTION_SCALE;
// A caption never takes more than this share of its button's image.
constexpr float kCaptionMaxWidth = 0.67f;

// The frame's sprite; an empty sprite (drawn as nothing) when the frame is missing.
engine::Sprite* FrameSprite(const char* frame, const char* role) {
    // Asked first, so that callers get a sprite to name, place and measure even when the frame is
    // missing.
    if (engine::SpriteFrameCache::Get().GetSpriteFrameByName(frame) == nullptr) {
        KV_LOG(kTag, "no frame %s for a button %s", frame, role);
        return engine::Sprite::Create();
    }
    return engine::Sprite::CreateWithSpriteFrameName(frame);
}

}  // namespace

// TextHighlightColor2 and TextHighlightColorRed hold the same value, as do TextHighlightColor3 and
// TextHighlightColorBlue; a change to one doesn't reach its twin.
const engine::Color3B kvInterface::TextHighlightColor(255, 153, 0);
const engine::Color3B kvInterface::TextHighlightColor2(255, 65, 65);
const engine::Color3B kvInterface::TextHighlightColor3(25, 174, 255);
const engine::Color3B kvInterface::TextHighlightColorGreen(154, 222, 0);
const engine::Color3B kvInterface::TextHighlightColorRed(255, 65, 65);
const engine::Color3B kvInterface::TextHighlightColorBlue(25, 174, 255);
const engine::Color3B kvInterface::TextHighlightColorYellow(255, 255, 62);

kvInterface* kvInterface::Get = nullptr;

kvInterface::kvInterface() { kvRegisterSingleton(Get, this, kTag); }

kvInterface::~kvInterface() { kvUnregisterSingleton(Get, this); }

kvLabel* StageButton::GetCaption() const { return dynamic_cast<kvLabel*>(GetChildByTag(CAPTION_TAG)); }

StageButton* kvInterface::CreateStageButton(const char* image, const char* message, const engine::Vec2& position,
                                            engine::Node* parent, const char* caption, const char* icon,
                                            int buttonLayer) {
    std::string text = message != nullptr ? message : "";
    StageButton* button = StageButton::create();
    button->SetCascadeOpacityEnabled(true);
    kvUILayoutableMenu* menu = kvUI::CreateMenu(button, "stagebutton/" + text);
    if (buttonLayer != -1) menu->SetLayer(buttonLayer);
    menu->SetPosition(engine::Vec2::ZERO);
    menu->SetCascadeOpacityEnabled(true);
    button->menu = menu;

    // Captures its own copy of the text, so the caller's `message` needn't outlive this call.
    // kvUI::Get is read at the click, not when the button is made.
    auto onClick = [text](engine::MenuItem*) {
        if (kvUI::Get != nullptr) kvUI::Get->UICallback(text, KVUI_BUTTON);
    };
    engine::Sprite* mainSprite = nullptr;
    float captionOffset = 0;
    kvMenuItemZoom* zoom = nullptr;
    if (image != nullptr) {
        mainSprite = FrameSprite(image, "image");
        mainSprite->SetName("main_sprite");
        zoom = kvMenuItemZoom::create(mainSprite, nullptr, nullptr, onClick);
        button->item = zoom;
        // Only looked at with an image: a caption-only button ignores `icon`.
        if (icon != nullptr) {
            engine::Sprite* iconSprite = FrameSprite(icon, "icon");
            iconSprite->SetName("icon_sprite");
            iconSprite->SetAnchorPoint(engine::Vec2(0, 0));
            float iconWidth = iconSprite->GetContentSize().width;
            iconSprite->SetPositionX(0.14f * iconWidth);
            zoom->AddChild(iconSprite, 1, ICON_NAME);
            // Makes room for the icon: one 100 wide sits 14 to the right of the origin and moves
            // the caption by 31.
            captionOffset = 0.31f * iconWidth;
        }
    } else {
        button->item = engine::MenuItem::Create(onClick);
    }
    button->item->SetCascadeOpacityEnabled(true);
    menu->AddChild(button->item);
    button->SetPosition(position);

    if (caption != nullptr) {
        kvLabel* label = kvLabel::create(caption, engine::ETextHAlignment::CENTER);
        if (label != nullptr) {
            label->SetPositionX(captionOffset);
            label->SetScale(kCaptionScale);
            button->AddChild(label, 1, StageButton::CAPTION_TAG);
            float imageWidth = mainSprite != nullptr ? mainSprite->GetContentSize().width : 0;
            float width = label->GetContentSize().width;
            // Compares the width at the normal scale with the share allowed. On an image 300 wide
            // the limit is 201; a caption 400 wide would take 232, so its scale drops to 201 /
            // 400, about 0.5. Without an image width there is no limit and the normal scale stays.
            if (imageWidth > 0 && width * kCaptionScale > kCaptionMaxWidth * imageWidth) {
                label->SetScale(kCaptionMaxWidth * imageWidth / width);
            }
            // The caption isn't a child of the item, so the item has to be told to zoom it along.
            if (zoom != nullptr) zoom->AddOtherNodeToZoom(label);
        }
    }
    if (parent != nullptr) parent->AddChild(button);
    button->message = text;
    return button;
}
