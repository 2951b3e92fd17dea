/*
 * Draws its content rectangle as a single untextured quad, built anew on each draw from the node's
 * size and its displayed colour and opacity.
 */
#pragma once
// A rectangle of one colour, the size of its content (the window's by default).
#include "engine/platform/Director.h"
#include "engine/scene/Node.h"
#include "engine/render/Renderer.h"

namespace engine {

class LayerColor : public Node {
public:
    // Size zero means the director's window size.
    static LayerColor* Create(const Color4B& color, float width = 0, float height = 0) {
        LayerColor* layer = engine::Create<LayerColor>();
        // Both sizes must be positive to be used: a width of 200 with the height left at 0 gives
        // the whole window size.
        Size size = width > 0 && height > 0 ? Size(width, height) : Director::Get().GetWinSize();
        layer->SetContentSize(size);
        layer->SetColor(Color3B(color.r, color.g, color.b));
        // Alpha is kept as the node's opacity, apart from the colour, so fading the node changes
        // what Draw reads.
        layer->SetOpacity(color.a);
        return layer;
    }
    LayerColor() { SetIgnoreAnchorPointForPosition(true); }
    void SetBlendFunc(EBlendMode mode) {
        if (mode != _blend) _Changed();
        _blend = mode;
    }

    void Draw(Renderer& renderer, const AffineTransform& nodeToWorld) override {
        const Size& s = GetContentSize();
        if (s.width <= 0 || s.height <= 0) return;
        renderer.DrawQuad(nullptr, MakeQuad(nodeToWorld, Rect(Vec2::ZERO, s), Color4B(GetDisplayedColor(), GetDisplayedOpacity())),
                          _blend);
    }

private:
    EBlendMode _blend = EBlendMode::ALPHA;
};

}  // namespace engine
