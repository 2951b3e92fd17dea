#pragma once
// What the main menu's pages build with: images from the game's sheet, labels, plain nodes that
// fade with their children, the safe-area layouts, and the packs' colours and titles.
#include <functional>
#include <string>

#include "engine/base/Types.h"
#include "engine/scene/Label.h"
#include "engine/scene/Node.h"

namespace engine {
class Renderer;
class Sprite;
}  // namespace engine
class kvLabel;
class kvUILayoutable;
class Pack;

namespace MenuPage {

// The log tag of the main menu and its pages.
constexpr const char* TAG = "GMMainMenu";

engine::Size Visible();
// The frame's sprite; an empty sprite, logged "missing image %s", when the sheet lacks it.
engine::Sprite* FrameSprite(const char* name);
// A label fading with its parent; null when the label cannot be made.
kvLabel* Label(const std::string& text, float scale, const engine::Vec2& anchor, const engine::Vec2& position,
               engine::ETextHAlignment alignment = engine::ETextHAlignment::LEFT);
engine::Node* PlainNode(const std::string& name, int tag = engine::Node::INVALID_TAG);
void AddOnscreenLayout(kvUILayoutable* node, const engine::Vec2& pos, const engine::Vec2& pivot,
                       const engine::Size& ideal, const engine::Size& max);
// `c` moved a fraction t of the way to white.
engine::Color3B TowardsWhite(const engine::Color3B& c, float t);
engine::Color3B PackColor(Pack& pack);
// The localized name; the second set of a variant (ids 8 and up) is told apart by a " 2".
std::string PackTitle(Pack& pack);
// The scale of pack names, smaller for the languages whose names run long.
float PackTextSize();
void PlayTapSound();
// The box of `node` and its visible descendants in the space of its ancestor `space`.
engine::Rect BoxIn(engine::Node* node, engine::Node* space);

// A window its children scroll in: what leaves its area (in the window's own space, asked for at
// every draw, so that it follows the screen when the window turns) is not drawn.
class ScrollWindow : public engine::Node {
public:
    static constexpr const char* NAME = "scroll_window";
    static ScrollWindow* Create(std::function<engine::Rect()> area);
    void Visit(engine::Renderer& renderer, const engine::AffineTransform& parentToWorld) override;
    // The area in world space (y up), as it is drawn now.
    engine::Rect WorldArea() const;

    std::function<engine::Rect()> area;
};

}  // namespace MenuPage
