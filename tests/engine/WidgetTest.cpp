/*
 * Exercises progress bars, render textures, colour layers and the animation cache through the
 * quads, pixels and log lines they produce. The tests share a fixture that supplies a plain
 * texture, a scene and a Frame call that moves time on. Geometry is checked on quads directly,
 * while the render texture test draws with a software renderer so that real pixels can be read
 * back.
 */
#include <gtest/gtest.h>

#include "engine/actions/ActionInterval.h"
#include "engine/render/AnimationCache.h"
#include "engine/render/Image.h"
#include "engine/scene/LayerColor.h"
#include "engine/base/Log.h"
#include "engine/scene/ProgressTimer.h"
#include "engine/render/RenderTexture.h"
#include "engine/scene/Sprite.h"
#include "engine/render/SpriteFrame.h"
#include "engine/render/Texture2D.h"
#include "engine/headless/SoftwareRenderer.h"
#include "tests/engine/AssetTestUtil.h"
#include "tests/engine/EngineTestUtil.h"
#include "tests/support/LogCapture.h"

using namespace engine;

namespace {

class WidgetTest : public enginetest::EngineTest {
protected:
    // The base set-up runs first. The texture is 100 x 20 with four bytes a pixel, all 255, so it
    // is opaque white and one percent of its width is one unit.
    void SetUp() override {
        EngineTest::SetUp();
        texture = new Texture2D(std::vector<uint8_t>(100 * 20 * 4, 255), 100, 20);
    }
    // The texture's own reference goes last, after the base tear-down and the pool drain have let
    // go of objects that may still use it.
    void TearDown() override {
        EngineTest::TearDown();
        AutoreleasePool::Get().Drain();
        texture->Release();
    }
    Texture2D* texture = nullptr;
};

TEST_F(WidgetTest, BarProgressFillsFromItsMidpoint) {
    ProgressTimer* bar = ProgressTimer::Create(Sprite::CreateWithTexture(texture));
    ASSERT_NE(bar, nullptr);
    bar->SetMidpoint(Vec2(0, 0.5f));
    bar->SetBarChangeRate(Vec2(1, 0));
    Quad q;
    EXPECT_FALSE(bar->GetQuad(q));  // 0 %: nothing
    // A quarter of 100 units is 25, and the texture is cropped to the same quarter, not squeezed.
    // Texture y runs downwards, hence 1 at the bottom corner.
    bar->SetPercentage(25);
    ASSERT_TRUE(bar->GetQuad(q));
    EXPECT_EQ(q.bl.position, Vec2(0, 0));
    EXPECT_EQ(q.tr.position, Vec2(25, 20));
    EXPECT_FLOAT_EQ(q.tr.texCoord.x, 0.25f);
    EXPECT_FLOAT_EQ(q.bl.texCoord.y, 1.f);
    // With the midpoint at the right edge the same 25 units cover 75 to 100.
    bar->SetMidpoint(Vec2(1, 0.5f));  // from the right
    ASSERT_TRUE(bar->GetQuad(q));
    EXPECT_EQ(q.bl.position, Vec2(75, 0));
    // Values above 100 are clamped.
    bar->SetPercentage(150);
    EXPECT_EQ(bar->GetPercentage(), 100);

    // ProgressTo drives it through the node hook.
    bar->SetPercentage(0);
    scene->AddChild(bar);
    bar->RunAction(ProgressTo::Create(1.f, 80.f));
    // The zero-length frame starts the action without using up time. Half of its second then gives
    // 40, and 0.6 more overshoots the end, where the value must stop at 80.
    Frame(0);
    Frame(0.5f);
    EXPECT_NEAR(bar->GetPercentage(), 40.f, 0.01f);
    Frame(0.6f);
    EXPECT_NEAR(bar->GetPercentage(), 80.f, 0.01f);
}

TEST_F(WidgetTest, RenderTextureRasterisesASubtreeAndSavesJpeg) {
    SoftwareRenderer software;
    RenderTexture* rt = RenderTexture::Create(40, 30);
    ASSERT_NE(rt, nullptr);
    rt->SetRenderer(&software);
    Node* root = Node::Create();
    // Red covers the left 20 of 40 columns at full height, so column 5 is red and column 25 keeps
    // the black clear colour.
    LayerColor* red = LayerColor::Create(Color4B(255, 0, 0, 255), 20, 30);
    root->AddChild(red);
    // A repeat-wrapped 2 × 1 texture (white, blue) tiled over 8 pixels: columns alternate.
    std::vector<uint8_t> px = {255, 255, 255, 255, 0, 0, 255, 255};
    Texture2D* stripes = new Texture2D(px, 2, 1);
    // NEAREST keeps the two colours from blending, and REPEAT lets the 8 x 4 rectangle reach
    // beyond the 2 x 1 texture.
    stripes->SetTexParameters({ETexFilter::NEAREST, ETexFilter::NEAREST, ETexWrap::REPEAT, ETexWrap::REPEAT});
    Sprite* tiled = Sprite::CreateWithTexture(stripes, Rect(0, 0, 8, 4));
    // With the anchor at zero the position is the sprite's lower left corner, so it fills columns
    // 30 to 37 and the bottom four rows.
    tiled->SetAnchorPoint(Vec2::ZERO);
    tiled->SetPosition(30, 0);
    root->AddChild(tiled);
    // Drops the test's reference before drawing; the sprite must keep the texture alive by itself.
    stripes->Release();

    // The subtree is rendered inside an open frame of the same renderer, and the pixels are read
    // once that frame has ended.
    software.BeginFrame(Color4F(), Size(40, 30), AffineTransform::IDENTITY);
    rt->Render(root, Color4F(0, 0, 0, 1));
    software.EndFrame();
    Texture2D* t = rt->GetTexture();
    EXPECT_EQ(t->GetPixel(5, 5), Color4B(255, 0, 0, 255));
    EXPECT_EQ(t->GetPixel(25, 5), Color4B(0, 0, 0, 255));
    EXPECT_EQ(t->GetPixel(30, 29), Color4B(255, 255, 255, 255));  // bottom row: the sprite
    EXPECT_EQ(t->GetPixel(31, 29), Color4B(0, 0, 255, 255));
    // Column 36 is six past the sprite's left edge, an even offset, so it is white again.
    EXPECT_EQ(t->GetPixel(36, 29), Color4B(255, 255, 255, 255));

    std::string dir = testutil::MakeTempDir("share");
    FileUtils::Get().SetWritablePath(dir);
    bool reported = false;
    // A true result only means the save was accepted. The callback comes during the next Frame,
    // which must run while the locals it captures by reference still exist.
    ASSERT_TRUE(rt->SaveToFile("image.jpg", [&](bool ok, const std::string& path) {
        reported = ok;
        EXPECT_EQ(path, dir + "image.jpg");
    }));
    EXPECT_FALSE(reported);
    Frame();
    EXPECT_TRUE(reported);
    Image saved;
    ASSERT_TRUE(saved.InitWithFile(dir + "image.jpg"));
    EXPECT_EQ(saved.GetWidth(), 40);
    // Index 820 is the red byte of pixel (5, 5). JPEG is lossy, so the check allows for less than
    // 255.
    EXPECT_GT(saved.GetData()[(5 * 40 + 5) * 4], 200);  // still red

    LogCapture log;
    // A zero width is refused with null and a log line; 0x10 there reads as width 0 by height 10.
    EXPECT_EQ(RenderTexture::Create(0, 10), nullptr);
    EXPECT_TRUE(log.Contains("invalid render texture size 0x10"));
}

TEST_F(WidgetTest, LayerColorAndAnimationCache) {
    // Created without a size, the layer fills the 480 x 320 area.
    LayerColor* layer = LayerColor::Create(Color4B(0, 0, 0, 128));
    EXPECT_EQ(layer->GetContentSize(), Size(480, 320));
    scene->AddChild(layer);
    Frame();
    // The layer is drawn as one quad without a texture, its colour and alpha carried by the
    // vertices.
    ASSERT_EQ(renderer.GetQuads().size(), 1u);
    EXPECT_EQ(renderer.GetQuads()[0].texture, nullptr);
    EXPECT_EQ(renderer.GetQuads()[0].quad.tr.color, Color4B(0, 0, 0, 128));

    Animation* anim = Animation::Create({SpriteFrame::Create(texture, Rect(0, 0, 10, 10))}, 1.f / 60);
    AnimationCache::Get().AddAnimation(anim, "explosion");
    // The cache hands back the same object, not a copy, and gives null for a name that is unknown
    // or removed.
    EXPECT_EQ(AnimationCache::Get().GetAnimation("explosion"), anim);
    EXPECT_EQ(AnimationCache::Get().GetAnimation("none"), nullptr);
    AnimationCache::Get().RemoveAnimation("explosion");
    EXPECT_EQ(AnimationCache::Get().GetAnimation("explosion"), nullptr);
}

}  // namespace
