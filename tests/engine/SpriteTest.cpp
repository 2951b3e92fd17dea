/*
 * Checks the geometry, texture coordinates and colours that sprites turn into quads. Each test
 * builds a Sprite or Scale9Sprite on one plain 64 × 32 texture owned by the fixture, then reads
 * its quads directly or visits the node with a RecordingRenderer and inspects what was recorded.
 * Positions have y pointing up while texture coordinates grow downwards, so a quad's top-left
 * corner has the larger y but the smaller v. Missing frames and files are expected to give null
 * and a log message.
 */
#include <gtest/gtest.h>

#include "engine/platform/FreshStart.h"
#include "engine/base/Log.h"
#include "engine/scene/Scale9Sprite.h"
#include "engine/scene/Sprite.h"
#include "engine/render/SpriteFrame.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "engine/headless/RecordingRenderer.h"
#include "tests/support/LogCapture.h"

using namespace engine;

namespace {

// Compares with EXPECT_FLOAT_EQ, which allows for the last few bits of rounding; what names the
// corner in a failure.
void ExpectUV(const Vec2& uv, float u, float v, const char* what) {
    EXPECT_FLOAT_EQ(uv.x, u) << what;
    EXPECT_FLOAT_EQ(uv.y, v) << what;
}

// Holds the reference that comes with new and gives it back in TearDown, after the fresh start.
class SpriteTest : public ::testing::Test {
protected:
    void SetUp() override { texture = new Texture2D(std::vector<uint8_t>(64 * 32 * 4, 255), 64, 32); }
    void TearDown() override {
        FreshStart();  // the texture cache forgets the failures it remembers too
        texture->Release();
    }
    Texture2D* texture = nullptr;
};

// Coordinates above 1 are how tiling is expressed: 160 / 64 = 2.5 across and 48 / 32 = 1.5 down.
// They rely on the REPEAT wrap mode set first.
TEST_F(SpriteTest, RectangleLargerThanTextureTilesIt) {
    texture->SetTexParameters({ETexFilter::LINEAR, ETexFilter::LINEAR, ETexWrap::REPEAT, ETexWrap::REPEAT});
    Sprite* s = Sprite::CreateWithTexture(texture, Rect(0, 0, 160, 48));
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->GetContentSize(), Size(160, 48));
    Quad q = s->GetQuad();
    ExpectUV(q.tl.texCoord, 0, 0, "tl");
    ExpectUV(q.br.texCoord, 2.5f, 1.5f, "br");
    ExpectUV(q.bl.texCoord, 0, 1.5f, "bl");
    EXPECT_EQ(q.tr.position, Vec2(160, 48));
}

TEST_F(SpriteTest, TrimmedRotatedFrameSitsByOffsetWithRotatedCoordinates) {
    // 10 × 20 frame stored rotated as a 20 × 10 region at (4, 2), trimmed from 30 × 30.
    SpriteFrame* frame = SpriteFrame::Create(texture, Rect(4, 2, 10, 20), true, Vec2(3, -1), Size(30, 30));
    Sprite* s = Sprite::CreateWithSpriteFrame(frame);
    EXPECT_EQ(s->GetContentSize(), Size(30, 30));
    // Trimming leaves the frame centred in its original box and then shifted by the offset: (30 -
    // 10) / 2 + 3 = 13 and (30 - 20) / 2 - 1 = 4.
    EXPECT_EQ(s->GetOffsetPosition(), Vec2(10 + 3, 5 - 1));
    // Stored turned, the 10 × 20 frame covers x 4 to 24 and y 2 to 12 in the texture. Going down
    // the frame's left edge therefore runs along the texture's x, from 24 back to 4, while v stays
    // at 2.
    Quad q = s->GetQuad();
    EXPECT_EQ(q.bl.position, Vec2(13, 4));
    EXPECT_EQ(q.tr.position, Vec2(23, 24));
    // The frame's top-left is the stored region's top-right.
    ExpectUV(q.tl.texCoord, 24.f / 64, 2.f / 32, "tl");
    ExpectUV(q.bl.texCoord, 4.f / 64, 2.f / 32, "bl");
    ExpectUV(q.tr.texCoord, 24.f / 64, 12.f / 32, "tr");
    ExpectUV(q.br.texCoord, 4.f / 64, 12.f / 32, "br");
    // Flipping mirrors the picture inside its original box, so the x offset changes sign (10 - 3 =
    // 7) and y is kept. The top-left corner now reads the texel that the top-right read before.
    s->SetFlippedX(true);
    EXPECT_EQ(s->GetOffsetPosition(), Vec2(10 - 3, 4));
    ExpectUV(s->GetQuad().tl.texCoord, 24.f / 64, 12.f / 32, "flipped tl");
    EXPECT_EQ(s->GetDisplayFrameHook(), frame);
}

TEST_F(SpriteTest, DrawsOneQuadWithDisplayedColourAndOpacity) {
    Node* parent = Node::Create();
    // Without this the parent's opacity would not reach the child, and the alpha below would be
    // 128.
    parent->SetCascadeOpacityEnabled(true);
    parent->SetOpacity(128);
    Sprite* s = Sprite::CreateWithTexture(texture);
    s->SetColor(Color3B(10, 20, 30));
    s->SetOpacity(128);
    s->SetPosition(100, 50);
    s->SetBlendFunc(EBlendMode::ADDITIVE);
    parent->AddChild(s);
    RecordingRenderer renderer;
    renderer.BeginFrame(Color4F(), Size(200, 200), AffineTransform::IDENTITY);
    parent->Visit(renderer, AffineTransform::IDENTITY);
    ASSERT_EQ(renderer.GetQuads().size(), 1u);
    const RecordedQuad& r = renderer.GetQuads()[0];
    EXPECT_EQ(r.texture, texture);
    EXPECT_EQ(r.blend, EBlendMode::ADDITIVE);
    // Alpha is both opacities multiplied, 128 × 128 / 255, about 64. The colour stays as set and
    // is not scaled by alpha in the quad.
    EXPECT_EQ(r.quad.bl.color, Color4B(10, 20, 30, 64));
    EXPECT_EQ(r.quad.tr.color, Color4B(10, 20, 30, 64));
    EXPECT_EQ(r.quad.bl.position, Vec2(68, 34));  // anchor in the middle of 64 × 32
    renderer.EndFrame();
}

// The three ways of creating a sprite from something missing give null. Names are logged by the
// part that looked for them, the frame cache's lookup or the texture load.
TEST_F(SpriteTest, FrameByNameAndMissingNames) {
    SpriteFrameCache::Get().AddSpriteFrame(SpriteFrame::Create(texture, Rect(0, 0, 8, 8)), "img/a.png");
    EXPECT_NE(Sprite::CreateWithSpriteFrameName("img/a.png"), nullptr);
    LogCapture log;
    EXPECT_EQ(Sprite::CreateWithSpriteFrameName("img/none.png"), nullptr);
    EXPECT_EQ(Sprite::CreateWithSpriteFrame(nullptr), nullptr);
    EXPECT_EQ(Sprite::Create("none.png"), nullptr);
    EXPECT_TRUE(log.Contains("sprite frame not found: img/none.png"));
    EXPECT_TRUE(log.Contains("could not load texture none.png"));
}

TEST_F(SpriteTest, NineSliceEmitsNineQuadsWithFixedCorners) {
    SpriteFrame* frame = SpriteFrame::Create(texture, Rect(0, 0, 30, 30));
    // The rect is the stretching centre, measured from the top-left: it leaves caps of 10 left, 10
    // right, 5 above and 30 - 5 - 15 = 10 below.
    Scale9Sprite* s = Scale9Sprite::CreateWithSpriteFrame(frame, Rect(10, 5, 10, 15));
    EXPECT_EQ(s->GetContentSize(), Size(30, 30));
    s->SetContentSize(Size(100, 60));
    std::vector<Quad> quads = s->GetQuads();
    // Quads come row by row from the top-left, so 0 is the top-left corner, 4 the centre and 8 the
    // bottom-right corner. The centre gets what the caps leave: 100 - 20 = 80 by 60 - 15 = 45.
    ASSERT_EQ(quads.size(), 9u);
    // Top-left corner: 10 wide, 5 high at the top; texture rows 0..5.
    EXPECT_EQ(quads[0].tl.position, Vec2(0, 60));
    EXPECT_EQ(quads[0].br.position, Vec2(10, 55));
    ExpectUV(quads[0].br.texCoord, 10.f / 64, 5.f / 32, "corner");
    // Centre stretches: 80 × 45.
    EXPECT_EQ(quads[4].bl.position, Vec2(10, 10));
    EXPECT_EQ(quads[4].tr.position, Vec2(90, 55));
    // Bottom-right corner keeps 10 × 10.
    EXPECT_EQ(quads[8].bl.position, Vec2(90, 0));
    EXPECT_EQ(quads[8].tr.position, Vec2(100, 10));
    ExpectUV(quads[8].br.texCoord, 30.f / 64, 30.f / 32, "last");

    // Swapping the frame keeps the insets; the size is the new frame's.
    SpriteFrame* other = SpriteFrame::Create(texture, Rect(30, 0, 30, 30));
    s->SetSpriteFrame(other);
    EXPECT_EQ(s->GetCapInsets(), Rect(10, 5, 10, 15));
    EXPECT_EQ(s->GetContentSize(), Size(30, 30));
    // Smaller than its caps: they shrink in proportion.
    s->SetContentSize(Size(10, 30));
    // The side caps want 10 + 10 in a width of 10, so both are halved to 5.
    EXPECT_EQ(s->GetQuads()[0].br.position.x, 5);

    RecordingRenderer renderer;
    renderer.BeginFrame(Color4F(), Size(200, 200), AffineTransform::IDENTITY);
    s->Visit(renderer, AffineTransform::IDENTITY);
    // At this width the middle column has no width left, yet nine quads are still drawn.
    EXPECT_EQ(renderer.GetQuads().size(), 9u);
    renderer.EndFrame();

    Scale9Sprite* thirds = Scale9Sprite::CreateWithSpriteFrame(frame);
    // Without given insets the frame is cut into thirds, 30 / 3 = 10 a side.
    EXPECT_EQ(thirds->GetCapInsets(), Rect(10, 10, 10, 10));
    LogCapture log;
    EXPECT_EQ(Scale9Sprite::CreateWithSpriteFrameName("popup_bg.png"), nullptr);
    EXPECT_TRUE(log.Contains("sprite frame not found: popup_bg.png"));
}

}  // namespace
