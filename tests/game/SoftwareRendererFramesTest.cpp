// Real game frames drawn by the software renderer and by the reference drawing it replaced
// (tests/engine/ReferenceRaster.h), compared pixel by pixel: the main menu, the pack list, a level
// with bridges, a popup over the dimmed screen, and a frame's own draws again rotated and scaled,
// under a scissor and through a render target.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "OnlineTestUtil.h"
#include "game/SpanGameFixture.h"
#include "engine/render/Image.h"
#include "game/online/CloudAchUI.h"
#include "game/board/GMGame.h"
#include "tests/engine/ReferenceRaster.h"

namespace {

using reference_raster::ComparingRenderer;
using reference_raster::Difference;
using reference_raster::Draw;

class SoftwareRendererFramesTest : public SpanGameFixture {
protected:
    // Every frame is held to the reference, so every frame is drawn, changed or not.
    SoftwareRendererFramesTest() { _drawEveryFrame = true; }
    void LaunchDrawn(int width, int height) {
        _width = width;
        _height = height;
        renderer.comparing = false;
        Launch(width, height, &renderer);
        if (HasFatalFailure()) return;
        ASSERT_TRUE(RunToGameMode());
        renderer.comparing = true;
    }
    // `n` frames, the last one held to the reference.
    void Frames(int n) {
        renderer.comparing = false;
        for (int i = 0; i < n; ++i) {
            renderer.comparing = i == n - 1;
            Frame();
        }
        renderer.comparing = true;
    }
    // The frames drawn since the last look, held to the reference; `what` names them.
    void ExpectSameAsReference(const char* what) {
        const Difference& f = renderer.frames;
        const Difference& t = renderer.targets;
        std::printf("%s: %d frames, %zu of %zu pixels differ (largest %d); %d targets, %zu of %zu differ (largest %d)\n",
                    what, f.images, f.pixels, f.total, f.maxChannel, t.images, t.pixels, t.total, t.maxChannel);
        EXPECT_GT(f.images, 0) << what;
        EXPECT_LE(f.maxChannel, 1) << what << ": " << f.pixelsOverOne << " pixels more than 1 apart, the first at "
                                   << f.firstX << "," << f.firstY;
        EXPECT_LE(t.maxChannel, 1) << what << ": " << t.pixelsOverOne << " target pixels more than 1 apart";
        renderer.frames = Difference();
        renderer.targets = Difference();
        Photograph(what);
    }
    void Photograph(const std::string& name) {
        const char* dir = std::getenv("SPANWISE_SHOT_DIR");
        if (dir == nullptr || *dir == '\0') return;
        std::vector<uint8_t> png;
        if (engine::Image::EncodePng(renderer.GetFramePixels().data(), renderer.GetFrameWidth(),
                                     renderer.GetFrameHeight(), png)) {
            engine::FileUtils::Get().WriteDataToFile(png, std::string(dir) + "/raster-" + name + ".png");
        }
    }
    // The draws of the next frame.
    std::vector<Draw> RecordFrame() {
        std::vector<Draw> draws;
        renderer.recordInto = &draws;
        Frame();
        renderer.recordInto = nullptr;
        return draws;
    }
    // Draws `draws` again with every corner moved by `t` and tinted corner by corner when `tint`.
    void Replay(const std::vector<Draw>& draws, const engine::AffineTransform& t, bool tint) {
        for (const Draw& d : draws) {
            std::vector<engine::Quad> quads = d.quads;
            for (engine::Quad& q : quads) {
                for (engine::Vertex* v : {&q.bl, &q.br, &q.tl, &q.tr}) v->position = t.Apply(v->position);
                if (tint) {
                    q.tl.color.g = uint8_t(q.tl.color.g / 2);
                    q.tr.color.r = uint8_t(q.tr.color.r / 3);
                    q.br.color.a = uint8_t(q.br.color.a * 3 / 4);
                }
            }
            renderer.DrawQuads(d.texture, quads.data(), quads.size(), d.mode);
        }
    }
    engine::AffineTransform RotateScale(float degrees, float scale) const {
        float a = degrees * 3.14159265f / 180.f;
        float cx = float(_width) / 2, cy = float(_height) / 2;
        engine::AffineTransform t;
        t.a = std::cos(a) * scale;
        t.b = std::sin(a) * scale;
        t.c = -std::sin(a) * scale;
        t.d = std::cos(a) * scale;
        t.tx = cx - (t.a * cx + t.c * cy);
        t.ty = cy - (t.b * cx + t.d * cy);
        return t;
    }
    void BeginReplayFrame() {
        renderer.BeginFrame(engine::Color4F(0.2f, 0.3f, 0.4f, 1), engine::Size(float(_width), float(_height)),
                            _designToPixel);
    }
    // The recorded frame redrawn rotated and scaled, tinted, under a scissor and into a target.
    void ReplayVariations(const std::vector<Draw>& draws, const char* name) {
        _designToPixel = renderer.GetDesignToPixel();
        for (auto [degrees, scale] : {std::pair{-33.f, 1.37f}, std::pair{90.f, 0.5f}}) {
            BeginReplayFrame();
            Replay(draws, RotateScale(degrees, scale), degrees < 0);
            renderer.EndFrame();
        }
        ExpectSameAsReference((std::string(name) + "-rotated").c_str());

        BeginReplayFrame();
        renderer.PushScissor(engine::Rect(float(_width) * 0.13f, float(_height) * 0.21f, float(_width) * 0.6f,
                                          float(_height) * 0.45f));
        Replay(draws, RotateScale(0, 1), false);
        renderer.PushScissor(engine::Rect(0, float(_height) * 0.3f, float(_width), 57.3f));
        Replay(draws, RotateScale(5, 1.1f), false);
        renderer.PopScissor();
        renderer.PopScissor();
        renderer.EndFrame();
        ExpectSameAsReference((std::string(name) + "-scissored").c_str());

        engine::Texture2D* target = engine::Texture2D::CreateSolid(_width / 2, _height / 2, {0, 0, 0, 0});
        BeginReplayFrame();
        engine::AffineTransform half = _designToPixel;
        half.a *= 0.5f, half.b *= 0.5f, half.c *= 0.5f, half.d *= 0.5f, half.tx *= 0.5f, half.ty *= 0.5f;
        renderer.BeginRenderTarget(*target, engine::Color4F(0, 0, 0, 0), half);
        Replay(draws, RotateScale(0, 1), false);
        renderer.EndRenderTarget();
        engine::Rect whole(0, 0, float(_width), float(_height));
        engine::Quad q = engine::MakeQuad(RotateScale(20, 0.9f), whole, engine::Color4B(255, 255, 255, 230));
        renderer.DrawQuad(target, q);
        renderer.EndFrame();
        ExpectSameAsReference((std::string(name) + "-target").c_str());
    }

    ComparingRenderer renderer;
    int _width = 0, _height = 0;
    engine::AffineTransform _designToPixel;
};

TEST_F(SoftwareRendererFramesTest, MenusAndALevelMatchTheReferenceDrawing) {
    LaunchDrawn(720, 1280);
    Frames(12);
    ExpectSameAsReference("mainmenu");
    std::vector<Draw> menu = RecordFrame();
    ASSERT_GT(menu.size(), 5u);
    ReplayVariations(menu, "mainmenu");

    game->UICallback("openpacklist", KVUI_BUTTON);
    Frames(12);
    ExpectSameAsReference("packlist");

    GMGame::_id_pack = 0;
    GMGame::_id_level = 3;
    game->SetGameModeId(SpanGame::GAMEMODE_GAME);
    Frames(8);
    auto* mode = dynamic_cast<GMGame*>(game->GetCurGameMode());
    ASSERT_NE(mode, nullptr);
    Grid& grid = mode->GetGrid();
    const std::vector<SolutionMove> moves = grid.GetSolutionMoves();
    ASSERT_GT(moves.size(), 2u);
    for (size_t m = 0; m + 1 < moves.size(); m += 2) {
        for (int k = 0; k < moves[m].count; ++k) grid.CyclePair(grid.GetIsland(moves[m].from), grid.GetIsland(moves[m].to));
    }
    mode->GetRenderer().SetupNode(grid, false);
    Frames(6);
    ExpectSameAsReference("level");
    ReplayVariations(RecordFrame(), "level");
}

// The window the drawn screen tests use: design space scaled down, so sprite edges and texels
// fall between pixel centres; the cloud dialog over the dimmed menu.
TEST_F(SoftwareRendererFramesTest, AScaledWindowWithAPopupMatchesTheReferenceDrawing) {
    DesktopCloud cloud;
    LaunchDrawn(270, 480);
    cloud.Provider().WaitIdle();
    Frames(10);
    ExpectSameAsReference("small-mainmenu");
    game->_cloudUI.Open();
    for (int i = 0; i < 4; ++i) {
        cloud.Provider().WaitIdle();
        Frames(10);
    }
    ExpectSameAsReference("small-popup");
    ReplayVariations(RecordFrame(), "small-popup");
}

}  // namespace
