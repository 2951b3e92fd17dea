/*
 * Clips a sprite's quad to a percentage of its content box and draws what remains. The setters
 * clamp their input and report a change. Draw asks GetQuad, which scales the result of
 * GetShownFraction to node space, cuts it to the rectangle the sprite really covers and
 * interpolates texture coordinates to match. The sprite's quad, colour and blend mode are read
 * again on each draw.
 */
#include "engine/scene/ProgressTimer.h"

#include <algorithm>

#include "engine/scene/Sprite.h"

namespace engine {

ProgressTimer::~ProgressTimer() = default;

ProgressTimer* ProgressTimer::Create(Sprite* sprite) {
    if (!sprite) return nullptr;
    ProgressTimer* p = engine::Create<ProgressTimer>();
    p->_sprite.Reset(sprite);
    p->SetAnchorPoint(Vec2::ANCHOR_MIDDLE);
    p->SetContentSize(sprite->GetContentSize());
    return p;
}

void ProgressTimer::SetMidpoint(const Vec2& m) {
    Vec2 midpoint(std::clamp(m.x, 0.f, 1.f), std::clamp(m.y, 0.f, 1.f));
    if (midpoint != _midpoint) _Changed();
    _midpoint = midpoint;
}

void ProgressTimer::SetBarChangeRate(const Vec2& r) {
    Vec2 rate(std::clamp(r.x, 0.f, 1.f), std::clamp(r.y, 0.f, 1.f));
    if (rate != _barChangeRate) _Changed();
    _barChangeRate = rate;
}

void ProgressTimer::SetPercentage(float percentage) {
    float p = std::clamp(percentage, 0.f, 100.f);
    // The clamped value is compared, so passing 150 while at 100 reports no change.
    if (p != _percentage) _Changed();
    _percentage = p;
}

Rect ProgressTimer::GetShownFraction() const {
    float a = _percentage / 100.f;
    // Along an axis with rate 1 the bar covers a of the length; with rate 0 all of it. It grows
    // away from the midpoint in both directions, pushed inside the box at the edges.
    auto span = [&](float mid, float rate, float& lo, float& hi) {
        // With 40 percent, rate 1 and midpoint 0.5, len is 0.4 and the span 0.3 to 0.7; with
        // midpoint 1 it is 0.6 to 1. As mid and len stay within 0..1, so does the span.
        float len = 1.f - rate + rate * a;
        lo = mid - len * mid;
        hi = lo + len;
    };
    float x0, x1, y0, y1;
    span(_midpoint.x, _barChangeRate.x, x0, x1);
    span(_midpoint.y, _barChangeRate.y, y0, y1);
    return Rect(x0, y0, x1 - x0, y1 - y0);
}

bool ProgressTimer::GetQuad(Quad& out) const {
    if (!_sprite) return false;
    Rect f = GetShownFraction();
    if (f.size.width <= 0 || f.size.height <= 0) return false;
    const Size cs = _sprite->GetContentSize();
    const Quad full = _sprite->GetQuad();
    // Node-space box of the sprite's drawn rectangle, and the part of it the fraction keeps.
    const Rect drawn(full.bl.position, Size(full.tr.position.x - full.bl.position.x, full.tr.position.y - full.bl.position.y));
    // Fractions count from the content box, trimmed margins included. If the image covers 10 to 90
    // of a width of 100, a left-to-right bar shows nothing at 5 percent and 10 to 50 at 50
    // percent.
    Rect shown(f.origin.x * cs.width, f.origin.y * cs.height, f.size.width * cs.width, f.size.height * cs.height);
    float x0 = std::max(shown.GetMinX(), drawn.GetMinX()), x1 = std::min(shown.GetMaxX(), drawn.GetMaxX());
    float y0 = std::max(shown.GetMinY(), drawn.GetMinY()), y1 = std::min(shown.GetMaxY(), drawn.GetMaxY());
    if (x1 <= x0 || y1 <= y0) return false;
    // Texture coordinates follow by bilinear interpolation over the full quad's corners.
    auto uv = [&](float x, float y) {
        float s = drawn.size.width > 0 ? (x - drawn.GetMinX()) / drawn.size.width : 0;
        float t = drawn.size.height > 0 ? (y - drawn.GetMinY()) / drawn.size.height : 0;
        // Mixing the sprite's own corners carries over its flips and any rotated storage.
        Vec2 bottom = full.bl.texCoord * (1 - s) + full.br.texCoord * s;
        Vec2 top = full.tl.texCoord * (1 - s) + full.tr.texCoord * s;
        return bottom * (1 - t) + top * t;
    };
    // Both opacities multiply: 128 and 128 give 64.
    Color4B c(_sprite->GetDisplayedColor(), uint8_t(unsigned(_sprite->GetDisplayedOpacity()) * GetDisplayedOpacity() / 255));
    out.bl = {{x0, y0}, c, uv(x0, y0)};
    out.br = {{x1, y0}, c, uv(x1, y0)};
    out.tl = {{x0, y1}, c, uv(x0, y1)};
    out.tr = {{x1, y1}, c, uv(x1, y1)};
    return true;
}

void ProgressTimer::Draw(Renderer& renderer, const AffineTransform& nodeToWorld) {
    Quad q;
    if (!GetQuad(q)) return;
    for (Vertex* v : {&q.bl, &q.br, &q.tl, &q.tr}) v->position = nodeToWorld.Apply(v->position);
    renderer.DrawQuad(_sprite->GetTexture(), q, _sprite->GetBlendFunc());
}

}  // namespace engine
