// The software renderer's pixels: quad coverage along the diagonal two triangles share, and many
// made-up draws held to the reference drawing (rotations, gradients, wrap modes, scissors, blend
// modes, render targets).
#include "engine/headless/SoftwareRenderer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "ReferenceRaster.h"
#include "engine/headless/RecordingRenderer.h"
#include "engine/render/Image.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "tests/TestFolders.h"

namespace {

using namespace engine;

constexpr int SIDE = 64;

const uint8_t* PixelAt(const SoftwareRenderer& r, int x, int yUp) {
    return &r.GetFramePixels()[(size_t(r.GetFrameHeight() - 1 - yUp) * size_t(r.GetFrameWidth()) + size_t(x)) * 4];
}

Quad Rotated(Vec2 centre, float half, float degrees, Color4B color) {
    float a = degrees * 3.14159265f / 180.f;
    AffineTransform t;
    t.a = std::cos(a);
    t.b = std::sin(a);
    t.c = -std::sin(a);
    t.d = std::cos(a);
    t.tx = centre.x;
    t.ty = centre.y;
    return MakeQuad(t, Rect(-half, -half, 2 * half, 2 * half), color);
}

// Half-transparent black over white: a pixel blended twice comes out darker, one left out stays
// white. Every covered pixel must read the single blend's value, and a square whose edges pass
// between pixel centres must cover exactly its area. (The first drawing blended the diagonal's
// pixels twice whenever it ran through their centres.)
TEST(SoftwareRendererTest, AQuadsSharedDiagonalIsBlendedOnce) {
    struct Case {
        const char* name;
        Quad quad;
        int expectCovered;  // -1: not counted
    };
    AffineTransform id;
    // Autoreleased: the pool frees it, a Release here would free it under the pool.
    Texture2D* texture = Texture2D::CreateSolid(8, 8, Color4B(255, 255, 255, 255));
    const Case cases[] = {
        {"square on pixel corners", MakeQuad(id, Rect(10, 12, 40, 40), Color4B(0, 0, 0, 128)), 40 * 40},
        {"odd square", MakeQuad(id, Rect(3, 5, 37, 37), Color4B(0, 0, 0, 128)), 37 * 37},
        // Edges through pixel centres: those pixels go as the weights round, so only the
        // diagonal is checked.
        {"square on pixel centres", MakeQuad(id, Rect(9.5f, 9.5f, 30, 30), Color4B(0, 0, 0, 128)), -1},
        {"rotated square", Rotated(Vec2(32, 32), 20, 45, Color4B(0, 0, 0, 128)), -1},
        {"rotated a little", Rotated(Vec2(32, 32), 22, 10, Color4B(0, 0, 0, 128)), -1},
    };
    for (bool textured : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (textured ? ", textured" : ""));
            SoftwareRenderer r;
            r.BeginFrame(Color4F(1, 1, 1, 1), Size(SIDE, SIDE), id);
            r.DrawQuad(textured ? texture : nullptr, c.quad);
            r.EndFrame();
            int covered = 0, darker = 0;
            for (int y = 0; y < SIDE; ++y)
                for (int x = 0; x < SIDE; ++x) {
                    const uint8_t* p = PixelAt(r, x, y);
                    if (p[0] == 255) continue;
                    ++covered;
                    if (p[0] != 127) ++darker;
                }
            EXPECT_EQ(darker, 0);
            if (c.expectCovered >= 0) {
                EXPECT_EQ(covered, c.expectCovered);
            }
            EXPECT_GT(covered, 0);
        }
    }

    // The reference drawing does blend that diagonal twice: the check above can tell.
    reference_raster::Surface old;
    old.width = old.height = SIDE;
    reference_raster::Clear(old, Color4F(1, 1, 1, 1));
    const Quad& q = cases[0].quad;
    reference_raster::Triangle(old, nullptr, q.bl, q.br, q.tl, EBlendMode::ALPHA);
    reference_raster::Triangle(old, nullptr, q.br, q.tr, q.tl, EBlendMode::ALPHA);
    int twice = 0;
    for (size_t i = 0; i < old.pixels.size(); i += 4) twice += old.pixels[i] < 127;
    EXPECT_EQ(twice, 40);
    AutoreleasePool::Get().Drain();  // the texture, whether or not a later test drains the pool
}

// The recorder keeps no texels: a picture from a file lets go of its pixels when loaded, and a
// software renderer drawing it afterwards reads the file again. A generated texture keeps its own.
TEST(SoftwareRendererTest, APictureARecorderLetGoOfIsReadAgainToBeDrawn) {
    ScopedTempFolder folder("swpixels");
    ASSERT_TRUE(folder.Made());
    const std::vector<uint8_t> red = {255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255};
    Image image;
    ASSERT_TRUE(image.InitWithRawData(red.data(), 2, 2) && image.SaveToFile(folder.Path() + "red.png"));
    Texture2D* fromFile = TextureCache::Get().AddImage(folder.Path() + "red.png");
    ASSERT_NE(fromFile, nullptr);
    Texture2D* generated = Texture2D::CreateSolid(2, 2, Color4B(0, 0, 255, 255));
    RecordingRenderer recorder;
    recorder.PrepareTexture(*fromFile);
    recorder.PrepareTexture(*generated);
    EXPECT_FALSE(fromFile->HasPixels());
    EXPECT_TRUE(generated->HasPixels());

    SoftwareRenderer r;
    AffineTransform id;
    r.BeginFrame(Color4F(1, 1, 1, 1), Size(SIDE, SIDE), id);
    r.DrawQuad(fromFile, MakeQuad(id, Rect(0, 0, 32, 32), Color4B(255, 255, 255, 255)));
    r.DrawQuad(generated, MakeQuad(id, Rect(32, 0, 32, 32), Color4B(255, 255, 255, 255)));
    r.EndFrame();
    const uint8_t* left = PixelAt(r, 10, 10);
    const uint8_t* right = PixelAt(r, 50, 10);
    EXPECT_EQ(std::vector<int>(left, left + 3), (std::vector<int>{255, 0, 0}));
    EXPECT_EQ(std::vector<int>(right, right + 3), (std::vector<int>{0, 0, 255}));
    TextureCache::Get().RemoveAllTextures();
    AutoreleasePool::Get().Drain();
}

// Random draws of every kind against the reference drawing.
TEST(SoftwareRendererTest, RandomDrawsMatchTheReferenceWithinOnePerChannel) {
    std::mt19937 rng(20261231);
    auto uniform = [&](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); };
    auto byte = [&]() { return uint8_t(std::uniform_int_distribution<int>(0, 255)(rng)); };
    // A texture of smooth gradients with a transparent border, as sprite art is; a texel picked
    // one off then reads almost the same colour.
    std::vector<uint8_t> pixels(size_t(32) * 32 * 4);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            uint8_t* p = &pixels[size_t(y * 32 + x) * 4];
            bool border = x < 2 || y < 2 || x > 29 || y > 29;
            p[0] = uint8_t(x * 8);
            p[1] = uint8_t(y * 8);
            p[2] = uint8_t(128);
            p[3] = border ? 0 : uint8_t(255 - x);
        }
    Texture2D* texture = new Texture2D(pixels, 32, 32, false);
    Texture2D* target = Texture2D::CreateSolid(96, 80, Color4B(0, 0, 0, 0));  // autoreleased
    reference_raster::ComparingRenderer r;
    for (int frame = 0; frame < 40; ++frame) {
        AffineTransform designToPixel;
        designToPixel.a = designToPixel.d = uniform(0.3f, 1.5f);
        r.BeginFrame(Color4F(uniform(0, 1), uniform(0, 1), uniform(0, 1), 1), Size(160, 120), designToPixel);
        bool toTarget = frame % 4 == 3;
        if (toTarget) r.BeginRenderTarget(*target, Color4F(0, 0, 0, 0), AffineTransform());
        if (frame % 3 == 1) r.PushScissor(Rect(uniform(0, 60), uniform(0, 40), uniform(20, 120), uniform(20, 90)));
        texture->SetTexParameters({ETexFilter::NEAREST, ETexFilter::NEAREST,
                                   frame % 2 ? ETexWrap::REPEAT : ETexWrap::CLAMP_TO_EDGE, ETexWrap::REPEAT});
        for (int i = 0; i < 30; ++i) {
            AffineTransform t;
            float a = i % 3 == 0 ? 0.f : uniform(0, 6.3f);
            float sx = uniform(0.5f, 3.f), sy = uniform(0.5f, 3.f);
            t.a = std::cos(a) * sx;
            t.b = std::sin(a) * sx;
            t.c = -std::sin(a) * sy;
            t.d = std::cos(a) * sy;
            t.tx = std::round(uniform(0, 150));
            t.ty = std::round(uniform(0, 110));
            Color4B color(byte(), byte(), byte(), i % 5 == 0 ? 255 : byte());
            if (i % 8 == 3) color = Color4B(255, 255, 255, 255);  // as most sprites are drawn
            float uvMax = i % 4 == 0 ? 2.5f : 1.f;
            Quad q = MakeQuad(t, Rect(0, 0, std::round(uniform(4, 40)), std::round(uniform(4, 40))), color,
                              Rect(0, 0, uvMax, uvMax));
            if (i % 6 == 1) {
                q.tr.color = Color4B(byte(), byte(), byte(), byte());
                q.tl.color = Color4B(byte(), byte(), byte(), byte());
            }
            EBlendMode mode = i % 7 == 0 ? EBlendMode::ADDITIVE : i % 11 == 0 ? EBlendMode::OPAQUE : EBlendMode::ALPHA;
            r.DrawQuad(i % 2 ? texture : nullptr, q, mode);
        }
        if (frame % 3 == 1) r.PopScissor();
        if (toTarget) {
            r.EndRenderTarget();
            r.DrawQuad(target, Rotated(Vec2(80, 60), 40, uniform(0, 90), Color4B(255, 255, 255, 200)));
        }
        r.EndFrame();
    }
    EXPECT_LE(r.frames.maxChannel, 1) << r.frames.pixelsOverOne << " of " << r.frames.total
                                      << " pixels more than 1 apart, the first at " << r.frames.firstX << ","
                                      << r.frames.firstY;
    EXPECT_LE(r.targets.maxChannel, 1) << r.targets.pixelsOverOne << " of " << r.targets.total;
    std::printf("random draws: %zu of %zu frame pixels differ (largest %d), %zu of %zu target pixels (largest %d)\n",
                r.frames.pixels, r.frames.total, r.frames.maxChannel, r.targets.pixels, r.targets.total,
                r.targets.maxChannel);
    texture->Release();
    AutoreleasePool::Get().Drain();  // the target, whether or not a later test drains the pool
}

}  // namespace
