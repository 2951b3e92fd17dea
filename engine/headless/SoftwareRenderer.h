#pragma once
// A renderer that rasterises quads on the CPU: into render targets (so off-screen images have
// real pixels without a GPU) and into its own frame image. Nearest-texel sampling honouring the
// texture's wrap modes, straight vertex colours, premultiplied blending.
#include <vector>

#include "engine/Renderer.h"

namespace engine {

class SoftwareRenderer : public Renderer {
public:
    // The last frame's pixels: premultiplied RGBA8, top row first.
    const std::vector<uint8_t>& GetFramePixels() const { return _frame.pixels; }
    int GetFrameWidth() const { return _frame.width; }
    int GetFrameHeight() const { return _frame.height; }

protected:
    void _BeginFrame(const Color4F& clear, const Size& framePixels, const AffineTransform& designToPixel) override;
    void _DrawQuads(Texture2D* texture, const Quad* quads, size_t count, EBlendMode mode) override;
    void _SetScissor(bool enabled, const Rect& worldRect) override;
    void _BeginRenderTarget(Texture2D& target, const Color4F& clear, const AffineTransform& designToTarget) override;
    void _EndRenderTarget(Texture2D& target) override;
    void _EndFrame() override {}

private:
    struct Surface {
        int width = 0, height = 0;
        std::vector<uint8_t> pixels;
        AffineTransform toPixels;
        bool scissored = false;
        Rect scissor;  // world space
    };
    static void _Clear(Surface& s, const Color4F& clear);
    void _Triangle(Surface& s, Texture2D* tex, const Vertex& a, const Vertex& b, const Vertex& c, EBlendMode mode);
    Surface& _Current() { return _targets.empty() ? _frame : _targets.back(); }

    Surface _frame;
    std::vector<Surface> _targets;
};

}  // namespace engine
