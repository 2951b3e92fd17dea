#pragma once
// The software renderer as it first was, kept as the reference the faster one is held to: every
// pixel of each triangle's bounding box tested through barycentric weights, colours and texture
// coordinates interpolated per pixel, the texel read through Texture2D::GetPixel, the blend in
// floats. Slow, plain and easy to believe.
//
// ComparingRenderer draws everything twice, with the software renderer and with the reference,
// and compares the two images at the end of every render target and every frame. A render
// target's texture then holds the software renderer's pixels, so later draws from it read the
// same texels in both and the comparison measures each drawing, not a copy of a copy.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"
#include "engine/headless/SoftwareRenderer.h"

namespace reference_raster {

using namespace engine;

struct Surface {
    int width = 0, height = 0;
    std::vector<uint8_t> pixels;
    AffineTransform toPixels;
    bool scissored = false;
    Rect scissor;  // world space
};

inline int Wrap(int i, int n, ETexWrap mode) {
    if (mode == ETexWrap::REPEAT) {
        i %= n;
        return i < 0 ? i + n : i;
    }
    return std::clamp(i, 0, n - 1);
}

inline uint8_t ToByte(float v) { return uint8_t(std::clamp(v, 0.f, 1.f) * 255.f + 0.5f); }

inline void Clear(Surface& s, const Color4F& c) {
    s.pixels.assign(size_t(s.width) * size_t(s.height) * 4, 0);
    uint8_t px[4] = {ToByte(c.r * c.a), ToByte(c.g * c.a), ToByte(c.b * c.a), ToByte(c.a)};
    for (size_t i = 0; i < s.pixels.size(); i += 4) std::copy(px, px + 4, &s.pixels[i]);
}

inline void Triangle(Surface& s, Texture2D* tex, const Vertex& a, const Vertex& b, const Vertex& c, EBlendMode mode) {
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

// How far two images of the same size are apart.
struct Difference {
    int images = 0;            // images compared
    int maxChannel = 0;        // the largest difference of one channel
    size_t pixels = 0;         // pixels that differ at all
    size_t pixelsOverOne = 0;  // pixels with a channel more than 1 apart
    size_t total = 0;          // pixels compared
    int firstX = -1, firstY = -1;  // the first pixel more than 1 apart (rows top first)

    void Add(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, int width) {
        ++images;
        if (a.size() != b.size()) {
            maxChannel = 255;
            return;
        }
        total += a.size() / 4;
        for (size_t i = 0; i < a.size(); i += 4) {
            int worst = 0;
            for (int k = 0; k < 4; ++k) worst = std::max(worst, std::abs(int(a[i + k]) - int(b[i + k])));
            if (worst == 0) continue;
            ++pixels;
            if (worst > 1) {
                if (pixelsOverOne++ == 0 && width > 0) {
                    firstX = int((i / 4) % size_t(width));
                    firstY = int((i / 4) / size_t(width));
                }
            }
            maxChannel = std::max(maxChannel, worst);
        }
    }
};

// One draw call as the renderer was given it.
struct Draw {
    Texture2D* texture = nullptr;
    std::vector<Quad> quads;
    EBlendMode mode = EBlendMode::ALPHA;
};

// The software renderer with the reference drawing beside it.
class ComparingRenderer : public SoftwareRenderer {
public:
    Difference frames, targets;
    // Off: frames are drawn by the software renderer alone (the reference is slow).
    bool comparing = true;
    // When set, the draw calls of the frames drawn go there.
    std::vector<Draw>* recordInto = nullptr;

protected:
    void _BeginFrame(const Color4F& clear, const Size& framePixels, const AffineTransform& designToPixel) override {
        SoftwareRenderer::_BeginFrame(clear, framePixels, designToPixel);
        if (!comparing) return;
        _refFrame.width = GetFrameWidth();
        _refFrame.height = GetFrameHeight();
        _refFrame.toPixels = designToPixel;
        _refFrame.scissored = false;
        Clear(_refFrame, clear);
    }
    void _DrawQuads(Texture2D* texture, const Quad* quads, size_t count, EBlendMode mode) override {
        SoftwareRenderer::_DrawQuads(texture, quads, count, mode);
        if (recordInto) recordInto->push_back(Draw{texture, std::vector<Quad>(quads, quads + count), mode});
        if (!comparing) return;
        reference_raster::Surface& s = _Ref();
        if (s.width == 0 || s.height == 0) return;
        for (size_t i = 0; i < count; ++i) {
            Triangle(s, texture, quads[i].bl, quads[i].br, quads[i].tl, mode);
            Triangle(s, texture, quads[i].br, quads[i].tr, quads[i].tl, mode);
        }
    }
    void _SetScissor(bool enabled, const Rect& worldRect) override {
        SoftwareRenderer::_SetScissor(enabled, worldRect);
        if (!comparing) return;
        _Ref().scissored = enabled;
        _Ref().scissor = worldRect;
    }
    void _BeginRenderTarget(Texture2D& target, const Color4F& clear, const AffineTransform& designToTarget) override {
        SoftwareRenderer::_BeginRenderTarget(target, clear, designToTarget);
        if (!comparing) return;
        reference_raster::Surface s;
        s.width = std::clamp(target.GetPixelsWide(), 0, 8192);
        s.height = std::clamp(target.GetPixelsHigh(), 0, 8192);
        s.toPixels = designToTarget;
        Clear(s, clear);
        _refTargets.push_back(std::move(s));
    }
    void _EndRenderTarget(Texture2D& target) override {
        SoftwareRenderer::_EndRenderTarget(target);
        if (!comparing) return;
        if (_refTargets.empty()) return;
        targets.Add(target.GetPixels(), _refTargets.back().pixels, _refTargets.back().width);
        _refTargets.pop_back();
    }
    void _EndFrame() override {
        SoftwareRenderer::_EndFrame();
        if (!comparing) return;
        frames.Add(GetFramePixels(), _refFrame.pixels, _refFrame.width);
    }

private:
    reference_raster::Surface& _Ref() { return _refTargets.empty() ? _refFrame : _refTargets.back(); }
    reference_raster::Surface _refFrame;
    std::vector<reference_raster::Surface> _refTargets;
};

}  // namespace reference_raster
