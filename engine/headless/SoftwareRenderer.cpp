#include "engine/headless/SoftwareRenderer.h"

#include <algorithm>
#include <cmath>

#include "engine/Texture2D.h"

namespace engine {
namespace {

// Side cap so a forged size cannot make a huge surface.
constexpr int MAX_SIDE = 8192;

int Wrap(int i, int n, ETexWrap mode) {
    if (mode == ETexWrap::REPEAT) {
        i %= n;
        return i < 0 ? i + n : i;
    }
    return std::clamp(i, 0, n - 1);
}

uint8_t ToByte(float v) { return uint8_t(std::clamp(v, 0.f, 1.f) * 255.f + 0.5f); }

}  // namespace

void SoftwareRenderer::_Clear(Surface& s, const Color4F& c) {
    s.pixels.assign(size_t(s.width) * size_t(s.height) * 4, 0);
    uint8_t px[4] = {ToByte(c.r * c.a), ToByte(c.g * c.a), ToByte(c.b * c.a), ToByte(c.a)};
    for (size_t i = 0; i < s.pixels.size(); i += 4) std::copy(px, px + 4, &s.pixels[i]);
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

void SoftwareRenderer::_DrawQuads(Texture2D* texture, const Quad* quads, size_t count, EBlendMode mode) {
    Surface& s = _Current();
    if (s.width == 0 || s.height == 0) return;
    for (size_t i = 0; i < count; ++i) {
        _Triangle(s, texture, quads[i].bl, quads[i].br, quads[i].tl, mode);
        _Triangle(s, texture, quads[i].br, quads[i].tr, quads[i].tl, mode);
    }
}

void SoftwareRenderer::_Triangle(Surface& s, Texture2D* tex, const Vertex& a, const Vertex& b, const Vertex& c,
                                 EBlendMode mode) {
    Vec2 p[3] = {s.toPixels.Apply(a.position), s.toPixels.Apply(b.position), s.toPixels.Apply(c.position)};
    const Vertex* v[3] = {&a, &b, &c};
    float area = (p[1] - p[0]).Cross(p[2] - p[0]);
    if (std::fabs(area) < 1e-6f) return;
    float minX = std::min({p[0].x, p[1].x, p[2].x}), maxX = std::max({p[0].x, p[1].x, p[2].x});
    float minY = std::min({p[0].y, p[1].y, p[2].y}), maxY = std::max({p[0].y, p[1].y, p[2].y});
    if (s.scissored) {
        Rect sc = s.toPixels.ApplyRect(s.scissor);
        minX = std::max(minX, sc.GetMinX());
        maxX = std::min(maxX, sc.GetMaxX());
        minY = std::max(minY, sc.GetMinY());
        maxY = std::min(maxY, sc.GetMaxY());
    }
    int x0 = std::max(0, int(std::floor(minX))), x1 = std::min(s.width - 1, int(std::ceil(maxX)));
    int y0 = std::max(0, int(std::floor(minY))), y1 = std::min(s.height - 1, int(std::ceil(maxY)));
    const bool textured = tex && !tex->IsEmpty();
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            // Pixel centres; y up in surface space, rows stored top first.
            Vec2 q(float(x) + 0.5f, float(y) + 0.5f);
            float w0 = (p[1] - q).Cross(p[2] - q) / area;
            float w1 = (p[2] - q).Cross(p[0] - q) / area;
            float w2 = 1.f - w0 - w1;
            if (w0 < 0 || w1 < 0 || w2 < 0) continue;
            if (s.scissored) {
                Rect sc = s.toPixels.ApplyRect(s.scissor);
                if (!sc.ContainsPoint(q)) continue;
            }
            float w[3] = {w0, w1, w2};
            float col[4] = {0, 0, 0, 0};
            Vec2 uv;
            for (int k = 0; k < 3; ++k) {
                col[0] += w[k] * v[k]->color.r;
                col[1] += w[k] * v[k]->color.g;
                col[2] += w[k] * v[k]->color.b;
                col[3] += w[k] * v[k]->color.a;
                uv += v[k]->texCoord * w[k];
            }
            float alpha = col[3] / 255.f;
            // Source: texel (premultiplied) times the straight vertex colour premultiplied.
            float src[4] = {col[0] / 255.f * alpha, col[1] / 255.f * alpha, col[2] / 255.f * alpha, alpha};
            if (textured) {
                const TexParams& tp = tex->GetTexParameters();
                int tx = Wrap(int(std::floor(uv.x * float(tex->GetPixelsWide()))), tex->GetPixelsWide(), tp.wrapS);
                int ty = Wrap(int(std::floor(uv.y * float(tex->GetPixelsHigh()))), tex->GetPixelsHigh(), tp.wrapT);
                Color4B t = tex->GetPixel(tx, ty);
                src[0] *= t.r / 255.f;
                src[1] *= t.g / 255.f;
                src[2] *= t.b / 255.f;
                src[3] *= t.a / 255.f;
            }
            uint8_t* d = &s.pixels[(size_t(s.height - 1 - y) * size_t(s.width) + size_t(x)) * 4];
            for (int k = 0; k < 4; ++k) {
                float dst = d[k] / 255.f;
                float out = mode == EBlendMode::OPAQUE     ? src[k]
                            : mode == EBlendMode::ADDITIVE ? src[k] + dst
                                                           : src[k] + dst * (1.f - src[3]);
                d[k] = ToByte(out);
            }
        }
}

}  // namespace engine
