#pragma once
// The game's buttons: a stage button is an image (or caption-only) button that sends a UI
// message, optionally with a caption and an icon; kvInterface makes them and holds the highlight
// colours of texts and the grid.
#include <string>

#include "engine/scene/MenuItem.h"
#include "engine/scene/Node.h"
#include "engine/base/Types.h"

class kvLabel;
class kvUILayoutableMenu;

class StageButton : public engine::Node {
public:
    static constexpr int CAPTION_TAG = 101;
    // A caption's scale on its button (less when a long one must fit).
    static constexpr float CAPTION_SCALE = 0.58f;

    static StageButton* create() { return engine::Create<StageButton>(); }
    // The caption label, or null.
    kvLabel* GetCaption() const;

    std::string message;
    kvUILayoutableMenu* menu = nullptr;
    // A kvMenuItemZoom with an image, else a plain menu item.
    engine::MenuItem* item = nullptr;
};

class kvInterface {
public:
    static const engine::Color3B TextHighlightColor;
    static const engine::Color3B TextHighlightColor2;
    static const engine::Color3B TextHighlightColor3;
    static const engine::Color3B TextHighlightColorGreen;
    static const engine::Color3B TextHighlightColorRed;
    static const engine::Color3B TextHighlightColorBlue;
    static const engine::Color3B TextHighlightColorYellow;
    // Child name of a button's icon.
    static constexpr const char* ICON_NAME = "tag_icon";

    kvInterface();
    ~kvInterface();
    kvInterface(const kvInterface&) = delete;
    kvInterface& operator=(const kvInterface&) = delete;

    // `image` and `icon` are sprite-frame names; image null makes a caption-only button; caption,
    // icon and parent may be null. buttonLayer -1 keeps the menu's default layer. A pressed button
    // sends `message` as an ordinary button (click "btn_advance"). A frame missing from the cache
    // is logged and drawn as nothing.
    StageButton* CreateStageButton(const char* image, const char* message, const engine::Vec2& position,
                                   engine::Node* parent, const char* caption = nullptr, const char* icon = nullptr,
                                   int buttonLayer = -1);

    static kvInterface* Get;
};
