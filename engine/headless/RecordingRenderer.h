#pragma once
// A renderer that keeps every quad submitted in the current frame, so tests can check what would
// be on screen without a GPU.
#include <string>
#include <vector>

#include "engine/render/Renderer.h"

namespace engine {

struct RecordedQuad {
    Texture2D* texture = nullptr;  // not retained: compare by pointer or read `textureKey`
    std::string textureKey;
    Quad quad;
    EBlendMode blend = EBlendMode::ALPHA;
    bool scissored = false;
    Rect scissor;
    int renderTarget = 0;  // depth of render targets when drawn (0 = the frame)
    int drawCall = 0;      // index of the DrawQuads call in the frame
    // Axis-aligned bounds of the four corners.
    Rect Bounds() const;
};

class RecordingRenderer : public Renderer {
public:
    // Quads of the frame in progress, or of the last frame once it has ended.
    const std::vector<RecordedQuad>& GetQuads() const { return _quads; }
    std::vector<RecordedQuad> GetQuadsWithTexture(const std::string& key) const;
    int GetRenderTargetsBegun() const { return _targetsBegun; }
    const Color4F& GetClearColor() const { return _clear; }
    bool IsInFrame() const { return _inFrame; }

    // Quads keep only their texture's name: a picture loaded from a file needs no pixels here, and
    // a renderer that samples it later reads the file again (Texture2D::ReloadPixels).
    void PrepareTexture(Texture2D& texture) override;

protected:
    void _BeginFrame(const Color4F& clear, const Size& framePixels, const AffineTransform& designToPixel) override;
    void _DrawQuads(Texture2D* texture, const Quad* quads, size_t count, EBlendMode mode) override;
    void _SetScissor(bool enabled, const Rect& worldRect) override;
    void _BeginRenderTarget(Texture2D& target, const Color4F& clear, const AffineTransform& designToTarget) override;
    void _EndRenderTarget(Texture2D& target) override;
    void _EndFrame() override;

private:
    std::vector<RecordedQuad> _quads;
    Color4F _clear;
    bool _scissored = false;
    Rect _scissor;
    int _targetDepth = 0;
    int _targetsBegun = 0;
    int _drawCall = 0;
    bool _inFrame = false;
};

}  // namespace engine
