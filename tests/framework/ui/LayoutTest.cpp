#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/base/Log.h"
#include "engine/render/SpriteFrame.h"
#include "engine/render/Texture2D.h"
#include "framework/core/kvGraphics.h"
#include "framework/ui/kvTween.h"
#include "framework/ui/kvUILayout.h"
#include "tests/framework/core/HeadlessGame.h"
#include "tests/support/LogCapture.h"

namespace {

// The game on an 800 x 600 window whose safe area is inset 40 left, 20 top, 60 right and 80
// bottom: 700 x 500 from (40, 80) in landscape, 500 x 700 from (40, 80) once turned to 600 x 800.
class LayoutTest : public headless_game::Fixture {
protected:
    void SetUp() override {
        Launch();
        _backend->SetSafeAreaInsets(40, 20, 60, 80);
        Frame();
        ASSERT_EQ(kvGraphics::Get->_safeSize, engine::Size(700, 500));
    }
    void Rotate() {
        _backend->SetFrameSize(HEIGHT, WIDTH);
        Frame();
        ASSERT_EQ(kvGraphics::Get->_orientation, KVORIENTATION_PORTRAIT);
    }
    engine::Node* Root() { return _game->GetCurGameMode(); }
    // A 40 x 20 node anchored at its centre, in the running scene.
    kvUILayoutableNode* Panel(const std::string& name = "panel") {
        kvUILayoutableNode* node = kvUILayoutableNode::create(name);
        node->SetContentSize(engine::Size(40, 20));
        node->SetAnchorPoint(engine::Vec2(0.5f, 0.5f));
        Root()->AddChild(node);
        return node;
    }
    static void ExpectAt(engine::Node* node, float x, float y, float scale) {
        EXPECT_NEAR(node->GetPositionX(), x, 1e-2f);
        EXPECT_NEAR(node->GetPositionY(), y, 1e-2f);
        EXPECT_NEAR(node->GetScaleX(), scale, 1e-4f);
        EXPECT_NEAR(node->GetScaleY(), scale, 1e-4f);
    }
};

struct PlaceCase {
    const char* what;
    engine::Vec2 pos, pivot;
    engine::Size ideal, max;
    int flags;
    engine::Vec2 landscape;  // expected position, landscape
    float landscapeScale;
    engine::Vec2 portrait;
    float portraitScale;
};

}  // namespace

TEST_F(LayoutTest, PlacesByPivotSizeAndFlagsInBothSafeAreas) {
    using L = kvUILayout;
    const PlaceCase cases[] = {
        // Full safe-area width keeps the aspect: 700 (500) px wide.
        {"ideal width", {0.5f, 0.5f}, {0.5f, 0.5f}, {1, -1}, {-1, -1}, 0, {390, 330}, 17.5f, {290, 430}, 12.5f},
        // Height 0.7 of the safe area would pass the maximum 0.5: shrinks uniformly to it.
        {"max height", {0.5f, 0.5f}, {0.5f, 0.5f}, {1, -1}, {-1, 0.5f}, 0, {390, 330}, 12.5f, {290, 430}, 12.5f},
        // Default size keeps the scale; the bottom-left corner lands on the safe area's corner.
        {"corner", {0, 0}, {0, 0}, {-1, -1}, {-1, -1}, 0, {60, 90}, 1, {60, 90}, 1},
        // 10 points from the right and the top, pivot top-right.
        {"points", {10, 10}, {1, 1}, {-1, -1}, {-1, -1}, L::POS_X_POINTS_FROM_RIGHT | L::POS_Y_POINTS_FROM_TOP,
         {709, 559}, 1, {509, 759}, 1},
        // One node height below the top edge, height a tenth of the safe area.
        {"node heights", {0.5f, -1}, {0.5f, 0.5f}, {-1, 0.1f}, {-1, -1}, L::POS_Y_NODE_HEIGHTS_FROM_TOP,
         {390, 530}, 2.5f, {290, 710}, 3.5f},
        // x in safe-area heights: 0.5 height from the left edge.
        {"height units", {0.5f, 0.5f}, {0.5f, 0.5f}, {-1, -1}, {-1, -1}, L::POS_X_IN_HEIGHT_UNITS, {290, 330}, 1,
         {390, 430}, 1},
    };
    for (const PlaceCase& c : cases) {
        SCOPED_TRACE(c.what);
        kvUILayoutableNode* node = Panel(c.what);
        kvUILayout* layout = kvUILayout::create("main", c.pos, c.pivot, c.ideal, c.max, c.flags);
        node->AddLayouts(layout, layout->Clone());
        ExpectAt(node, c.landscape.x, c.landscape.y, c.landscapeScale);
    }
    Rotate();
    for (const PlaceCase& c : cases) {
        SCOPED_TRACE(c.what);
        ExpectAt(Root()->GetChildByName(c.what), c.portrait.x, c.portrait.y, c.portraitScale);
    }
}

TEST_F(LayoutTest, OffCentreChildrenAreCentredOnTheTargetPoint) {
    kvUILayoutableNode* holder = kvUILayoutableNode::create("holder");
    engine::Node* child = engine::Node::Create();
    child->SetContentSize(engine::Size(40, 20));
    child->SetPosition(100, 0);  // all to the right of the holder's origin
    holder->AddChild(child);
    Root()->AddChild(holder);
    holder->AddLayout(kvUILayout::create("main", engine::Vec2(0.5f, 0.5f), engine::Vec2(0.5f, 0.5f),
                                         engine::Size(-1, 0.2f)),
                      KVORIENTATION_BOTH);
    // Height 100 px: scale 5; the child's centre (120, 10) x 5 lands on (390, 330).
    ExpectAt(holder, 390 - 600, 330 - 50, 5);
    const engine::Rect box = holder->ComputeLayoutedBBox();
    EXPECT_NEAR(box.GetMidX(), 390, 1e-2f);
    EXPECT_NEAR(box.GetMidY(), 330, 1e-2f);
    EXPECT_NEAR(box.size.width, 200, 1e-2f);
}

TEST_F(LayoutTest, LayoutsAreKeptByNameAndTheCurrentOneFollowsItsName) {
    kvUILayoutableNode* node = Panel();
    node->AddLayout(kvUILayout::create("a", engine::Vec2(0.1f, 0.5f)), KVORIENTATION_LANDSCAPE);
    ExpectAt(node, 110, 330, 1);
    node->AddLayout(kvUILayout::create("b", engine::Vec2(0.9f, 0.5f)), KVORIENTATION_LANDSCAPE);
    ExpectAt(node, 110, 330, 1);  // another name: the current one stays
    node->AddLayout(kvUILayout::create("a", engine::Vec2(0.2f, 0.5f)), KVORIENTATION_LANDSCAPE);
    ExpectAt(node, 180, 330, 1);  // the current name: replaced and applied
    node->AddLayout(kvUILayout::create("", engine::Vec2(0.5f, 0.5f)), KVORIENTATION_PORTRAIT);
    EXPECT_NE(node->_FindLayoutByName("-", KVORIENTATION_PORTRAIT), nullptr);

    // A name known only for portrait: landscape has no current layout and nothing is applied.
    EXPECT_EQ(node->SetLayout("-"), nullptr);
    EXPECT_EQ(node->layoutH, nullptr);
    node->SetPosition(1, 2);
    EXPECT_FALSE(node->_ApplyLayout());
    EXPECT_EQ(node->GetPosition(), engine::Vec2(1, 2));

    engine::LogCapture log;
    kvUILayout* shared = kvUILayout::create("s");
    node->AddLayouts(shared, shared);
    EXPECT_TRUE(log.Contains("both layouts are identical, did you forget a ->Clone?"));
}

TEST_F(LayoutTest, AResizeIsARotationAndDoesNotMeasureAgain) {
    kvUILayoutableNode* node = Panel();
    node->AddLayouts(kvUILayout::create("main", engine::Vec2(0.5f, 0.5f), engine::Vec2(0.5f, 0.5f),
                                        engine::Size(0.5f, -1)),
                     kvUILayout::create("main", engine::Vec2(0.5f, 0.75f), engine::Vec2(0.5f, 0.5f),
                                        engine::Size(1, -1)));
    kvUILayoutableNode* pinned = Panel("pinned");
    pinned->AddLayout(kvUILayout::create("main"), KVORIENTATION_BOTH);
    pinned->relayoutOnResolutionChange = false;
    ExpectAt(node, 390, 330, 8.75f);
    node->SetContentSize(engine::Size(80, 20));  // kept measure: the new content does not count
    Rotate();
    ExpectAt(node, 290, 605, 12.5f);
    EXPECT_EQ(pinned->GetPosition(), engine::Vec2(390, 330));
    // A window made wider again goes back to the landscape layout.
    _backend->SetFrameSize(1000, 600);
    Frame();
    ExpectAt(node, 490, 330, 11.25f);
}

TEST_F(LayoutTest, TweenMovesBetweenOffscreenAndOnscreen) {
    kvUILayoutableNode* node = Panel();
    for (int o : {KVORIENTATION_LANDSCAPE, KVORIENTATION_PORTRAIT}) {
        node->AddLayout(kvUILayout::create("offscreen", engine::Vec2(0.5f, -0.5f)), o);
        node->AddLayout(kvUILayout::create("onscreen", engine::Vec2(0.5f, 0.5f), engine::Vec2(0.5f, 0.5f),
                                           engine::Size(-1, -1), engine::Size(-1, -1), 0, 128),
                        o);
    }
    ExpectAt(node, 390, -170, 1);  // the first one added is current
    node->Tween("onscreen", 1.0f, KVTWEEN_QUAD_OUT);
    Frame(0.0f);  // the first step only starts the move
    Frame(0.5f);
    EXPECT_NEAR(node->GetPositionY(), -170 + 500 * 0.75f, 1e-2f);  // quadratic out at half time
    Frame(0.5f);
    EXPECT_NEAR(node->GetPositionY(), 330, 1e-2f);
    EXPECT_EQ(node->GetOpacity(), 128);
    EXPECT_EQ(node->layoutH->name, "onscreen");

    // Out again, removed at the end; a second tween started before replaces the first.
    node->Tween("offscreen", 1.0f, KVTWEEN_QUAD_IN, 0, kvUILayoutable::TWEEN_HIDE_AT_END);
    Frame(0.0f);
    Frame(0.25f);
    node->Tween("offscreen", 0.5f, KVTWEEN_SINE_IN, 0.25f, kvUILayoutable::TWEEN_REMOVE_AT_END);
    Frame(0.0f);
    Frame(0.25f);  // the delay
    EXPECT_TRUE(node->IsVisible());
    EXPECT_EQ(node->GetParent(), Root());
    Frame(0.25f);
    Frame(0.25f);
    EXPECT_EQ(Root()->GetChildByName("panel"), nullptr);
}

TEST_F(LayoutTest, ATweenCutShortByARotationStillHidesOrRemoves) {
    kvUILayoutableNode* hidden = Panel("hidden");
    kvUILayoutableNode* removed = Panel("removed");
    kvUILayoutableNode* shown = Panel("shown");
    for (kvUILayoutableNode* node : {hidden, removed, shown}) {
        node->AddLayout(kvUILayout::create("onscreen"), KVORIENTATION_BOTH);
        node->AddLayout(kvUILayout::create("offscreen", engine::Vec2(1.5f, 0.5f)), KVORIENTATION_BOTH);
    }
    shown->SetVisible(false);
    shown->Tween("offscreen", 1.0f, KVTWEEN_SINE_OUT, 0.5f, kvUILayoutable::TWEEN_SHOW_AT_START);
    hidden->Tween("offscreen", 1.0f, KVTWEEN_SINE_OUT, 0, kvUILayoutable::TWEEN_HIDE_AT_END);
    removed->Tween("offscreen", 1.0f, KVTWEEN_SINE_OUT, 0, kvUILayoutable::TWEEN_REMOVE_AT_END);
    Frame(0.0f);
    Frame(0.25f);
    ASSERT_GT(hidden->GetPositionX(), 390);
    ASSERT_LT(hidden->GetPositionX(), 40 + 700 * 1.5f);
    Rotate();
    // Each is where its move was going, in the new orientation, with the move's end effect.
    EXPECT_NEAR(hidden->GetPositionX(), 40 + 500 * 1.5f, 1e-2f);
    EXPECT_FALSE(hidden->IsVisible());
    EXPECT_EQ(hidden->GetNumberOfRunningActions(), 0u);
    EXPECT_TRUE(shown->IsVisible());
    EXPECT_EQ(Root()->GetChildByName("removed"), nullptr);
    Frames(3);  // the removed node goes with the frame's autorelease, nothing touches it after
    EXPECT_EQ(Root()->GetChildByName("hidden"), hidden);
}

TEST_F(LayoutTest, UnmeasurableNodesAndMissingLayoutsAreSkippedWithTheirLogLines) {
    engine::LogCapture log;
    kvUILayoutableNode* empty = kvUILayoutableNode::create("empty");  // nothing to measure
    Root()->AddChild(empty);
    empty->SetPosition(5, 6);
    empty->AddLayout(kvUILayout::create("wide", engine::Vec2(0.5f, 0.5f), engine::Vec2(0.5f, 0.5f),
                                        engine::Size(0.5f, -1)),
                     KVORIENTATION_BOTH);
    EXPECT_TRUE(log.Contains("couldn't init node properly"));
    EXPECT_TRUE(log.Contains("layout wide skipped: node has no size"));
    EXPECT_EQ(empty->GetPosition(), engine::Vec2(5, 6));
    EXPECT_EQ(empty->GetScaleX(), 1);

    // A zero height (aspect would be infinite) is not measured either; later content counts.
    kvUILayoutableNode* line = Panel("line");
    line->SetContentSize(engine::Size(40, 0));
    log.Clear();
    line->AddLayout(kvUILayout::create("tall", engine::Vec2(0.5f, 0.5f), engine::Vec2(0.5f, 0.5f),
                                       engine::Size(-1, 0.5f)),
                    KVORIENTATION_BOTH);
    EXPECT_TRUE(log.Contains("layout tall skipped: node has no size"));
    EXPECT_TRUE(std::isfinite(line->GetScaleX()) && std::isfinite(line->GetPositionX()));
    line->SetContentSize(engine::Size(40, 20));
    EXPECT_TRUE(line->_ApplyLayout());  // measured again at this apply
    ExpectAt(line, 390, 330, 12.5f);

    log.Clear();
    line->Tween("nowhere", 1.0f, KVTWEEN_SINE_OUT);
    line->ApplyInterpolatedLayout(0.5f, "tall", "nowhere");
    EXPECT_EQ(log.Count("No layout for tween nowhere"), 2);
    EXPECT_EQ(line->GetNumberOfRunningActions(), 0u);
    ExpectAt(line, 390, 330, 12.5f);
}

TEST_F(LayoutTest, InterpolatesBetweenTwoNamedLayouts) {
    kvUILayoutableNode* node = Panel();
    node->AddLayout(kvUILayout::create("from", engine::Vec2(0, 0.5f), engine::Vec2(0.5f, 0.5f),
                                       engine::Size(-1, 0.04f), engine::Size(-1, -1), 0, 0),
                    KVORIENTATION_LANDSCAPE);
    node->AddLayout(kvUILayout::create("to", engine::Vec2(1, 0.5f), engine::Vec2(0.5f, 0.5f),
                                       engine::Size(-1, 0.12f), engine::Size(-1, -1), 0, 255),
                    KVORIENTATION_LANDSCAPE);
    node->ApplyInterpolatedLayout(0.25f, "from", "to");
    ExpectAt(node, 40 + 175, 330, 1.5f);  // scales 1 and 3
    EXPECT_EQ(node->GetOpacity(), 63);    // 63.75 truncated
    EXPECT_EQ(node->layoutH->name, "from");
}

TEST_F(LayoutTest, AlignVerticallyStacksChildren) {
    struct Case {
        int position, alignment;
        float first, second, third;
    };
    // Three children 20 high, 10 apart: an 80-unit stack.
    const Case cases[] = {
        {KVUI_MIDDLE, KVUI_MIDDLE, 30, 0, -30},
        {KVUI_TOP, KVUI_TOP, 0, -30, -60},
        {KVUI_BOTTOM, KVUI_BOTTOM, 60, 30, 0},
    };
    for (const Case& c : cases) {
        kvUILayoutableNode* stack = kvUILayoutableNode::create();
        for (int i = 0; i < 3; ++i) {
            engine::Node* child = engine::Node::Create();
            child->SetContentSize(engine::Size(10, 20));
            stack->AddChild(child);
        }
        stack->AlignVertically(10, c.position, c.alignment);
        const auto& ch = stack->GetChildren();
        EXPECT_EQ(ch[0]->GetPositionY(), c.first);
        EXPECT_EQ(ch[1]->GetPositionY(), c.second);
        EXPECT_EQ(ch[2]->GetPositionY(), c.third);
    }
}

TEST_F(LayoutTest, NodeClassesApplyOnEnteringTheSceneButTheNineSliceOnlyWhenTold) {
    engine::Texture2D* texture = engine::Texture2D::CreateSolid(40, 20, engine::Color4B(255, 255, 255, 255));
    engine::SpriteFrame* frame = engine::SpriteFrame::Create(texture, engine::Rect(0, 0, 40, 20));
    kvUILayoutableSprite* sprite = kvUILayoutableSprite::createWithSpriteFrame(frame);
    kvUILayoutableScale9Sprite* panel = kvUILayoutableScale9Sprite::createWithSpriteFrame(frame, engine::Rect(10, 5, 20, 10));
    kvUILayoutableMenu* menu = kvUILayoutableMenu::create("menu");
    ASSERT_NE(sprite, nullptr);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(kvUILayoutableSprite::createWithSpriteFrame(nullptr), nullptr);
    EXPECT_EQ(menu->GetTag(), 100);
    engine::Node* item = engine::Node::Create();
    item->SetContentSize(engine::Size(40, 20));
    item->SetAnchorPoint(engine::Vec2(0.5f, 0.5f));
    menu->AddChild(item);
    for (kvUILayoutable* l : std::initializer_list<kvUILayoutable*>{sprite, panel, menu}) {
        l->AddLayout(kvUILayout::create("main", engine::Vec2(0.25f, 0.5f)), KVORIENTATION_BOTH);
    }
    engine::Node* holder = engine::Node::Create();  // not yet in the scene: nothing applied
    for (engine::Node* n : std::initializer_list<engine::Node*>{sprite, panel, menu}) holder->AddChild(n);
    EXPECT_EQ(sprite->GetPosition(), engine::Vec2::ZERO);
    Root()->AddChild(holder);
    ExpectAt(sprite, 215, 330, 1);
    ExpectAt(menu, 215, 330, 1);  // placed by its item's box, its own empty one left out
    EXPECT_EQ(panel->GetPosition(), engine::Vec2::ZERO);
    panel->ReLayout();
    ExpectAt(panel, 215, 330, 1);

    // A new frame keeps the stretched size.
    panel->SetContentSize(engine::Size(300, 100));
    panel->setSpriteFrame(engine::SpriteFrame::Create(texture, engine::Rect(0, 0, 20, 20)));
    EXPECT_EQ(panel->GetContentSize(), engine::Size(300, 100));
}
