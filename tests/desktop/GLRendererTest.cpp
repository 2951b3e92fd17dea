/*
 * Draws quads through the GL renderer into a hidden 64 x 64 window and reads the pixels back to
 * check tinting, blending, wrapping, filtering, clipping, render targets, batching and texture
 * uploads. A test draws between Begin and End; End finishes the frame and copies the window into
 * `pixels`, where At looks up a point and Near compares it with the wanted colour. At therefore
 * shows the last finished frame, and the renderer's counters are read after End as well. Textures
 * live in the window's GL context, so they have to be let go while it is still open.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

#include "engine/platform/FreshStart.h"
#include "engine/render/Image.h"
#include "engine/base/Ref.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "engine/desktop/internal/GL.h"
#include "engine/desktop/internal/GLRenderer.h"
#include "engine/desktop/internal/SDLWindow.h"
#include "tests/desktop/DesktopTestUtil.h"
#include "tests/TestFolders.h"
#include "tests/support/LogCapture.h"

namespace {

using namespace engine;

// The halves, quarters and 16-pixel tiles used below all fall on whole pixels at this size, so
// edges are sharp and sample points can be worked out by hand.
constexpr int W = 64, H = 64;

// Draws straight into a small hidden window with design space = pixels (origin bottom-left).
class GLRendererTest : public ::testing::Test {
protected:
    void SetUp() override {
        WindowOptions o;
        o.width = W;
        o.height = H;
        o.hidden = true;
        o.resizable = false;
        o.fitToDisplay = false;
        // Init needs the GL context that Open creates, so it is not tried when opening fails.
        opened = window.Open(o) && renderer.Init();
    }
    // While the window's context is alive, so the textures' names go with them.
    void TearDown() override { FreshStart(); }
    // With the identity transform and a design size equal to the window's, one design unit is one
    // pixel. The default clear is opaque black, which the tests read as "nothing drawn here".
    void Begin(Color4F clear = Color4F(0, 0, 0, 1)) { renderer.BeginFrame(clear, Size(W, H), AffineTransform{}); }
    // The ASSERTs leave this helper, not the test that called it, so after a size mismatch the
    // test still runs on and At may read the wrong place.
    void End() {
        renderer.EndFrame();
        int w = 0, h = 0;
        window.ReadPixels(pixels, w, h);
        ASSERT_EQ(w, W);
        ASSERT_EQ(h, H);
    }
    // Pixel at design point (x, y), y up from the bottom.
    Color4B At(int x, int y) const {
        // ReadPixels delivers the top row first, so y is flipped: At(10, 10) reads row 64 - 1 - 10
        // = 53, at byte (53 * 64 + 10) * 4 = 13608. There is no range check; x and y must be 0 to
        // 63.
        const uint8_t* p = &pixels[(size_t(H - 1 - y) * W + size_t(x)) * 4];
        return Color4B(p[0], p[1], p[2], p[3]);
    }
    // Compares red, green and blue and ignores alpha. The default tolerance of 2 allows for
    // rounding when the GPU blends.
    static ::testing::AssertionResult Near(Color4B got, Color4B want, int tolerance = 2) {
        auto d = [](int a, int b) { return a > b ? a - b : b - a; };
        if (d(got.r, want.r) <= tolerance && d(got.g, want.g) <= tolerance && d(got.b, want.b) <= tolerance)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "got (" << int(got.r) << "," << int(got.g) << "," << int(got.b)
                                             << ") want (" << int(want.r) << "," << int(want.g) << ","
                                             << int(want.b) << ")";
    }
    // Two-colour texture: left half red, right half blue, `w` x 1 texels.
    static Texture2D* Stripes(int w) {
        // The vector starts zeroed, so green needs no writing. With w = 6, texels 0 to 2 are red
        // and 3 to 5 blue; an odd width would give blue the extra texel.
        std::vector<uint8_t> px(size_t(w) * 4);
        for (int x = 0; x < w; ++x) {
            bool left = x < w / 2;
            px[size_t(x) * 4 + 0] = left ? 255 : 0;
            px[size_t(x) * 4 + 2] = left ? 0 : 255;
            px[size_t(x) * 4 + 3] = 255;
        }
        // The caller holds the reference that comes with `new` and must Release it.
        return new Texture2D(std::move(px), w, 1);
    }

    // Declared before the renderer, so it is destroyed after it and the context is still there
    // when the renderer goes.
    SDLWindow window;
    GLRenderer renderer;
    bool opened = false;
    std::vector<uint8_t> pixels;
};

TEST_F(GLRendererTest, VertexColoursTintEachCornerAndBlendStraightAlphaOverTheClearColour) {
    SKIP_WITHOUT_DISPLAY(opened);
    Begin(Color4F(0, 0, 1, 1));
    renderer.DrawQuad(nullptr, MakeQuad(AffineTransform{}, Rect(0, 0, 32, 64), Color4B(255, 128, 0, 255)));
    renderer.DrawQuad(nullptr, MakeQuad(AffineTransform{}, Rect(32, 0, 32, 64), Color4B(255, 255, 255, 128)));
    End();
    EXPECT_TRUE(Near(At(10, 10), Color4B(255, 128, 0, 255)));
    // Alpha 128 is about half: red and green are 255 * 128 / 255 = 128, and blue is 128 from the
    // white plus 127 of the clear colour.
    EXPECT_TRUE(Near(At(50, 10), Color4B(128, 128, 255, 255)));  // half white over blue
    EXPECT_EQ(renderer.GetGPUDrawCalls(), 1) << "both quads use the white texture";

    // Each corner keeps its own colour: red on the left edge, blue on the right, mixed between.
    Quad gradient = MakeQuad(AffineTransform{}, Rect(0, 0, 64, 64), Color4B(255, 0, 0, 255));
    // Colours are taken at pixel centres, so the leftmost pixel is already 0.5 / 64 of the way to
    // blue, about 253 red instead of 255. The checks below use a tolerance of 8 for that.
    gradient.br.color = gradient.tr.color = Color4B(0, 0, 255, 255);
    Begin();
    renderer.DrawQuad(nullptr, gradient);
    End();
    EXPECT_TRUE(Near(At(0, 32), Color4B(255, 0, 0, 255), 8));
    EXPECT_TRUE(Near(At(63, 32), Color4B(0, 0, 255, 255), 8));
    EXPECT_TRUE(Near(At(32, 32), Color4B(128, 0, 128, 255), 8));
}

TEST_F(GLRendererTest, RepeatWrapTilesAndClampStretchesTheEdge) {
    SKIP_WITHOUT_DISPLAY(opened);
    Texture2D* tex = Stripes(2);
    tex->SetTexParameters({ETexFilter::NEAREST, ETexFilter::NEAREST, ETexWrap::REPEAT, ETexWrap::REPEAT});
    // Texture coordinates 0..4 across 64 pixels: four red/blue pairs, each 16 pixels.
    Begin();
    renderer.DrawQuad(tex, MakeQuad(AffineTransform{}, Rect(0, 32, 64, 32), Color4B(255, 255, 255, 255),
                                    Rect(0, 0, 4, 1)));
    End();
    for (int tile = 0; tile < 4; ++tile) {
        // Each tile has 8 red pixels and then 8 blue ones, so offsets 4 and 12 are the middles of
        // the two halves, well away from the seams. Row 48 is the middle of the strip.
        EXPECT_TRUE(Near(At(tile * 16 + 4, 48), Color4B(255, 0, 0, 255))) << "tile " << tile;
        EXPECT_TRUE(Near(At(tile * 16 + 12, 48), Color4B(0, 0, 255, 255))) << "tile " << tile;
    }
    // Same texture and same quad, so the wrap mode is the one difference. The texture now covers
    // the first 16 pixels, and x = 40 lies far beyond its right edge.
    tex->SetTexParameters({ETexFilter::NEAREST, ETexFilter::NEAREST, ETexWrap::CLAMP_TO_EDGE, ETexWrap::CLAMP_TO_EDGE});
    Begin();
    renderer.DrawQuad(tex, MakeQuad(AffineTransform{}, Rect(0, 32, 64, 32), Color4B(255, 255, 255, 255),
                                    Rect(0, 0, 4, 1)));
    End();
    EXPECT_TRUE(Near(At(4, 48), Color4B(255, 0, 0, 255)));
    EXPECT_TRUE(Near(At(40, 48), Color4B(0, 0, 255, 255))) << "past the texture the edge texel repeats";
    tex->Release();
}

TEST_F(GLRendererTest, NearestKeepsTexelsSharpLinearBlendsThem) {
    SKIP_WITHOUT_DISPLAY(opened);
    Texture2D* tex = Stripes(2);
    // One picture drawn with both filters; `blended` says whether blue should leak over to the red
    // side of the seam.
    struct Case {
        ETexFilter filter;
        bool blended;
    } cases[] = {{ETexFilter::NEAREST, false}, {ETexFilter::LINEAR, true}};
    for (const Case& c : cases) {
        tex->SetTexParameters({c.filter, c.filter, ETexWrap::CLAMP_TO_EDGE, ETexWrap::CLAMP_TO_EDGE});
        Begin();
        renderer.DrawQuad(tex, MakeQuad(AffineTransform{}, Rect(0, 0, 64, 64), Color4B(255, 255, 255, 255)));
        End();
        // The texel centres are at x = 16 and 48. Linear filtering at 30.5 gives (30.5 - 16) / 32
        // = 0.45 of blue, about 115, while nearest gives 0. The limit of 40 lies clearly between
        // the two.
        Color4B middle = At(30, 32);  // just left of the seam between the two texels
        EXPECT_EQ(middle.b > 40, c.blended) << "blue " << int(middle.b);
    }
    tex->Release();
}

TEST_F(GLRendererTest, ScissorKeepsEverythingInsideTheClip) {
    SKIP_WITHOUT_DISPLAY(opened);
    Begin();
    renderer.PushScissor(Rect(16, 16, 32, 32));
    renderer.PushScissor(Rect(0, 0, 40, 64));  // nested: the intersection 16..40 x 16..48 remains
    renderer.DrawQuad(nullptr, MakeQuad(AffineTransform{}, Rect(0, 0, 64, 64), Color4B(0, 255, 0, 255)));
    renderer.PopScissor();
    renderer.PopScissor();
    // Outside both clips, so it shows up only if the two pops really removed them.
    renderer.DrawQuad(nullptr, MakeQuad(AffineTransform{}, Rect(60, 60, 4, 4), Color4B(255, 0, 0, 255)));
    End();
    EXPECT_TRUE(Near(At(20, 20), Color4B(0, 255, 0, 255)));
    // The last pixel inside both clips, in the corner at 40 x 48.
    EXPECT_TRUE(Near(At(39, 47), Color4B(0, 255, 0, 255)));
    // The points tell the two clips apart: (44, 20) is cut by the nested one alone, (8, 8) and
    // (20, 52) by the outer one alone. If the nested clip replaced the outer one, the latter two
    // would turn green.
    for (auto p : {std::pair<int, int>{8, 8}, {44, 20}, {20, 52}, {2, 60}, {60, 2}})
        EXPECT_TRUE(Near(At(p.first, p.second), Color4B(0, 0, 0, 255))) << p.first << "," << p.second;
    EXPECT_TRUE(Near(At(62, 62), Color4B(255, 0, 0, 255))) << "popping the last scissor clips no more";
}

TEST_F(GLRendererTest, RenderTargetLeavesTopRowFirstPixelsInTheTexture) {
    SKIP_WITHOUT_DISPLAY(opened);
    // The pixels start as zeros, so whatever colour is found in them later must have come from
    // reading the target back.
    Texture2D* target = new Texture2D(std::vector<uint8_t>(16 * 8 * 4), 16, 8);
    Begin();
    renderer.BeginRenderTarget(*target, Color4F(0, 0, 0, 0), AffineTransform{});
    renderer.DrawQuad(nullptr, MakeQuad(AffineTransform{}, Rect(0, 4, 16, 4), Color4B(255, 0, 0, 255)));  // top half
    renderer.EndRenderTarget();
    // The window is untouched by the target and drawing there goes on.
    renderer.DrawQuad(target, MakeQuad(AffineTransform{}, Rect(0, 0, 16, 8), Color4B(255, 255, 255, 255)));
    End();
    // Drawing to the target leaves its CPU copy as it was; ReadRenderTarget below is the explicit
    // step that fills it.
    EXPECT_EQ(target->GetPixel(3, 1).a, 0) << "drawing the target read nothing back";
    EXPECT_EQ(renderer.GetTextureUploads(), 0) << "nor sent its pixels up";
    renderer.ReadRenderTarget(*target);
    ASSERT_EQ(target->GetPixelsWide(), 16);
    // GetPixel counts rows from the top and the quads count y from the bottom, so row 1 of 8 is y
    // = 6, inside the red quad at y 4 to 8.
    EXPECT_EQ(target->GetPixel(3, 1), Color4B(255, 0, 0, 255)) << "row 1 from the top is red";
    EXPECT_EQ(target->GetPixel(3, 6).a, 0) << "the bottom half stayed clear";
    EXPECT_TRUE(Near(At(3, 6), Color4B(255, 0, 0, 255))) << "the target drawn back in the window";
    // The lower half of the target is transparent, so the black clear colour shows through it.
    EXPECT_TRUE(Near(At(3, 1), Color4B(0, 0, 0, 255)));
    EXPECT_TRUE(Near(At(40, 40), Color4B(0, 0, 0, 255)));
    target->Release();
}

TEST_F(GLRendererTest, BatchesByTextureAndUploadsChangedPixelsAgain) {
    SKIP_WITHOUT_DISPLAY(opened);
    Texture2D* a = Texture2D::CreateSolid(4, 4, Color4B(255, 0, 0, 255));
    Texture2D* b = Texture2D::CreateSolid(4, 4, Color4B(0, 255, 0, 255));
    // Retained so that the textures last through several frames; the two Release calls at the end
    // match these.
    a->Retain();
    b->Retain();
    std::vector<Quad> quads;
    // Ten rows of 60 quads, one pixel apart. The last column spans x 59 to 63, so all of them lie
    // within the window.
    for (int i = 0; i < 600; ++i)
        quads.push_back(MakeQuad(AffineTransform{}, Rect(float(i % 60), float(i / 60), 4, 4), Color4B()));
    Begin();
    for (const Quad& q : quads) renderer.DrawQuad(a, q);
    End();
    EXPECT_EQ(renderer.GetGPUDrawCalls(), 1) << "600 quads of one texture are one draw call";
    EXPECT_EQ(renderer.GetGPUQuads(), 600);

    Begin();
    renderer.DrawQuad(a, quads[0]);
    renderer.DrawQuad(b, quads[1]);
    renderer.DrawQuad(a, quads[2]);
    // Same texture as the quad before it, so the blend mode alone forces the fourth batch. The
    // runs are a, b, a, and a again with additive blending.
    renderer.DrawQuad(a, quads[3], EBlendMode::ADDITIVE);
    End();
    // The count covers one frame: added to the single call of the frame before, it would be 5.
    EXPECT_EQ(renderer.GetGPUDrawCalls(), 4) << "a texture or blend change starts a new batch";

    // Uploads are added up over the renderer's life, unlike draw calls, so the check compares with
    // the count before the change.
    int uploads = renderer.GetTextureUploads();
    // White at the same size, so the texture has to be sent again because its contents changed,
    // not its dimensions.
    a->SetPixels(std::vector<uint8_t>(4 * 4 * 4, 255), 4, 4, false);
    Begin();
    renderer.DrawQuad(a, MakeQuad(AffineTransform{}, Rect(0, 0, 64, 64), Color4B()));
    End();
    EXPECT_EQ(renderer.GetTextureUploads(), uploads + 1);
    EXPECT_TRUE(Near(At(32, 32), Color4B(255, 255, 255, 255))) << "the new pixels are drawn";
    a->Release();
    b->Release();
}

TEST_F(GLRendererTest, TextureOutlivingItsWindowUploadsIntoTheNext) {
    SKIP_WITHOUT_DISPLAY(opened);
    Texture2D* tex = Texture2D::CreateSolid(2, 2, Color4B(0, 255, 255, 255));
    tex->Retain();
    Begin();
    renderer.DrawQuad(tex, MakeQuad(AffineTransform{}, Rect(0, 0, 64, 64), Color4B()));
    End();
    // The handle shows that the texture was uploaded in the first window. It stays set after that
    // window closes, so the next renderer must not take a non-zero handle as proof that the
    // texture is there.
    EXPECT_NE(tex->backendHandle, 0u);

    GLRenderer second;
    // Closing the window takes its GL context along, and with it the uploaded copy of `tex`.
    window.Close();
    WindowOptions o;
    o.width = W;
    o.height = H;
    o.hidden = true;
    o.fitToDisplay = false;
    ASSERT_TRUE(window.Open(o));
    ASSERT_TRUE(second.Init());
    second.BeginFrame(Color4F(0, 0, 0, 1), Size(W, H), AffineTransform{});
    second.DrawQuad(tex, MakeQuad(AffineTransform{}, Rect(0, 0, 64, 64), Color4B()));
    second.EndFrame();
    // Read directly rather than through End(), which would end a frame on the fixture's first
    // renderer.
    window.ReadPixels(pixels, o.width, o.height);
    EXPECT_TRUE(Near(At(32, 32), Color4B(0, 255, 255, 255)));
    tex->Release();  // freed through the live renderer's hook
    EXPECT_EQ(second.GetTextureUploads(), 1);
}

// A picture read from a file is on the GPU only once drawn; what needs its pixels again (repeat
// wrap on a picture that is not a power of two) reads the file. One asked to keep them, and a
// generated texture, keep theirs.
TEST_F(GLRendererTest, APictureFromAFileFreesItsPixelsOnceUploadedUnlessAskedToKeepThem) {
    SKIP_WITHOUT_DISPLAY(opened);
    ScopedTempFolder folder("glpixels");
    ASSERT_TRUE(folder.Made());
    Texture2D* stripes = Stripes(6);
    Image image;
    ASSERT_TRUE(image.InitWithRawData(stripes->GetPixels().data(), 6, 1));
    stripes->Release();
    // The same picture under two names, so the cache hands out two separate textures, and just one
    // of them is asked to keep its pixels.
    ASSERT_TRUE(image.SaveToFile(folder.Path() + "strip.png") && image.SaveToFile(folder.Path() + "kept.png"));
    Texture2D* fromFile = TextureCache::Get().AddImage(folder.Path() + "strip.png");
    Texture2D* kept = TextureCache::Get().AddImage(folder.Path() + "kept.png");
    ASSERT_TRUE(fromFile && kept);
    // Has to come before the first draw, because the upload is when a texture from a file gives up
    // its pixels.
    kept->SetKeepsPixels(true);
    Texture2D* generated = Texture2D::CreateSolid(2, 2, Color4B(0, 255, 0, 255));
    const Color4B white(255, 255, 255, 255), red(255, 0, 0, 255), blue(0, 0, 255, 255);
    Begin();
    renderer.DrawQuad(fromFile, MakeQuad(AffineTransform{}, Rect(0, 32, 64, 32), white));
    renderer.DrawQuad(kept, MakeQuad(AffineTransform{}, Rect(0, 0, 32, 32), white));
    renderer.DrawQuad(generated, MakeQuad(AffineTransform{}, Rect(32, 0, 32, 32), white));
    End();
    EXPECT_TRUE(Near(At(8, 48), red));
    EXPECT_TRUE(Near(At(56, 48), blue));
    // The pixels are gone, but the checks below show that the size is still known and that reading
    // a pixel gives transparent black.
    EXPECT_FALSE(fromFile->HasPixels());
    EXPECT_EQ(fromFile->GetPixelsWide(), 6);
    EXPECT_EQ(fromFile->GetPixel(0, 0), Color4B(0, 0, 0, 0)) << "no stale read of a freed copy";
    EXPECT_TRUE(kept->HasPixels());
    EXPECT_EQ(kept->GetPixel(0, 0), red);
    EXPECT_TRUE(generated->HasPixels());

    fromFile->SetTexParameters({ETexFilter::NEAREST, ETexFilter::NEAREST, ETexWrap::REPEAT, ETexWrap::REPEAT});
    Begin();
    // Two repeats across 64 pixels: a tile is 32 wide with 16 pixels of each colour, so x = 8, 24
    // and 40 are red, blue and red again.
    renderer.DrawQuad(fromFile, MakeQuad(AffineTransform{}, Rect(0, 32, 64, 32), white, Rect(0, 0, 2, 1)));
    End();
    EXPECT_TRUE(Near(At(8, 48), red));
    EXPECT_TRUE(Near(At(24, 48), blue));
    EXPECT_TRUE(Near(At(40, 48), red));
    EXPECT_FALSE(fromFile->HasPixels()) << "freed again after the resampled upload";

    // The file gone, the next upload has nothing to send: logged, and nothing drawn.
    ASSERT_EQ(std::remove((folder.Path() + "strip.png").c_str()), 0);
    LogCapture log;
    // Going back to clamping calls for the picture at its own width, so it is needed from the file
    // once more, and the file has just been deleted.
    fromFile->SetTexParameters({ETexFilter::NEAREST, ETexFilter::NEAREST, ETexWrap::CLAMP_TO_EDGE, ETexWrap::CLAMP_TO_EDGE});
    Begin();
    renderer.DrawQuad(fromFile, MakeQuad(AffineTransform{}, Rect(0, 32, 64, 32), white));
    End();
    EXPECT_EQ(log.Count("could not reload texture " + folder.Path() + "strip.png"), 1);
    EXPECT_TRUE(Near(At(8, 48), Color4B(0, 0, 0, 255)));
    // The cache outlives this test, so the textures made from the temporary files are dropped
    // here.
    TextureCache::Get().RemoveAllTextures();
}

}  // namespace

// OpenGL ES 2 repeats only power-of-two textures: a six-texel strip goes up eight wide and tiles
// the same; back to clamping it goes up at its own size.
TEST_F(GLRendererTest, ARepeatWrappedTextureGoesUpAsPowersOfTwoAndStillTiles) {
    SKIP_WITHOUT_DISPLAY(opened);
    Texture2D* tex = Stripes(6);
    // Asks GL for the width of the texture it really holds. The GL name is in the low 32 bits of
    // the handle, hence the mask. This binds the texture behind the renderer's back, so it is
    // called after the frame has ended.
    auto uploadedWidth = [&] {
        GLint w = 0;
        glBindTexture(GL_TEXTURE_2D, GLuint(tex->backendHandle & 0xffffffffu));
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &w);
        return w;
    };
    // Repeat goes first, so the clamp round also shows that the padded copy is replaced and not
    // kept.
    for (ETexWrap wrap : {ETexWrap::REPEAT, ETexWrap::CLAMP_TO_EDGE}) {
        tex->SetTexParameters({ETexFilter::NEAREST, ETexFilter::NEAREST, wrap, wrap});
        Begin();
        renderer.DrawQuad(tex, MakeQuad(AffineTransform{}, Rect(0, 32, 64, 32), Color4B(255, 255, 255, 255),
                                        Rect(0, 0, wrap == ETexWrap::REPEAT ? 4 : 1, 1)));
        End();
        const int tiles = wrap == ETexWrap::REPEAT ? 4 : 1;
        for (int tile = 0; tile < tiles; ++tile) {
            int width = 64 / tiles;
            // Samples the middle of each colour: with 16-pixel tiles that is 4 and 12, with the
            // single 64-pixel tile 16 and 48.
            EXPECT_TRUE(Near(At(tile * width + width / 4, 48), Color4B(255, 0, 0, 255))) << "tile " << tile;
            EXPECT_TRUE(Near(At(tile * width + width * 3 / 4, 48), Color4B(0, 0, 255, 255))) << "tile " << tile;
        }
        // Six is rounded up to the next power of two, 8. The quad's texture coordinates stay the
        // same in either case, as they are fractions of the texture and not texels.
        EXPECT_EQ(uploadedWidth(), wrap == ETexWrap::REPEAT ? 8 : 6);
    }
    tex->Release();
}

TEST_F(GLRendererTest, ATextureLargerThanTheGPUTakesIsLoggedOnceAndNotDrawn) {
    SKIP_WITHOUT_DISPLAY(opened);
    EXPECT_GE(renderer.GetMaxTextureSize(), 2048) << "asked of the driver at start";
    // Lowers the limit so that a 40-texel texture is already too wide; otherwise the test would
    // need one larger than the driver's real maximum.
    renderer.SetMaxTextureSize(32);
    Texture2D* big = Texture2D::CreateSolid(40, 8, Color4B(255, 0, 0, 255), "big");
    LogCapture log;
    // Several frames, because a warning given on every draw would be logged three times.
    for (int frame = 0; frame < 3; ++frame) {
        Begin();
        renderer.DrawQuad(big, MakeQuad(AffineTransform{}, Rect(0, 0, 64, 64), Color4B(255, 255, 255, 255)));
        End();
    }
    EXPECT_EQ(log.Count("texture big is 40x8, larger than the 32 pixels this GPU takes"), 1);
    EXPECT_EQ(log.LevelOf("texture big is 40x8, larger than the 32 pixels this GPU takes"), LogLevel::Warning);
    EXPECT_TRUE(Near(At(10, 10), Color4B(0, 0, 0, 255)));
}

// Debug builds read the error flag after each flush; release builds do not wait for the driver.
TEST_F(GLRendererTest, AGLErrorIsLoggedAfterTheFlushInDebugBuilds) {
    SKIP_WITHOUT_DISPLAY(opened);
    LogCapture log;
    Begin();
    // GL keeps the error in a flag until someone reads it, so it is still set when the frame's
    // quads are flushed.
    glTexParameteri(GL_TEXTURE_2D, 0x1234, 0);  // not a parameter: GL_INVALID_ENUM
    // Gives the frame something to flush, since the check comes after a flush.
    renderer.DrawQuad(nullptr, MakeQuad(AffineTransform{}, Rect(0, 0, 8, 8), Color4B(255, 255, 255, 255)));
    End();
#ifdef NDEBUG
    EXPECT_EQ(log.CountContaining("GL error"), 0);
    // Nobody has read the flag in a release build, so it is cleared here.
    glGetError();
#else
    // 0x0500 is GL_INVALID_ENUM. Reading the flag resets it, so the one bad call gives one log
    // line.
    EXPECT_EQ(log.Count("GL error 0x0500 after flush"), 1);
    EXPECT_EQ(log.LevelOf("GL error 0x0500 after flush"), LogLevel::Error);
#endif
}
