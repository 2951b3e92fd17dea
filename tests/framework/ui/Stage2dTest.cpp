/*
 * Checks kvStage2d helpers on nodes and frames built by hand, without a running game: the test of
 * a point against a node, the cutting of a panel frame into bands, and the text that describes
 * nodes. The first two go through tables of cases with exact numbers. Each test drains the
 * autorelease pool at its end, since no game loop does it here.
 */
#include <gtest/gtest.h>

#include "engine/base/Log.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scale9Sprite.h"
#include "engine/render/SpriteFrame.h"
#include "engine/render/Texture2D.h"
#include "framework/ui/kvStage2d.h"
#include "tests/support/LogCapture.h"

TEST(Stage2dTest, PointInNodeGrowsEachSideAndExcludesTheUpperEdges) {
    engine::Node* node = engine::Node::Create();
    node->SetContentSize(engine::Size(100, 40));
    node->SetPosition(10, 20);
    struct Case {
        engine::Vec2 point;
        float scale;
        bool inside;
    };
    const Case cases[] = {
        {{10, 20}, 1, true},      // lower-left corner: inclusive
        {{110, 40}, 1, false},    // right edge: exclusive
        {{50, 60}, 1, false},     // top edge: exclusive
        {{109.9f, 59.9f}, 1, true},
        {{-15, 20}, 1.5f, true},  // 1.5: 25 more on the left and right, 10 below and above
        {{-15.1f, 20}, 1.5f, false},
        {{50, 69.9f}, 1.5f, true},
        {{50, 70}, 1.5f, false},
    };
    for (const Case& c : cases) {
        // The same factor is used for both axes. It grows the box about its centre, so at 1.5 the
        // top edge moves from 60 to 70 and a point at exactly 70 is already outside.
        EXPECT_EQ(kvStage2d::IsPointInNode(c.point, node, c.scale, c.scale), c.inside)
            << c.point.x << "," << c.point.y << " x" << c.scale;
    }
    engine::AutoreleasePool::Get().Drain();
}

TEST(Stage2dTest, PanelFrameCutsIntoThreeBands) {
    engine::Texture2D* texture = engine::Texture2D::CreateSolid(64, 64, engine::Color4B(255, 255, 255, 255));
    engine::SpriteFrame* frame = engine::SpriteFrame::Create(texture, engine::Rect(4, 8, 40, 30));
    const engine::Rect centre(10, 12, 20, 6);  // rows 12..18 of the 30
    struct Case {
        int part;
        engine::Rect rect, insets;
    };
    // The bands follow each other in the texture: 8 + 12 = 20 and 20 + 6 = 26, and the last one
    // has 30 - 18 = 12 rows left. The insets count from the band's own corner. Only the middle
    // band keeps a stretchable height, 6; the outer ones have 0 and stretch sideways only.
    const Case cases[] = {
        {0, {4, 8, 40, 12}, {10, 12, 20, 0}},
        {1, {4, 20, 40, 6}, {10, 0, 20, 6}},
        {2, {4, 26, 40, 12}, {10, 0, 20, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.part);
        engine::Rect insets;
        engine::SpriteFrame* band = kvStage2d::_GenSubSpriteFrame(frame, centre, c.part, insets);
        ASSERT_NE(band, nullptr);
        EXPECT_EQ(band->GetRect(), c.rect);
        EXPECT_EQ(band->GetOriginalSize(), c.rect.size);
        EXPECT_EQ(insets, c.insets);
        engine::Scale9Sprite* sprite = kvStage2d::GenSubScale9Sprite(frame, centre, c.part);
        ASSERT_NE(sprite, nullptr);
        EXPECT_EQ(sprite->GetContentSize(), c.rect.size);
    }
    EXPECT_EQ(frame->GetRect(), engine::Rect(4, 8, 40, 30));  // the source frame is untouched
    engine::LogCapture log;
    // Parts run from 0 to 2; any other number is logged and gives null, so a caller has to check
    // the result.
    EXPECT_EQ(kvStage2d::GenSubScale9Sprite(frame, centre, 3), nullptr);
    EXPECT_TRUE(log.Contains("unknown kvUIPostion in getsubspriteframe"));
    engine::AutoreleasePool::Get().Drain();
}

TEST(Stage2dTest, NodeDescriptionsForTheDeveloperTools) {
    engine::Node* root = kvStage2d::Node("root");
    engine::Node* child = kvStage2d::Node(std::string(100, 'n'));  // no length limit
    child->SetPosition(1.5f, -2);
    child->SetContentSize(engine::Size(40, 20));
    child->SetVisible(false);
    root->AddChild(child);
    // Depth counts the parents above a node, so the root is 0 and its child 1.
    EXPECT_EQ(kvStage2d::NodeDepth(child), 1);
    EXPECT_EQ(kvStage2d::GenerateNodeInfosShort(child), std::string(100, 'n') + " tag:-1 pos:1.5,-2.0");
    EXPECT_EQ(kvStage2d::GenerateNodeInfos(child), std::string(100, 'n') +
                                                      " tag:-1 pos:1.5,-2.0 size:40.0x20.0 anchor:0.00,0.00 "
                                                      "scale:1.00,1.00 rot:0.0 op:255 hidden");
    engine::LogCapture log;
    kvStage2d::LogHierarchy(root);
    // One message for each node, the parent first. The size is asserted because the next line
    // reads the second message, whose two leading spaces stand for depth 1.
    ASSERT_EQ(log.Messages().size(), 2u);
    EXPECT_EQ(log.Messages()[1].substr(0, 3), "  n");
    engine::AutoreleasePool::Get().Drain();
}
