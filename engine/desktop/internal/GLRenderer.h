#pragma once
#ifndef SPANWISE_ENGINE_INTERNAL
#error "an engine-internal header: only the engine, its backends' tests and its fuzz targets include it"
#endif
// The engine's renderer on OpenGL 2.1. Textures upload lazily: the first draw of a texture creates
// its GL texture and stores it in the texture's backend slot; a later pixel or parameter change is
// seen through the version counters and uploaded again. Quads are batched by texture and blend mode.
#include <vector>

#include "engine/render/Renderer.h"
#include "engine/desktop/internal/GLBatch.h"

namespace engine {

class GLRenderer : public Renderer {
public:
    GLRenderer();
    ~GLRenderer() override;

    // Needs the window's GL context current. False (logged) when the shaders cannot be built.
    bool Init();
    bool IsReady() const { return _batch.IsReady(); }

    // GPU draw calls and quads of the last frame (the engine's own stats count submissions).
    int GetGPUDrawCalls() const { return _lastDrawCalls; }
    int GetGPUQuads() const { return _lastQuads; }
    int GetTextureUploads() const { return int(GetTotalStats().textureUploads); }
    // The largest texture side the GPU takes (queried at Init); a larger texture is logged and not
    // drawn. Tests lower it to see what a smaller GPU does.
    int GetMaxTextureSize() const { return _maxTextureSize; }
    void SetMaxTextureSize(int pixels) { _maxTextureSize = pixels; }

protected:
    void _BeginFrame(const Color4F& clear, const Size& framePixels, const AffineTransform& designToPixel) override;
    void _DrawQuads(Texture2D* texture, const Quad* quads, size_t count, EBlendMode mode) override;
    void PrepareTexture(Texture2D& texture) override {
        if (IsReady()) _Bind(&texture);
    }
    void _SetScissor(bool enabled, const Rect& worldRect) override;
    void _BeginRenderTarget(Texture2D& target, const Color4F& clear, const AffineTransform& designToTarget) override;
    void _EndRenderTarget(Texture2D& target) override;
    void _ReadRenderTarget(Texture2D& target) override;
    void _EndFrame() override;

private:
    struct Surface {
        GLuint framebuffer = 0;
        GLuint colour = 0;
        int width = 0, height = 0;
        AffineTransform transform;
        bool scissored = false;
        Rect scissor;
    };

    GLuint _Bind(Texture2D* texture);
    void _ApplySurface(const Surface& surface);
    static void _ReleaseTexture(Texture2D& texture);

    GLBatch _batch;
    std::vector<Surface> _surfaces;  // [0] is the window; render targets above it
    uint32_t _generation = 0;
    int _lastDrawCalls = 0, _lastQuads = 0;
    int _maxTextureSize = 2048;  // the least OpenGL ES 2 promises, until Init asks
};

}  // namespace engine
