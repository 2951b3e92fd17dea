/*
 * Turns draw calls into a flat list of records, each stamped with the scissor, target depth and
 * call index current at that moment. Beginning a frame resets the list and counters; ending one
 * only lowers a flag, so the finished frame stays readable until the next begins.
 */
#include "engine/headless/RecordingRenderer.h"

#include "engine/render/Texture2D.h"

namespace engine {

Rect RecordedQuad::Bounds() const {
    const Vec2 p[4] = {quad.bl.position, quad.br.position, quad.tl.position, quad.tr.position};
    return Rect::Enclosing(p);
}

std::vector<RecordedQuad> RecordingRenderer::GetQuadsWithTexture(const std::string& key) const {
    std::vector<RecordedQuad> out;
    for (const RecordedQuad& q : _quads)
        if (q.textureKey == key) out.push_back(q);
    return out;
}

void RecordingRenderer::_BeginFrame(const Color4F& clear, const Size&, const AffineTransform&) {
    _quads.clear();
    _clear = clear;
    _scissored = false;
    _targetDepth = 0;
    _targetsBegun = 0;
    _drawCall = 0;
    _inFrame = true;
}

void RecordingRenderer::_DrawQuads(Texture2D* texture, const Quad* quads, size_t count, EBlendMode mode) {
    for (size_t i = 0; i < count; ++i) {
        RecordedQuad r;
        r.texture = texture;
        // An untextured quad keeps an empty key.
        if (texture) r.textureKey = texture->GetKey();
        r.quad = quads[i];
        r.blend = mode;
        r.scissored = _scissored;
        r.scissor = _scissor;
        r.renderTarget = _targetDepth;
        r.drawCall = _drawCall;
        _quads.push_back(r);
    }
    // Counts calls, not quads: calls with 2, 0 and 1 quads record the indices 0, 0 and 2.
    ++_drawCall;
}

void RecordingRenderer::_SetScissor(bool enabled, const Rect& worldRect) {
    _scissored = enabled;
    _scissor = enabled ? worldRect : Rect::ZERO;
}

void RecordingRenderer::_BeginRenderTarget(Texture2D&, const Color4F&, const AffineTransform&) {
    ++_targetDepth;
    // Unlike the depth, this never drops within a frame: two targets in succession give depth 1
    // each but a count of 2.
    ++_targetsBegun;
}

void RecordingRenderer::_EndRenderTarget(Texture2D& target) {
    // An unmatched end leaves the depth at 0, the frame itself.
    if (_targetDepth > 0) --_targetDepth;
    // No rasteriser here: the target keeps its pixels but counts as rewritten.
    target.SetPixels(std::vector<uint8_t>(target.GetPixels()), target.GetPixelsWide(), target.GetPixelsHigh(), true);
}

void RecordingRenderer::_EndFrame() { _inFrame = false; }

void RecordingRenderer::PrepareTexture(Texture2D& texture) { texture.ReleasePixels(); }

}  // namespace engine
