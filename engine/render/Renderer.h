#pragma once
// What the scene walk draws with. Nodes emit textured quads whose corners are already in world
// (design) space; the renderer maps design space to pixels with the transform given at the start
// of the frame.
//
// Colour convention: textures hold premultiplied alpha (see Texture2D.h); vertex colours are
// straight (not premultiplied). A renderer computes
//     out = texel * (color.rgb * color.a, color.a)
// and blends according to EBlendMode. A null texture means a white texel.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/render/Texture2D.h"
#include "engine/base/Types.h"

namespace engine {

struct Vertex {
    Vec2 position;  // world / design space
    Color4B color;  // straight alpha
    Vec2 texCoord;  // (0,0) top-left of the texture, (1,1) bottom-right
};

// Corner order: bottom-left, bottom-right, top-left, top-right (a triangle strip).
struct Quad {
    Vertex bl, br, tl, tr;
};

enum class EBlendMode {
    ALPHA,     // premultiplied "over": src * 1 + dst * (1 - src.a)
    ADDITIVE,  // src * 1 + dst * 1
    OPAQUE,    // no blending
};

struct RenderStats {
    uint64_t drawCalls = 0;  // DrawQuads calls
    uint64_t quads = 0;
    uint64_t frames = 0;
    uint64_t textureUploads = 0;  // pixels sent to a GPU; a screen that does not change sends none
};

class Renderer {
public:
    virtual ~Renderer();

    // `designToPixel` maps design space (y up) to frame pixels (origin bottom-left, y up).
    void BeginFrame(const Color4F& clear, const Size& framePixels, const AffineTransform& designToPixel);
    void DrawQuads(Texture2D* texture, const Quad* quads, size_t count, EBlendMode mode = EBlendMode::ALPHA);
    void DrawQuad(Texture2D* texture, const Quad& quad, EBlendMode mode = EBlendMode::ALPHA) {
        DrawQuads(texture, &quad, 1, mode);
    }
    // Clipping rectangle in world (design) space. Nested scissors intersect.
    void PushScissor(const Rect& worldRect);
    void PopScissor();
    // The current clipping rectangle (intersection of the pushed ones), or false when none.
    bool GetScissor(Rect* out) const;
    // Off-screen rendering: everything drawn between begin and end goes to `target` (its size
    // sets the target size); `designToTarget` maps world coordinates to the target's pixels
    // (y up). EndRenderTarget leaves the image where the renderer draws from: a CPU renderer in
    // the texture's pixels (top row first), a GPU renderer in its GPU texture only, so drawing it
    // costs no read-back. ReadRenderTarget brings a GPU target's image into the pixels (saving it
    // to a file); a no-op where the pixels already hold it.
    void BeginRenderTarget(Texture2D& target, const Color4F& clear, const AffineTransform& designToTarget);
    void EndRenderTarget();
    void ReadRenderTarget(Texture2D& target) { _ReadRenderTarget(target); }
    void EndFrame();
    // A texture just loaded from a file: a renderer that keeps textures elsewhere (a GPU) takes
    // it now, so its decoded pixels are freed at once rather than at the first frame that draws
    // it, when every picture loaded meanwhile would be held twice. Outside a frame.
    virtual void PrepareTexture(Texture2D& texture) { (void)texture; }

    const RenderStats& GetFrameStats() const { return _frame; }
    const RenderStats& GetTotalStats() const { return _total; }
    void ResetStats() { _frame = _total = RenderStats(); }

    const Size& GetFramePixels() const { return _framePixels; }
    const AffineTransform& GetDesignToPixel() const { return _designToPixel; }

protected:
    virtual void _BeginFrame(const Color4F& clear, const Size& framePixels, const AffineTransform& designToPixel) = 0;
    virtual void _DrawQuads(Texture2D* texture, const Quad* quads, size_t count, EBlendMode mode) = 0;
    // Called with the effective (intersected) scissor, or with `enabled` false when none remains.
    virtual void _SetScissor(bool enabled, const Rect& worldRect) = 0;
    virtual void _BeginRenderTarget(Texture2D& target, const Color4F& clear, const AffineTransform& designToTarget) = 0;
    virtual void _EndRenderTarget(Texture2D& target) = 0;
    virtual void _ReadRenderTarget(Texture2D&) {}
    virtual void _EndFrame() = 0;
    void _CountTextureUpload() {
        ++_frame.textureUploads;
        ++_total.textureUploads;
    }

private:
    RenderStats _frame;
    RenderStats _total;
    Size _framePixels;
    AffineTransform _designToPixel;
    std::vector<Rect> _scissors;
    std::vector<Texture2D*> _targets;
};

// Draws nothing; counts.
class NullRenderer : public Renderer {
protected:
    void _BeginFrame(const Color4F&, const Size&, const AffineTransform&) override {}
    void _DrawQuads(Texture2D*, const Quad*, size_t, EBlendMode) override {}
    void _SetScissor(bool, const Rect&) override {}
    void _BeginRenderTarget(Texture2D&, const Color4F&, const AffineTransform&) override {}
    void _EndRenderTarget(Texture2D&) override {}
    void _EndFrame() override {}
};

// Builds the quad of an axis-aligned rectangle `rect` (node space) through `transform`, with
// texture coordinates of `uv` (normalised, top-left origin) and one colour.
Quad MakeQuad(const AffineTransform& transform, const Rect& rect, Color4B color,
              const Rect& uv = Rect(0, 0, 1, 1));

}  // namespace engine
