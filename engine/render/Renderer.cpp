/*
 * Keeps the bookkeeping of drawing: statistics, nested scissor rectangles and nested render
 * targets. The public calls update that state and pass the work to their underscore-named
 * counterparts. Drawing goes between BeginFrame and EndFrame, and each push or begin needs its
 * matching pop or end.
 */
#include "engine/render/Renderer.h"

#include <algorithm>

#include "engine/base/Log.h"

namespace engine {

Renderer::~Renderer() = default;

void Renderer::BeginFrame(const Color4F& clear, const Size& framePixels, const AffineTransform& designToPixel) {
    // `_frame` starts over with each frame while `_total` keeps adding up.
    _frame = RenderStats();
    _frame.frames = 1;
    ++_total.frames;
    _framePixels = framePixels;
    _designToPixel = designToPixel;
    _scissors.clear();
    _BeginFrame(clear, framePixels, designToPixel);
}

void Renderer::DrawQuads(Texture2D* texture, const Quad* quads, size_t count, EBlendMode mode) {
    // An empty batch is neither counted nor passed on; 50 quads in one call count as one draw
    // call.
    if (!quads || count == 0) return;
    ++_frame.drawCalls;
    ++_total.drawCalls;
    _frame.quads += count;
    _total.quads += count;
    _DrawQuads(texture, quads, count, mode);
}

void Renderer::PushScissor(const Rect& worldRect) {
    Rect r = worldRect;
    if (!_scissors.empty()) {
        const Rect& p = _scissors.back();
        float x0 = std::max(p.GetMinX(), r.GetMinX()), y0 = std::max(p.GetMinY(), r.GetMinY());
        float x1 = std::min(p.GetMaxX(), r.GetMaxX()), y1 = std::min(p.GetMaxY(), r.GetMaxY());
        // A nested scissor can only shrink the area: (80, 50, 60, 60) inside (0, 0, 100, 100)
        // leaves (80, 50, 20, 50). Rectangles that do not overlap give size 0, not a negative one.
        r = Rect(x0, y0, std::max(0.f, x1 - x0), std::max(0.f, y1 - y0));
    }
    _scissors.push_back(r);
    _SetScissor(true, r);
}

void Renderer::PopScissor() {
    if (_scissors.empty()) {
        LogWarning("engine", "scissor stack underflow");
        return;
    }
    _scissors.pop_back();
    if (_scissors.empty())
        _SetScissor(false, Rect::ZERO);
    else
        _SetScissor(true, _scissors.back());
}

// `out` may be null, and is left alone when no scissor is set.
bool Renderer::GetScissor(Rect* out) const {
    if (_scissors.empty()) return false;
    if (out) *out = _scissors.back();
    return true;
}

void Renderer::BeginRenderTarget(Texture2D& target, const Color4F& clear, const AffineTransform& designToTarget) {
    // Holds a reference until EndRenderTarget, so the target outlives its drawing.
    target.Retain();
    _targets.push_back(&target);
    _BeginRenderTarget(target, clear, designToTarget);
}

void Renderer::EndRenderTarget() {
    if (_targets.empty()) {
        LogWarning("engine", "render target stack underflow");
        return;
    }
    Texture2D* t = _targets.back();
    _targets.pop_back();
    _EndRenderTarget(*t);
    // Released last, because the call above still uses the texture.
    t->Release();
}

void Renderer::EndFrame() {
    // Scissors left on the stack are dropped, so they do not reach the next frame.
    if (!_scissors.empty()) {
        _scissors.clear();
        _SetScissor(false, Rect::ZERO);
    }
    _EndFrame();
}

// V runs against y: the bottom corners take the largest v, as texture rows start at the top.
Quad MakeQuad(const AffineTransform& t, const Rect& rect, Color4B color, const Rect& uv) {
    Quad q;
    q.bl = {t.Apply({rect.GetMinX(), rect.GetMinY()}), color, {uv.GetMinX(), uv.GetMaxY()}};
    q.br = {t.Apply({rect.GetMaxX(), rect.GetMinY()}), color, {uv.GetMaxX(), uv.GetMaxY()}};
    q.tl = {t.Apply({rect.GetMinX(), rect.GetMaxY()}), color, {uv.GetMinX(), uv.GetMinY()}};
    q.tr = {t.Apply({rect.GetMaxX(), rect.GetMaxY()}), color, {uv.GetMaxX(), uv.GetMinY()}};
    return q;
}

}  // namespace engine
