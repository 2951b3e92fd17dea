#pragma once
// A renderer that rasterises quads on the CPU: into render targets (so off-screen images have
// real pixels without a GPU) and into its own frame image. Nearest-texel sampling honouring the
// texture's wrap modes, straight vertex colours, premultiplied blending.
//
// Coverage: a pixel is drawn when its centre is inside a triangle or on its edge, by the
// triangle's barycentric weights (a centre right on an edge goes as they round); the diagonal a
// quad's two triangles share belongs to the first (bottom-left) one, so it is blended once. Rows
// are painted span by span, the span solved from the edge functions and its ends settled by the
// weights; axis-aligned quads with one attribute plane (nearly every sprite) are painted as one
// pixel rectangle. Where a pixel centre falls on a texel edge the weights pick the texel too, so
// the picture does not depend on how the planes are evaluated.
#include <vector>

#include "engine/render/Renderer.h"

namespace engine {

class SoftwareRenderer : public Renderer {
public:
    struct Paint;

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
    // Pixel rows and columns the scissor (and the surface) leaves drawable, inclusive.
    struct Clip {
        int x0, x1, y0, y1;
    };
    static void _Clear(Surface& s, const Color4F& clear);
    static Clip _ClipFor(const Surface& s);
    // False when the quad is not an axis-aligned rectangle with one attribute plane.
    static bool _AlignedQuad(Surface& s, const Clip& clip, Texture2D* tex, const Quad& q, EBlendMode mode);
    static void _Triangle(Surface& s, const Clip& clip, Texture2D* tex, const Vertex& a, const Vertex& b,
                          const Vertex& c, EBlendMode mode, bool secondOfQuad);
    static void _Span(Surface& s, const Paint& p, int y, int xa, int xb);
    // The runs of pixels xa..xb of row y that `covered(x)` accepts.
    template <typename Test>
    static void _SpanByTest(Surface& s, const Paint& p, int y, int xa, int xb, Test covered);
    Surface& _Current() { return _targets.empty() ? _frame : _targets.back(); }

    Surface _frame;
    std::vector<Surface> _targets;
};

}  // namespace engine
