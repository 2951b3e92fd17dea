/*
 * Checks the screen geometry that kvGraphics derives from frame size, safe area and density, the
 * bounding boxes it measures for layouts, and the window settings record. Most tests change the
 * backend's frame or insets and then step a frame, because kvGraphics picks up such changes during
 * the step and tells the listeners then. Listeners add their names to the shared Heard list, which
 * shows both whether and in what order they were told. The box and settings tests need no launch
 * and work on nodes and values directly.
 */
#include <gtest/gtest.h>

#include <json/json.h>

#include "engine/base/Log.h"
#include "engine/scene/Node.h"
#include "engine/platform/View.h"
#include "framework/core/kvGraphics.h"
#include "framework/core/kvResolutionChangeListener.h"
#include "tests/framework/core/HeadlessGame.h"
#include "tests/support/LogCapture.h"

namespace {

using headless_game::Heard;

// Constructing one is enough to be told of changes. Its priority of 1 is what places it ahead of
// the mode.
class PopupListener : public kvResolutionChangeListener {
public:
    void OnResolutionChange() override { Heard().push_back("popup"); }
    int GetRCLPriority() override { return 1; }
};

class GraphicsTest : public headless_game::Fixture {
protected:
    kvGraphics& Graphics() { return *kvGraphics::Get; }
};

void ExpectNear(const engine::Vec2& a, const engine::Vec2& b) {
    EXPECT_NEAR(a.x, b.x, 1e-3f);
    EXPECT_NEAR(a.y, b.y, 1e-3f);
}

}  // namespace

TEST_F(GraphicsTest, ViewportMapsOntoTheSafeAreaAndBack) {
    Launch();
    _backend->SetSafeAreaInsets(40, 20, 60, 80);  // left, top, right, bottom
    Frame();
    // Safe area: origin (40, 80), size 700 x 500.
    ASSERT_EQ(Graphics()._safeOrigin, engine::Vec2(40, 80));
    // Width is 800 - 40 - 60 = 700 and height 600 - 20 - 80 = 500. The origin uses the bottom
    // inset, 80, because y grows upwards.
    ASSERT_EQ(Graphics()._safeSize, engine::Size(700, 500));
    struct Case {
        engine::Vec2 viewport, screen;
    };
    // The last row lies outside the safe area and is not clamped: 40 - 0.1 * 700 = -30 and 80 +
    // 1.2 * 500 = 680.
    const Case cases[] = {
        {{0, 0}, {40, 80}}, {{1, 1}, {740, 580}}, {{0.5f, 0.5f}, {390, 330}}, {{-0.1f, 1.2f}, {-30, 680}}};
    for (const Case& c : cases) {
        ExpectNear(Graphics().ViewportToScreen(c.viewport), c.screen);
        ExpectNear(Graphics().ScreenToViewport(c.screen), c.viewport);
    }
    // Sizes are scaled only; rectangles take their origin as a point and their size as a size.
    engine::Size size = Graphics().ViewportToScreen(engine::Size(0.5f, 0.1f));
    EXPECT_NEAR(size.width, 350, 1e-3f);
    EXPECT_NEAR(size.height, 50, 1e-3f);
    // The origin gains the safe offset, 40 + 0.5 * 700 = 390, while the width is just 0.5 * 700 =
    // 350.
    engine::Rect rect = Graphics().ViewportToScreen(engine::Rect(0.5f, 0.5f, 0.5f, 0.1f));
    ExpectNear(rect.origin, engine::Vec2(390, 330));
    EXPECT_NEAR(rect.size.width, 350, 1e-3f);
    engine::Rect back = Graphics().ScreenToViewport(rect);
    ExpectNear(back.origin, engine::Vec2(0.5f, 0.5f));
    EXPECT_NEAR(back.size.width, 0.5f, 1e-6f);
    EXPECT_NEAR(back.size.height, 0.1f, 1e-6f);
}

TEST_F(GraphicsTest, CentimetresFollowTheDeviceDensity) {
    struct Case {
        float dpi, pixelsPerCm;
    };
    // An inch is 2.54 cm, so 254 dpi gives 100 pixels per centimetre and the assumed 240 dpi gives
    // 94.488.
    const Case cases[] = {{254, 100}, {160, 62.992f}, {0, 94.488f}, {0.5f, 94.488f}};  // < 1 dpi: 240 assumed
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dpi);
        engine::Director::Get().SetDPI(c.dpi);
        EXPECT_NEAR(kvGraphics::CentimetersToPixels(1), c.pixelsPerCm, 1e-3f);
        EXPECT_NEAR(kvGraphics::CentimetersToPixels(2.5f), 2.5f * c.pixelsPerCm, 1e-2f);
        EXPECT_NEAR(kvGraphics::PixelsToCentimeters(c.pixelsPerCm * 3), 3, 1e-4f);
    }
    // The director is shared between tests, so the last density is not left behind.
    engine::Director::Get().SetDPI(0);
}

TEST_F(GraphicsTest, RotationReappliesTheDesignSizeAndTellsPopupsBeforeModes) {
    Launch();
    PopupListener popup;  // constructed after the mode, told before it
    engine::LogCapture log;
    _backend->SetFrameSize(HEIGHT, WIDTH);
    Frame();
    EXPECT_EQ(Heard(), (std::vector<std::string>{"popup", "mode"}));
    engine::View* view = engine::Director::Get().GetView();
    EXPECT_EQ(view->GetDesignResolutionSize(), engine::Size(600, 800));
    EXPECT_EQ(view->GetResolutionPolicy(), engine::EResolutionPolicy::NO_BORDER);
    EXPECT_EQ(Graphics()._orientation, 2);
    EXPECT_EQ(Graphics()._frameSize, engine::Size(600, 800));
    EXPECT_NEAR(Graphics()._safeRatio, 0.75f, 1e-6f);
    EXPECT_NEAR(Graphics()._frameRatio, 0.75f, 1e-6f);
    // Counted rather than just found: one rotation must apply the layout once.
    EXPECT_EQ(log.Count("Screen: 600x800 o:0x0 (0.75) V (FS: 600x800)"), 1);

    Heard().clear();
    _backend->SetFrameSize(HEIGHT, WIDTH);  // the same size again: nothing to tell
    Frames(2);
    EXPECT_TRUE(Heard().empty());

    _backend->SetFrameSize(WIDTH, HEIGHT);
    Frame();
    EXPECT_EQ(Heard(), (std::vector<std::string>{"popup", "mode"}));
    EXPECT_EQ(Graphics()._orientation, 1);
}

TEST_F(GraphicsTest, OrientationComesFromTheSafeAreaAndASquareIsPortrait) {
    struct Case {
        float left, right;
        int orientation;
        const char* line;
    };
    // Insets of 100 on both sides leave 600x600, and 250 on the left leaves 550x600, a ratio of
    // 0.92. Both are portrait although the frame stays 800x600. The last row takes the insets away
    // again, so it too is a change from the row before.
    const Case cases[] = {
        {100, 100, 2, "Screen: 600x600 o:100x0 (1.00) V (FS: 800x600)"},  // square
        {250, 0, 2, "Screen: 550x600 o:250x0 (0.92) V (FS: 800x600)"},
        {0, 0, 1, "Screen: 800x600 o:0x0 (1.33) H (FS: 800x600)"},
    };
    Launch();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        engine::LogCapture log;
        _backend->SetSafeAreaInsets(c.left, 0, c.right, 0);
        Frame();
        EXPECT_EQ(Graphics()._orientation, c.orientation);
        EXPECT_EQ(Graphics()._frameSize, engine::Size(WIDTH, HEIGHT));
        EXPECT_TRUE(log.Contains(c.line));
    }
}

TEST_F(GraphicsTest, ForcedResolutionReplacesTheFrameAndItsSafeArea) {
    Launch();
    _backend->SetSafeAreaInsets(0, 30, 0, 0);
    Frame();
    Heard().clear();
    Graphics().DEBUG_ForceResolution(engine::Size(320, 480));
    Frame();
    EXPECT_EQ(Heard(), (std::vector<std::string>{"mode"}));
    EXPECT_EQ(Graphics()._safeOrigin, engine::Vec2(0, 0));
    EXPECT_EQ(Graphics()._safeSize, engine::Size(320, 480));
    EXPECT_EQ(engine::Director::Get().GetView()->GetDesignResolutionSize(), engine::Size(320, 480));
    Frame();
    // The forced size stays in force, but holding it is not a new change, so the mode is not told
    // again.
    EXPECT_EQ(Heard().size(), 1u);
    // An empty size lifts the override. The real safe area returns with its top inset: 600 - 30 =
    // 570.
    Graphics().DEBUG_ForceResolution(engine::Size());
    Frame();
    EXPECT_EQ(Graphics()._safeSize, engine::Size(800, 570));
}

TEST_F(GraphicsTest, BlankTextureIsLoadedOrItsAbsenceLogged) {
    Launch();
    ASSERT_NE(Graphics()._blankTexture, nullptr);
    EXPECT_GT(Graphics()._blankTexture->GetPixelsWide(), 0);

    engine::TextureCache& cache = engine::TextureCache::Get();
    // The texture has to leave the cache first, or the second Install could find it there and the
    // missing file would go unnoticed.
    cache.RemoveTextureForKey(cache.GetKeyForTexture(Graphics().GetBlankTexture()));
    engine::FileUtils::Get().SetResourceRoot("/nonexistent/");
    engine::LogCapture log;
    kvGraphics other;
    other.Install();
    EXPECT_TRUE(log.Contains("already existing singleton"));
    EXPECT_TRUE(log.Contains("could not load blank.png"));
    EXPECT_EQ(other._blankTexture, nullptr);
}

TEST_F(GraphicsTest, IdentityBoundingBoxDropsPositionAndScaleButKeepsTheAnchorAndRestores) {
    engine::Node* node = engine::Node::Create();
    node->Retain();
    node->SetContentSize(engine::Size(40, 20));
    node->SetAnchorPoint(engine::Vec2(0.5f, 0.5f));
    node->SetPosition(100, 50);
    node->SetScale(2);
    engine::Node* child = engine::Node::Create();
    child->SetContentSize(engine::Size(10, 10));
    child->SetPosition(50, -10);  // node space: from the node's bottom-left corner
    node->AddChild(child);
    engine::Node* grandchild = engine::Node::Create();
    grandchild->SetContentSize(engine::Size(5, 5));
    grandchild->SetPosition(0, 20);
    grandchild->SetScale(2);  // reaches (50..60, 10..20) in the node's space
    child->AddChild(grandchild);

    const engine::Rect before = node->GetBoundingBox();
    // Centred on the node's position: a layout that puts the position on a point centres it.
    EXPECT_EQ(kvGraphics::ComputeIdentityBoundingBox(node, false), engine::Rect(-20, -10, 40, 20));
    // In the node's own space the node covers (0..40, 0..20), the child (50..60, -10..0) and the
    // grandchild (50..60, 10..20). Their union is (0..60, -10..20), and the anchor at (20, 10)
    // shifts it to start at (-20, -20).
    EXPECT_EQ(kvGraphics::ComputeIdentityBoundingBox(node, true), engine::Rect(-20, -20, 60, 30));
    // Position and scale are put aside for the measurement, so the box from before shows that they
    // came back.
    EXPECT_EQ(node->GetBoundingBox(), before);
    EXPECT_EQ(node->GetPosition(), engine::Vec2(100, 50));
    EXPECT_EQ(node->GetScaleY(), 2);

    // Layouts never set a rotation, so the measure keeps it: the box is what will be placed.
    child->RemoveFromParent();
    node->SetRotation(90);
    // A quarter turn about the centred anchor swaps the sides: 40 by 20 becomes 20 by 40, starting
    // at (-10, -20).
    const engine::Rect turned = kvGraphics::ComputeIdentityBoundingBox(node, true);
    EXPECT_NEAR(turned.origin.x, -10, 1e-4f);
    EXPECT_NEAR(turned.origin.y, -20, 1e-4f);
    EXPECT_NEAR(turned.size.width, 20, 1e-4f);
    EXPECT_NEAR(turned.size.height, 40, 1e-4f);
    EXPECT_EQ(node->GetRotation(), 90);
    EXPECT_EQ(kvGraphics::ComputeIdentityBoundingBox(nullptr, true), engine::Rect());
    node->Release();
    engine::AutoreleasePool::Get().Drain();
}

TEST_F(GraphicsTest, RecursiveBoxFollowsTheTagRules) {
    // A holder with a menu (tag 100, its own box empty at the origin) of two buttons, an overlay
    // (tag 102) whose subtree counts for nothing, a tag-101 frame that adds only its child, and
    // an empty node far away.
    engine::Node* holder = engine::Node::Create();
    holder->Retain();
    // The box is given in the parent's space, with its origin used as the node's position.
    auto add = [](engine::Node* parent, engine::Rect box, int tag) {
        engine::Node* n = engine::Node::Create();
        n->SetContentSize(box.size);
        n->SetPosition(box.origin);
        n->SetTag(tag);
        parent->AddChild(n);
        return n;
    };
    engine::Node* menu = add(holder, engine::Rect(0, 0, 0, 0), 100);
    add(menu, engine::Rect(100, 100, 20, 10), -1);
    add(menu, engine::Rect(150, 120, 20, 10), -1);
    engine::Node* overlay = add(holder, engine::Rect(-500, -500, 2000, 2000), 102);
    add(overlay, engine::Rect(0, 0, 3000, 3000), -1);
    engine::Node* frame = add(holder, engine::Rect(90, 90, 500, 500), 101);
    add(frame, engine::Rect(0, 0, 5, 5), -1);  // (90..95, 90..95) in the holder
    add(holder, engine::Rect(-300, -300, 0, 0), -1);

    // The buttons cover (100..120, 100..110) and (150..170, 120..130), and the frame's child
    // starts at 90, giving 90..170 by 90..130. Counting the menu's own empty box would pull the
    // corner to 0, and the far empty node would pull it to -300.
    EXPECT_EQ(kvGraphics::ComputeIdentityBoundingBox(holder, true), engine::Rect(90, 90, 80, 40));
    holder->Release();
    engine::AutoreleasePool::Get().Drain();
}

TEST(GraphicsConfigTest, WindowSettingsRecord) {
    kvGraphicsConfig config;
    Json::Value json;
    config.Serialize(json);
    // The JSON object lists its names sorted, while GetFields keeps the order of the fields, so
    // the two need separate lists.
    EXPECT_EQ(json.getMemberNames(), (std::vector<std::string>{"FullScreen", "Height", "Screen", "Width"}));
    std::vector<std::string> order;
    for (const kvSerializableField& field : config.GetFields()) {
        order.push_back(field._name);
    }
    EXPECT_EQ(order, (std::vector<std::string>{"FullScreen", "Screen", "Width", "Height"}));
    EXPECT_TRUE(json["FullScreen"].asBool());
    EXPECT_EQ(json["Screen"].asInt(), -1);

    config.WindowStatsChanged(2, 1024, 768);
    config.WindowStatsChanged(1, 0, 900);  // a size with an unknown side keeps the last one
    // The screen is taken over even when the size is rejected, and the size is rejected as a
    // whole: the 900 is dropped along with the 0.
    EXPECT_EQ(config._screen, 1);
    EXPECT_EQ(config._width, 1024);
    EXPECT_EQ(config._height, 768);
    // The argument is not the new value: full screen was on, and the call turns it off.
    config.ToggleFullscreen(true);
    EXPECT_FALSE(config._fullScreen);

    kvGraphicsConfig copy = config;  // a copy's fields address its own members
    copy.Clear();
    EXPECT_EQ(copy._width, 0);
    EXPECT_TRUE(copy._fullScreen);
    Json::Value reread;
    // Written out after the copy was cleared, so a copy whose fields still pointed into config
    // would have wiped the values read back here.
    config.Serialize(reread);
    copy.Unserialize(reread);
    EXPECT_EQ(copy._width, 1024);
    EXPECT_FALSE(copy._fullScreen);
}
