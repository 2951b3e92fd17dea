#include "engine/headless/SoftwareRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/render/Texture2D.h"

namespace engine {
namespace {

// Side cap so a forged size cannot make a huge surface.
constexpr int MAX_SIDE = 8192;

uint8_t ToByte(float v) { return uint8_t(std::clamp(v, 0.f, 1.f) * 255.f + 0.5f); }

// Byte / 255, looked up (exactly the quotient: a multiply by 1/255 rounds differently for half of
// the bytes): the blend reads up to eight of them per pixel. Built by the compiler.
struct UnitTable {
    float v[256];
};
constexpr UnitTable MakeUnitTable() {
    UnitTable t{};
    for (int i = 0; i < 256; ++i) t.v[i] = float(i) / 255.f;
    return t;
}
constexpr UnitTable UNIT = MakeUnitTable();

// One pixel (four bytes, 4-aligned in every pixel buffer) in one access.
inline void LoadPixel(uint8_t out[4], const uint8_t* at) {
    uint32_t word;
    std::memcpy(&word, __builtin_assume_aligned(at, 4), 4);
    std::memcpy(out, &word, 4);
}
inline void StorePixel(uint8_t* at, const uint8_t in[4]) {
    uint32_t word;
    std::memcpy(&word, in, 4);
    std::memcpy(__builtin_assume_aligned(at, 4), &word, 4);
}

inline uint8_t Store(float v) {
    v = v < 0.f ? 0.f : (v > 1.f ? 1.f : v);
    return uint8_t(v * 255.f + 0.5f);
}

// Texel index of a coordinate in texels; huge (or NaN) coordinates are pinned first so that the
// conversion to int stays defined.
inline int FloorIndex(float f) {
    if (!(f > -1e9f)) f = -1e9f;
    else if (f > 1e9f) f = 1e9f;
    int i = int(f);
    return float(i) > f ? i - 1 : i;
}

inline int WrapIndex(int i, int n, bool repeat) {
    if (unsigned(i) < unsigned(n)) return i;
    if (repeat) {
        i %= n;
        return i < 0 ? i + n : i;
    }
    return i < 0 ? 0 : n - 1;
}

// One attribute (a colour channel, a texture coordinate in texels) as a plane over pixel space:
// at + dx * (x - ox) + dy * (y - oy).
struct Plane {
    double at = 0, dx = 0, dy = 0;
};

}  // namespace

void SoftwareRenderer::_Clear(Surface& s, const Color4F& c) {
    const size_t row = size_t(s.width) * 4;
    s.pixels.resize(row * size_t(s.height));
    if (s.pixels.empty()) return;
    uint8_t px[4] = {ToByte(c.r * c.a), ToByte(c.g * c.a), ToByte(c.b * c.a), ToByte(c.a)};
    // The first row pixel by pixel, the others copied from it: a few large copies where a copy
    // per pixel was each a call of its own (and each a range check under the thread sanitizer).
    uint8_t* first = s.pixels.data();
    for (size_t i = 0; i < row; i += 4) StorePixel(first + i, px);
    for (size_t y = 1; y < size_t(s.height); ++y) std::memcpy(first + y * row, first, row);
}

void SoftwareRenderer::_BeginFrame(const Color4F& clear, const Size& framePixels, const AffineTransform& designToPixel) {
    _frame.width = std::clamp(int(framePixels.width), 0, MAX_SIDE);
    _frame.height = std::clamp(int(framePixels.height), 0, MAX_SIDE);
    _frame.toPixels = designToPixel;
    _frame.scissored = false;
    _Clear(_frame, clear);
}

void SoftwareRenderer::_SetScissor(bool enabled, const Rect& worldRect) {
    Surface& s = _Current();
    s.scissored = enabled;
    s.scissor = worldRect;
}

void SoftwareRenderer::_BeginRenderTarget(Texture2D& target, const Color4F& clear, const AffineTransform& designToTarget) {
    Surface s;
    s.width = std::clamp(target.GetPixelsWide(), 0, MAX_SIDE);
    s.height = std::clamp(target.GetPixelsHigh(), 0, MAX_SIDE);
    s.toPixels = designToTarget;
    _Clear(s, clear);
    _targets.push_back(std::move(s));
}

void SoftwareRenderer::_EndRenderTarget(Texture2D& target) {
    if (_targets.empty()) return;
    Surface s = std::move(_targets.back());
    _targets.pop_back();
    target.SetPixels(std::move(s.pixels), s.width, s.height, true);
}

// What a triangle or quad paints: its attribute planes, set up once, read per row.
struct SoftwareRenderer::Paint {
    EBlendMode mode = EBlendMode::ALPHA;
    double ox = 0, oy = 0;
    bool textured = false;
    const uint8_t* texels = nullptr;  // null when a textured draw's pixels are gone: every texel reads 0
    int texW = 0, texH = 0;
    bool repeatS = false, repeatT = false;
    Plane u, v;
    // The triangles as given (one, or a quad's two), for texel ties: where a pixel centre falls on
    // a texel edge (a sprite drawn at half or double size puts whole rows there), the texel is
    // picked from barycentric weights computed as they always were, so the picture does not
    // change with the way the plane is evaluated.
    int triangles = 1;
    Vec2 tri[2][3];
    const Vertex* triVertex[2][3] = {};
    float triArea[2] = {0, 0};
    bool flat = false;    // one vertex colour: its premultiplied value is `flatSrc`
    float flatSrc[4] = {0, 0, 0, 0};
    Plane color[4];       // straight, 0..255

    // From three vertices in pixel space; false when the corners give no plane.
    bool Setup(Texture2D* tex, const Vec2 p[3], const Vertex* vtx[3], EBlendMode blend) {
        mode = blend;
        ox = p[0].x;
        oy = p[0].y;
        double d1x = double(p[1].x) - ox, d1y = double(p[1].y) - oy;
        double d2x = double(p[2].x) - ox, d2y = double(p[2].y) - oy;
        double area = d1x * d2y - d1y * d2x;
        if (area == 0 || !std::isfinite(area)) return false;
        double inv = 1.0 / area;
        auto plane = [&](double a0, double a1, double a2) {
            Plane pl;
            pl.at = a0;
            pl.dx = ((a1 - a0) * d2y - (a2 - a0) * d1y) * inv;
            pl.dy = ((a2 - a0) * d1x - (a1 - a0) * d2x) * inv;
            return pl;
        };
        textured = tex && !tex->IsEmpty();
        if (textured) {
            texW = tex->GetPixelsWide();
            texH = tex->GetPixelsHigh();
            texels = tex->HasPixels() ? tex->GetPixels().data() : nullptr;
            repeatS = tex->GetTexParameters().wrapS == ETexWrap::REPEAT;
            repeatT = tex->GetTexParameters().wrapT == ETexWrap::REPEAT;
            u = plane(double(vtx[0]->texCoord.x) * texW, double(vtx[1]->texCoord.x) * texW,
                      double(vtx[2]->texCoord.x) * texW);
            v = plane(double(vtx[0]->texCoord.y) * texH, double(vtx[1]->texCoord.y) * texH,
                      double(vtx[2]->texCoord.y) * texH);
        }
        const Color4B& c0 = vtx[0]->color;
        flat = c0 == vtx[1]->color && c0 == vtx[2]->color;
        if (flat) {
            float alpha = UNIT.v[c0.a];
            flatSrc[0] = UNIT.v[c0.r] * alpha;
            flatSrc[1] = UNIT.v[c0.g] * alpha;
            flatSrc[2] = UNIT.v[c0.b] * alpha;
            flatSrc[3] = alpha;
        } else {
            const Color4B* c[3] = {&vtx[0]->color, &vtx[1]->color, &vtx[2]->color};
            color[0] = plane(c[0]->r, c[1]->r, c[2]->r);
            color[1] = plane(c[0]->g, c[1]->g, c[2]->g);
            color[2] = plane(c[0]->b, c[1]->b, c[2]->b);
            color[3] = plane(c[0]->a, c[1]->a, c[2]->a);
        }
        return true;
    }
    void SetTriangle(int i, const Vec2 p[3], const Vertex* vtx[3]) {
        for (int k = 0; k < 3; ++k) {
            tri[i][k] = p[k];
            triVertex[i][k] = vtx[k];
        }
        triArea[i] = (p[1] - p[0]).Cross(p[2] - p[0]);
    }
    // Barycentric weights of pixel (x, y) in triangle i; false when its centre is outside.
    bool Weights(int i, int x, int y, float w[3]) const {
        const Vec2* p = tri[i];
        Vec2 q(float(x) + 0.5f, float(y) + 0.5f);
        w[0] = (p[1] - q).Cross(p[2] - q) / triArea[i];
        w[1] = (p[2] - q).Cross(p[0] - q) / triArea[i];
        w[2] = 1.f - w[0] - w[1];
        return w[0] >= 0 && w[1] >= 0 && w[2] >= 0;
    }
    // Whether pixel (x, y) is inside the triangle or the quad, by the weights.
    bool Covers(int x, int y) const {
        float w[3];
        return Weights(0, x, y, w) || (triangles == 2 && Weights(1, x, y, w));
    }
    // The texel of pixel (x, y) from its barycentric weights.
    void TieTexel(int x, int y, int& tx, int& ty) const {
        float w[3];
        int i = triangles == 2 && !Weights(0, x, y, w) ? 1 : 0;
        Weights(i, x, y, w);
        Vec2 uv;
        for (int k = 0; k < 3; ++k) uv += triVertex[i][k]->texCoord * w[k];
        tx = WrapIndex(FloorIndex(uv.x * float(texW)), texW, repeatS);
        ty = WrapIndex(FloorIndex(uv.y * float(texH)), texH, repeatT);
    }
    // Nothing to add: a fully transparent colour over or added to the surface leaves it as it is.
    bool PaintsNothing() const {
        return flat && mode != EBlendMode::OPAQUE && flatSrc[0] == 0 && flatSrc[1] == 0 && flatSrc[2] == 0 &&
               flatSrc[3] == 0;
    }
};

namespace {

// Within this of a texel edge (in texels) the plane and the weights may round to different sides.
constexpr float TIE = 2e-3f;

inline bool NearEdge(float f, int i) {
    float fraction = f - float(i);
    return fraction < TIE || fraction > 1.f - TIE;
}

template <bool FLAT, bool TEXTURED>
void PaintSpan(uint8_t* d, const SoftwareRenderer::Paint& p, int xa, int y, int n) {
    double xc = double(xa) + 0.5, yc = double(y) + 0.5;
    double rx = xc - p.ox, ry = yc - p.oy;
    float u0 = 0, du = 0, v0 = 0, dv = 0;
    if (TEXTURED) {
        u0 = float(p.u.at + p.u.dx * rx + p.u.dy * ry);
        du = float(p.u.dx);
        v0 = float(p.v.at + p.v.dx * rx + p.v.dy * ry);
        dv = float(p.v.dx);
    }
    float c0[4] = {0, 0, 0, 0}, dc[4] = {0, 0, 0, 0};
    if (!FLAT) {
        for (int k = 0; k < 4; ++k) {
            c0[k] = float(p.color[k].at + p.color[k].dx * rx + p.color[k].dy * ry);
            dc[k] = float(p.color[k].dx);
        }
    }
    const float inv255 = 1.f / 255.f;
    // Held in locals: the pixel stores may alias anything, so fields read through `p` would be
    // read again for every pixel.
    const EBlendMode mode = p.mode;
    const uint8_t* const texels = p.texels;
    const int texW = p.texW, texH = p.texH;
    const bool repeatS = p.repeatS, repeatT = p.repeatT;
    const float flat0 = p.flatSrc[0], flat1 = p.flatSrc[1], flat2 = p.flatSrc[2], flat3 = p.flatSrc[3];
    // A sprite's rows keep one texel row (its columns one texel column when its frame is turned
    // in the sheet): that index is found once per span.
    const bool uFixed = TEXTURED && du == 0.f && !NearEdge(u0, FloorIndex(u0));
    const bool vFixed = TEXTURED && dv == 0.f && !NearEdge(v0, FloorIndex(v0));
    const int fixedTx = uFixed ? WrapIndex(FloorIndex(u0), texW, repeatS) : 0;
    const int fixedTy = vFixed ? WrapIndex(FloorIndex(v0), texH, repeatT) : 0;
    // One colour and nothing under it to blend: the same bytes for every pixel of the span.
    if (FLAT && !TEXTURED && (mode == EBlendMode::OPAQUE || (mode == EBlendMode::ALPHA && flat3 == 1.f))) {
        const uint8_t out[4] = {Store(flat0), Store(flat1), Store(flat2), Store(flat3)};
        for (int i = 0; i < n; ++i, d += 4) StorePixel(d, out);
        return;
    }
    // Under a white vertex colour an opaque texel over ALPHA is written as it is (a byte through
    // /255 and back is the byte).
    const bool white = FLAT && TEXTURED && mode == EBlendMode::ALPHA && flat0 == 1.f && flat1 == 1.f &&
                       flat2 == 1.f && flat3 == 1.f;
    for (int i = 0; i < n; ++i, d += 4) {
        float src[4];
        if (FLAT) {
            src[0] = flat0;
            src[1] = flat1;
            src[2] = flat2;
            src[3] = flat3;
        } else {
            float fi = float(i);
            float alpha = std::clamp(c0[3] + dc[3] * fi, 0.f, 255.f) * inv255;
            src[0] = std::clamp(c0[0] + dc[0] * fi, 0.f, 255.f) * inv255 * alpha;
            src[1] = std::clamp(c0[1] + dc[1] * fi, 0.f, 255.f) * inv255 * alpha;
            src[2] = std::clamp(c0[2] + dc[2] * fi, 0.f, 255.f) * inv255 * alpha;
            src[3] = alpha;
        }
        if (TEXTURED) {
            // Whole pixels are moved at once: one access where four bytes took four.
            uint8_t t[4] = {0, 0, 0, 0};
            if (texels) {
                float fi = float(i);
                int tx = fixedTx, ty = fixedTy;
                bool tie = false;
                if (!uFixed) {
                    float fu = u0 + du * fi;
                    tx = FloorIndex(fu);
                    tie = NearEdge(fu, tx);
                }
                if (!vFixed) {
                    float fv = v0 + dv * fi;
                    ty = FloorIndex(fv);
                    tie = tie || NearEdge(fv, ty);
                }
                if (tie) {
                    p.TieTexel(xa + i, y, tx, ty);
                } else {
                    if (!uFixed) tx = WrapIndex(tx, texW, repeatS);
                    if (!vFixed) ty = WrapIndex(ty, texH, repeatT);
                }
                LoadPixel(t, texels + (size_t(ty) * size_t(texW) + size_t(tx)) * 4);
            }
            if (mode != EBlendMode::OPAQUE && (t[0] | t[1] | t[2] | t[3]) == 0) continue;
            if (white && t[3] == 255) {
                StorePixel(d, t);
                continue;
            }
            src[0] *= UNIT.v[t[0]];
            src[1] *= UNIT.v[t[1]];
            src[2] *= UNIT.v[t[2]];
            src[3] *= UNIT.v[t[3]];
        }
        uint8_t out[4];
        if (mode == EBlendMode::OPAQUE || (mode == EBlendMode::ALPHA && src[3] == 1.f)) {
            // Over an opaque source the destination counts for nothing.
            for (int k = 0; k < 4; ++k) out[k] = Store(src[k]);
        } else {
            if (src[0] == 0 && src[1] == 0 && src[2] == 0 && src[3] == 0) continue;
            uint8_t dst[4];
            LoadPixel(dst, d);
            if (mode == EBlendMode::ADDITIVE) {
                for (int k = 0; k < 4; ++k) out[k] = Store(src[k] + UNIT.v[dst[k]]);
            } else {
                float keep = 1.f - src[3];
                for (int k = 0; k < 4; ++k) out[k] = Store(src[k] + UNIT.v[dst[k]] * keep);
            }
        }
        StorePixel(d, out);
    }
}

}  // namespace

void SoftwareRenderer::_Span(Surface& s, const Paint& p, int y, int xa, int xb) {
    uint8_t* d = &s.pixels[(size_t(s.height - 1 - y) * size_t(s.width) + size_t(xa)) * 4];
    int n = xb - xa + 1;
    if (p.flat) {
        if (p.textured) PaintSpan<true, true>(d, p, xa, y, n);
        else PaintSpan<true, false>(d, p, xa, y, n);
    } else {
        if (p.textured) PaintSpan<false, true>(d, p, xa, y, n);
        else PaintSpan<false, false>(d, p, xa, y, n);
    }
}

template <typename Test>
void SoftwareRenderer::_SpanByTest(Surface& s, const Paint& p, int y, int xa, int xb, Test covered) {
    for (int x = xa; x <= xb;) {
        if (!covered(x)) {
            ++x;
            continue;
        }
        int end = x;
        while (end < xb && covered(end + 1)) ++end;
        _Span(s, p, y, x, end);
        x = end + 1;
    }
}

SoftwareRenderer::Clip SoftwareRenderer::_ClipFor(const Surface& s) {
    Clip c{0, s.width - 1, 0, s.height - 1};
    if (!s.scissored) return c;
    // A pixel is inside the scissor when its centre is, edges included.
    Rect sc = s.toPixels.ApplyRect(s.scissor);
    auto first = [](float lo, int from) {
        if (!(lo > -1e9f)) return from;
        int x = std::max(from, int(std::floor(lo)) - 1);
        while (float(x) + 0.5f < lo) ++x;
        return x;
    };
    auto last = [](float hi, int to) {
        if (!(hi < 1e9f)) return to;
        int x = std::min(to, int(std::ceil(hi)) + 1);
        while (float(x) + 0.5f > hi) --x;
        return x;
    };
    c.x0 = first(sc.GetMinX(), c.x0);
    c.x1 = last(sc.GetMaxX(), c.x1);
    c.y0 = first(sc.GetMinY(), c.y0);
    c.y1 = last(sc.GetMaxY(), c.y1);
    return c;
}

void SoftwareRenderer::_DrawQuads(Texture2D* texture, const Quad* quads, size_t count, EBlendMode mode) {
    Surface& s = _Current();
    if (s.width == 0 || s.height == 0) return;
    Clip clip = _ClipFor(s);
    if (clip.x0 > clip.x1 || clip.y0 > clip.y1) return;
    // A picture another renderer let go of (it records quads only) is read from its file again.
    if (texture && !texture->HasPixels()) texture->ReloadPixels();
    for (size_t i = 0; i < count; ++i) {
        const Quad& q = quads[i];
        if (_AlignedQuad(s, clip, texture, q, mode)) continue;
        _Triangle(s, clip, texture, q.bl, q.br, q.tl, mode, false);
        // The diagonal is the first triangle's: a pixel centre right on it is not blended twice.
        _Triangle(s, clip, texture, q.br, q.tr, q.tl, mode, true);
    }
}

bool SoftwareRenderer::_AlignedQuad(Surface& s, const Clip& clip, Texture2D* tex, const Quad& q, EBlendMode mode) {
    Vec2 bl = s.toPixels.Apply(q.bl.position), br = s.toPixels.Apply(q.br.position);
    Vec2 tl = s.toPixels.Apply(q.tl.position), tr = s.toPixels.Apply(q.tr.position);
    if (!(bl.y == br.y && tl.y == tr.y && bl.x == tl.x && br.x == tr.x)) return false;
    // One plane for the whole quad only when the far corner continues the other three.
    auto continues = [](float a, float b, float c, float d) { return std::fabs(b + c - a - d) <= 1e-6f; };
    if (!continues(q.bl.texCoord.x, q.br.texCoord.x, q.tl.texCoord.x, q.tr.texCoord.x) ||
        !continues(q.bl.texCoord.y, q.br.texCoord.y, q.tl.texCoord.y, q.tr.texCoord.y))
        return false;
    const Color4B &a = q.bl.color, &b = q.br.color, &c = q.tl.color, &d = q.tr.color;
    if (b.r + c.r != a.r + d.r || b.g + c.g != a.g + d.g || b.b + c.b != a.b + d.b || b.a + c.a != a.a + d.a)
        return false;
    float minX = std::min(bl.x, br.x), maxX = std::max(bl.x, br.x);
    float minY = std::min(bl.y, tl.y), maxY = std::max(bl.y, tl.y);
    if (!(maxX - minX > 0.f) || !(maxY - minY > 0.f) || !std::isfinite(maxX - minX) || !std::isfinite(maxY - minY))
        return true;  // nothing covered (or no sane corners): nothing drawn, as with two flat triangles
    Vec2 p[3] = {bl, br, tl};
    const Vertex* v[3] = {&q.bl, &q.br, &q.tl};
    Paint paint;
    if (!paint.Setup(tex, p, v, mode)) return true;
    if (paint.PaintsNothing()) return true;
    Vec2 p2[3] = {br, tr, tl};
    const Vertex* v2[3] = {&q.br, &q.tr, &q.tl};
    paint.triangles = 2;
    paint.SetTriangle(0, p, v);
    paint.SetTriangle(1, p2, v2);
    // Centres inside or on the edges, as the triangles' own rule.
    int x0 = std::max(clip.x0, int(std::floor(minX)) - 1), x1 = std::min(clip.x1, int(std::ceil(maxX)) + 1);
    int y0 = std::max(clip.y0, int(std::floor(minY)) - 1), y1 = std::min(clip.y1, int(std::ceil(maxY)) + 1);
    while (x0 <= x1 && float(x0) + 0.5f < minX) ++x0;
    while (x1 >= x0 && float(x1) + 0.5f > maxX) --x1;
    while (y0 <= y1 && float(y0) + 0.5f < minY) ++y0;
    while (y1 >= y0 && float(y1) + 0.5f > maxY) --y1;
    if (x0 > x1) return true;
    // A pixel centre right on an edge is covered as the weights say (they round either way).
    auto onEdge = [](int i, float edge) { return std::fabs(float(i) + 0.5f - edge) < 1e-3f; };
    const bool left = onEdge(x0, minX), right = onEdge(x1, maxX);
    const bool bottom = onEdge(y0, minY), top = onEdge(y1, maxY);
    for (int y = y0; y <= y1; ++y) {
        if ((y == y0 && bottom) || (y == y1 && top)) {
            _SpanByTest(s, paint, y, x0, x1, [&](int x) { return paint.Covers(x, y); });
            continue;
        }
        int xa = x0 + (left && !paint.Covers(x0, y)), xb = x1 - (right && !paint.Covers(x1, y));
        if (xa <= xb) _Span(s, paint, y, xa, xb);
    }
    return true;
}

void SoftwareRenderer::_Triangle(Surface& s, const Clip& clip, Texture2D* tex, const Vertex& a, const Vertex& b,
                                 const Vertex& c, EBlendMode mode, bool secondOfQuad) {
    Vec2 p[3] = {s.toPixels.Apply(a.position), s.toPixels.Apply(b.position), s.toPixels.Apply(c.position)};
    const Vertex* v[3] = {&a, &b, &c};
    float area = (p[1] - p[0]).Cross(p[2] - p[0]);
    if (!(std::fabs(area) >= 1e-6f) || !std::isfinite(area)) return;
    float minX = std::min({p[0].x, p[1].x, p[2].x}), maxX = std::max({p[0].x, p[1].x, p[2].x});
    float minY = std::min({p[0].y, p[1].y, p[2].y}), maxY = std::max({p[0].y, p[1].y, p[2].y});
    if (!std::isfinite(maxX - minX) || !std::isfinite(maxY - minY)) return;
    int x0 = std::max(clip.x0, int(std::floor(std::max(minX, -1e9f)))), x1 = std::min(clip.x1, int(std::ceil(std::min(maxX, 1e9f))));
    int y0 = std::max(clip.y0, int(std::floor(std::max(minY, -1e9f)))), y1 = std::min(clip.y1, int(std::ceil(std::min(maxY, 1e9f))));
    if (x0 > x1 || y0 > y1) return;
    Paint paint;
    if (!paint.Setup(tex, p, v, mode) || paint.PaintsNothing()) return;
    paint.SetTriangle(0, p, v);

    // The exact coverage test, kept for the ends of each row: barycentric weights from the edge
    // cross products. The second triangle of a quad leaves the shared diagonal (its weight 1) to
    // the first.
    auto inside = [&](int x, int y) {
        Vec2 q(float(x) + 0.5f, float(y) + 0.5f);
        float w0 = (p[1] - q).Cross(p[2] - q) / area;
        float w1 = (p[2] - q).Cross(p[0] - q) / area;
        float w2 = 1.f - w0 - w1;
        return w0 >= 0 && (secondOfQuad ? w1 > 0 : w1 >= 0) && w2 >= 0;
    };
    const double sign = area > 0 ? 1.0 : -1.0;
    for (int y = y0; y <= y1; ++y) {
        // The row's span from the three edge functions, each linear in x: e(x) = ea * x + eb.
        double yc = double(y) + 0.5;
        double lo = -1e18, hi = 1e18;
        bool empty = false, alongEdge = false;
        for (int i = 0; i < 3 && !empty; ++i) {
            const Vec2& pj = p[(i + 1) % 3];
            const Vec2& pk = p[(i + 2) % 3];
            double ea = sign * (double(pj.y) - double(pk.y));
            double eb = sign * (double(pj.x) * (double(pk.y) - yc) - (double(pj.y) - yc) * double(pk.x));
            if (ea > 0) lo = std::max(lo, -eb / ea);
            else if (ea < 0) hi = std::min(hi, -eb / ea);
            else if (std::fabs(double(pk.y) - yc) < 1e-3) alongEdge = true;
            else if (eb < 0) empty = true;
        }
        if (empty) continue;
        if (alongEdge) {
            // A level edge through the row's centres: the weights decide pixel by pixel.
            _SpanByTest(s, paint, y, x0, x1, [&](int x) { return inside(x, y); });
            continue;
        }
        int xa = int(std::clamp(std::ceil(lo - 0.5), double(x0), double(x1) + 1));
        int xb = int(std::clamp(std::floor(hi - 0.5), double(x0) - 1, double(x1)));
        // The solved ends are within a pixel of the exact test; settle them with it.
        if (xa > xb) {
            int from = std::max(x0, xb - 1), to = std::min(x1, xa + 1);
            xa = from;
            while (xa <= to && !inside(xa, y)) ++xa;
            if (xa > to) continue;
            xb = xa;
            while (xb < to && inside(xb + 1, y)) ++xb;
        } else {
            if (inside(xa, y)) {
                while (xa > x0 && inside(xa - 1, y)) --xa;
            } else {
                while (xa <= xb && !inside(xa, y)) ++xa;
                if (xa > xb) continue;
            }
            if (inside(xb, y)) {
                while (xb < x1 && inside(xb + 1, y)) ++xb;
            } else {
                while (xb > xa && !inside(xb, y)) --xb;
            }
        }
        _Span(s, paint, y, xa, xb);
    }
}

}  // namespace engine
