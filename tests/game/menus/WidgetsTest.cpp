// The game's widgets as a player meets them: buttons pressed with a finger, boxes and pages
// sliding in and out over frames.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "game/SpanGameFixture.h"
#include "engine/scene/Menu.h"
#include "engine/scene/Sprite.h"
#include "framework/ui/kvLabel.h"
#include "framework/ui/kvUILayout.h"
#include "game/online/Ads.h"
#include "game/menus/MsgBox.h"
#include "game/menus/NodeAnim.h"
#include "game/menus/kvInterface.h"
#include "game/menus/kvMenuItemZoom.h"

namespace {

// Every test here runs on a game already launched and brought to game mode, so boxes and buttons
// join a live scene and move only when Frame is called. Coordinates are scene points on a screen
// of 720 by 1280.
class WidgetsTest : public SpanGameFixture {
protected:
    // The base fixture has to be set up before Launch. A failed assertion in SetUp makes gtest
    // skip the test body, so no test touches a scene that never came up.
    void SetUp() override {
        SpanGameFixture::SetUp();
        Launch();
        ASSERT_TRUE(RunToGameMode());
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) Frame();
    }
    // Scene points (y up) to the window's pixels (y down).
    void TouchDown(const engine::Vec2& p) { _backend->InjectTouchBegan(1, p.x, 1280 - p.y); }
    // Uses the same touch id as TouchDown, so the two calls make one finger's press and release. A
    // scene point (300, 300) becomes pixel (300, 980).
    void TouchUp(const engine::Vec2& p) { _backend->InjectTouchEnded(1, p.x, 1280 - p.y); }
    engine::Node* Root() { return game->GetScene(); }
};

// The sprite has no image, so its size is set by hand to give the item an area that can be
// touched.
engine::Sprite* Square(float side) {
    engine::Sprite* sprite = engine::Sprite::Create();
    sprite->SetContentSize(engine::Size(side, side));
    return sprite;
}

TEST_F(WidgetsTest, ZoomingItemGrowsWithItsCaptionWhilePressed) {
    int clicks = 0;
    kvMenuItemZoom* item = kvMenuItemZoom::create(Square(100), nullptr, nullptr, [&](engine::MenuItem*) { ++clicks; });
    ASSERT_NE(item, nullptr);
    engine::Node* caption = engine::Node::Create();
    caption->SetScale(0.58f);
    item->AddOtherNodeToZoom(caption);
    engine::Menu* menu = engine::Menu::Create();
    // With the menu at the origin, the item's position is also its scene position, and a touch at
    // (300, 300) lands on it.
    menu->SetPosition(engine::Vec2::ZERO);
    item->SetPosition(300, 300);
    menu->AddChild(item);
    // The caption is the item's sibling, not its child, so it does not inherit the item's scale.
    // It grows only because it was handed to AddOtherNodeToZoom.
    menu->AddChild(caption);
    Root()->AddChild(menu, 50);

    TouchDown({300, 300});
    Frames(6);
    EXPECT_FLOAT_EQ(item->GetScale(), 1.1f);
    // The zoom multiplies the caption's own scale rather than replacing it: 1.1 * 0.58 = 0.638.
    // The click is counted on release, so it is still zero here.
    EXPECT_FLOAT_EQ(caption->GetScale(), 1.1f * 0.58f);
    EXPECT_EQ(clicks, 0);
    TouchUp({300, 300});
    Frames(6);
    EXPECT_FLOAT_EQ(item->GetScale(), 1.0f);
    EXPECT_FLOAT_EQ(caption->GetScale(), 0.58f);
    EXPECT_EQ(clicks, 1);

    // A second press starts from the caption's own scale, not from a zoomed one.
    TouchDown({300, 300});
    Frame();
    TouchUp({300, 300});
    Frames(6);
    EXPECT_FLOAT_EQ(caption->GetScale(), 0.58f);

    // The item already holds the caption, so a second node is answered with a log line.
    item->AddOtherNodeToZoom(engine::Node::Create());
    EXPECT_TRUE(log.Contains("only one additional node supported for now"));
    EXPECT_EQ(kvMenuItemZoom::create(nullptr, nullptr, nullptr, nullptr), nullptr);
}

TEST_F(WidgetsTest, SlideInAfterTheDelayAndOutUntilGone) {
    engine::Node* parent = engine::Node::Create();
    engine::Node* child = engine::Node::Create();
    engine::Node* page = engine::Node::Create();
    page->AddChild(child);
    parent->AddChild(page);
    Root()->AddChild(parent);

    NodeAnim::Show(page, {0, -200}, {0, 500}, true, 0.25f, 0.5f);
    // Show puts the page at its start, transparent, before any frame has run, so it cannot flash
    // at its old place during the delay.
    EXPECT_EQ(page->GetOpacity(), 0);
    EXPECT_EQ(page->GetPosition(), engine::Vec2(0, -200));
    EXPECT_TRUE(page->IsCascadeOpacityEnabled());
    Frames(27);  // the delay and a little
    EXPECT_EQ(page->GetPosition(), engine::Vec2(0, -200));
    Frames(10);  // on the way, fading in
    EXPECT_GT(page->GetPosition().y, -200);
    EXPECT_LT(page->GetPosition().y, 500);
    EXPECT_GT(page->GetOpacity(), 0);
    EXPECT_LT(page->GetOpacity(), 255);
    Frames(10);
    EXPECT_EQ(page->GetPosition(), engine::Vec2(0, 500));
    EXPECT_EQ(page->GetOpacity(), 255);
    // The child was never faded itself. Its displayed opacity follows the page's because Show
    // turned the cascade on.
    EXPECT_EQ(child->GetDisplayedOpacity(), 255);

    NodeAnim::Hide(page, {0, 1800}, 0.25f);
    Frames(8);
    EXPECT_EQ(page->GetParent(), parent);
    EXPECT_LT(page->GetOpacity(), 255);
    Frames(10);
    // Hide detaches the page once the slide ends. The parent is asked, not the page, since removal
    // may have freed it.
    EXPECT_TRUE(parent->GetChildren().empty());
}


// ---- stage buttons and the message box ----

class ButtonsTest : public WidgetsTest {
protected:
    StageButton* Button(const char* image, const char* message, const char* caption, const char* icon = nullptr,
                        int layer = -1) {
        return kvInterface::Get->CreateStageButton(image, message, {360, 640}, Root(), caption, icon, layer);
    }
    // The frame between press and release lets the game see them as separate steps, and the two
    // after it give the message time to arrive.
    void Tap(const engine::Vec2& p) {
        TouchDown(p);
        Frame();
        TouchUp(p);
        Frames(2);
    }
    // Where a button's centre is on the screen.
    static engine::Vec2 OnScreen(engine::Node* node) { return node->ConvertToWorldSpace(engine::Vec2::ZERO); }
    bool Heard(const std::string& message) const {
        return std::find(game->heard.begin(), game->heard.end(), message) != game->heard.end();
    }
};

TEST_F(ButtonsTest, AStageButtonSendsItsMessageWithTheAdvanceClick) {
    StageButton* button = Button("img/menu_button.png", "play", "Play");
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->message, "play");
    EXPECT_EQ(button->menu->GetName(), "stagebutton/play");
    ASSERT_NE(dynamic_cast<kvMenuItemZoom*>(button->item), nullptr);
    EXPECT_GT(button->item->GetContentSize().width, 0);
    // Drops sounds from the launch, so the count of one below belongs to the tap alone.
    played.clear();
    Tap({360, 640});
    EXPECT_TRUE(Heard("play"));
    ASSERT_EQ(played.size(), 1u);
    EXPECT_NE(played[0].find("btn_advance"), std::string::npos);
    EXPECT_EQ(log.CountContaining("no frame"), 0);
}

TEST_F(ButtonsTest, CaptionsKeepTheirScaleUnlessTooWideForTheImage) {
    StageButton* shortOne = Button("img/menu_button.png", "a", "Go");
    StageButton* longOne = Button("img/menu_button.png", "b", "A caption far too long for any button image");
    float image = dynamic_cast<engine::MenuItemSprite*>(shortOne->item)->GetNormalImage()->GetContentSize().width;
    ASSERT_GT(image, 0);
    EXPECT_FLOAT_EQ(shortOne->GetCaption()->GetScale(), 0.58f);
    kvLabel* caption = longOne->GetCaption();
    EXPECT_LT(caption->GetScale(), 0.58f);
    // A caption that is too wide is scaled until it fills 0.67 of the image's width. For an image
    // 300 wide that would be 201, so a caption 600 wide would get the scale 0.335.
    EXPECT_NEAR(caption->GetContentSize().width * caption->GetScale(), 0.67f * image, 0.01f);
    // The caption is registered with the item, so it zooms along when the button is pressed.
    EXPECT_EQ(dynamic_cast<kvMenuItemZoom*>(longOne->item)->GetOtherNode(), caption);
}

TEST_F(ButtonsTest, IconCaptionOnlyAndLayeredButtons) {
    StageButton* withIcon = Button("img/menu_button.png", "hint", "Hint", "img/hint_button.png");
    engine::Node* icon = withIcon->item->GetChildByName(kvInterface::ICON_NAME);
    ASSERT_NE(icon, nullptr);
    float iconWidth = icon->GetContentSize().width;
    // Both offsets are measured in icon widths: an icon 100 wide would sit at x = 14 and push the
    // caption to x = 31.
    EXPECT_NEAR(icon->GetPositionX(), 0.14f * iconWidth, 1e-3);
    EXPECT_NEAR(withIcon->GetCaption()->GetPositionX(), 0.31f * iconWidth, 1e-3);

    StageButton* textOnly = Button(nullptr, "text", "Text only");
    // With no image there is nothing to zoom, so the button gets another kind of item but still
    // has one.
    EXPECT_EQ(dynamic_cast<kvMenuItemZoom*>(textOnly->item), nullptr);
    EXPECT_NE(textOnly->item, nullptr);
    EXPECT_FLOAT_EQ(textOnly->GetCaption()->GetScale(), 0.58f);

    StageButton* layered = Button("img/menu_button.png", "x", nullptr, nullptr, 3);
    EXPECT_EQ(layered->menu->layer, 3);
    EXPECT_EQ(layered->GetCaption(), nullptr);
}

TEST_F(ButtonsTest, AMissingFrameIsLoggedAndDrawnAsNothing) {
    StageButton* button = Button("img/no_such_button.png", "gone", "Gone", "img/no_such_icon.png");
    ASSERT_NE(button, nullptr);
    ASSERT_NE(button->item, nullptr);
    EXPECT_TRUE(log.Contains("no frame img/no_such_button.png for a button image"));
    EXPECT_TRUE(log.Contains("no frame img/no_such_icon.png for a button icon"));
    Frames(2);  // drawn without trouble
    // The fit to the image must not apply here: 0.67 of a zero width would shrink the caption to
    // nothing.
    EXPECT_FLOAT_EQ(button->GetCaption()->GetScale(), 0.58f);
}

class MsgBoxTest : public ButtonsTest {
protected:
    // A null caption leaves that button out of the box. The messages stay the same, so tests can
    // listen for "mb:next" and "mb:back".
    engine::Node* Open(const char* ok, const char* cancel, bool fullScreen = false, bool dim = false) {
        return MsgBox::Show("Level completed!", ok, "mb:next", cancel, "mb:back", fullScreen, dim, 0);
    }
    // Counts open boxes and those still sliding out, which go by a different name, so a box counts
    // until it has left the scene.
    int Boxes() const {
        int n = 0;
        for (engine::Node* child : game->GetScene()->GetChildren()) {
            n += child->GetName() == MsgBox::NODE_NAME || child->GetName() == MsgBox::LEAVING_NAME;
        }
        return n;
    }
};

TEST_F(MsgBoxTest, TextOnlyBoxRisesToTheTopAndLeavesOnlyByHide) {
    engine::Node* box = Open(nullptr, nullptr);
    ASSERT_NE(box, nullptr);
    auto* label = dynamic_cast<kvLabel*>(box->GetChildByName("label"));
    ASSERT_NE(label, nullptr);
    const float d = box->GetContentSize().height;
    EXPECT_NEAR(d, label->GetContentSize().height * label->GetScale() + 20, 0.01f);
    // The box starts just below the screen and stops with its top at the upper edge. With d = 100
    // it goes from y = -100 to 1180, and Hide then sends it on to 2460.
    EXPECT_EQ(box->GetPosition(), engine::Vec2(0, -d));
    EXPECT_TRUE(MsgBox::IsOpen());
    Frames(20);
    EXPECT_EQ(box->GetPosition(), engine::Vec2(0, 1280 - d));
    EXPECT_EQ(box->GetOpacity(), 255);
    Frames(120);
    EXPECT_TRUE(MsgBox::IsOpen());

    MsgBox::Hide();
    // Leaving, it is no longer open for the message gate, and a second Hide changes nothing.
    EXPECT_FALSE(MsgBox::IsOpen());
    engine::Vec2 target = MsgBox::_screen_pos;
    MsgBox::Hide();
    EXPECT_EQ(MsgBox::_screen_pos, target);
    EXPECT_EQ(target, engine::Vec2(0, 1280 - d + 1280));
    Frames(20);
    EXPECT_EQ(Boxes(), 0);
}

TEST_F(MsgBoxTest, ButtonsAnswerUntilTheBoxLeaves) {
    engine::Node* box = Open("Next", "Back");
    // The buttons' scale and heights share this factor, 0.7875, which puts cancel at 47.25 and ok
    // above it at 126.
    const float m = 720 * 0.7f / 640;
    auto* ok = dynamic_cast<StageButton*>(box->GetChildByName("stageb1"));
    auto* cancel = dynamic_cast<StageButton*>(box->GetChildByName("stageb2"));
    ASSERT_NE(ok, nullptr);
    ASSERT_NE(cancel, nullptr);
    EXPECT_FLOAT_EQ(ok->GetScale(), m);
    EXPECT_NEAR(cancel->GetPositionY(), 60 * m, 1e-3);
    EXPECT_NEAR(ok->GetPositionY(), 160 * m, 1e-3);
    // RestingButton gives a button only while the box stands still: null while it rises or leaves,
    // and null for an index past the last button.
    EXPECT_EQ(MsgBox::RestingButton(0), nullptr) << "not yet risen";
    Frames(20);
    EXPECT_EQ(MsgBox::RestingButton(0), ok->item);
    EXPECT_EQ(MsgBox::RestingButton(1), cancel->item);
    EXPECT_EQ(MsgBox::RestingButton(2), nullptr);
    Tap(OnScreen(ok));
    EXPECT_TRUE(Heard("mb:next"));
    // Heard searches all messages so far, so the list is emptied before the next tap.
    game->heard.clear();
    MsgBox::Hide();
    EXPECT_EQ(MsgBox::RestingButton(0), nullptr) << "leaving";
    Tap(OnScreen(cancel));
    EXPECT_FALSE(Heard("mb:back"));
}

TEST_F(MsgBoxTest, FullScreenBoxKeepsItsButtonsAboveTheBanner) {
    engine::Node* box = Open("Next", nullptr, true);
    EXPECT_EQ(box->GetContentSize().height, 1280);
    auto* ok = dynamic_cast<StageButton*>(box->GetChildByName("stageb1"));
    const float m = 720 * 0.7f / 640;
    const float banner = Ads::Get->GetBannerTopAsRatio() * 1280;
    EXPECT_GT(banner, 0);
    // A lone ok button takes the lowest place, raised by the banner's height. If the banner took a
    // tenth of the screen, that would be 47.25 + 128 = 175.25.
    EXPECT_NEAR(ok->GetPositionY(), 60 * m + banner, 0.5f);
}

TEST_F(MsgBoxTest, DimmedBoxVeilsTheScreenBelowIt) {
    engine::Node* box = Open("Next", nullptr, false, true);
    const float d = box->GetContentSize().height;
    engine::Node* veil = box->GetChildByName("veil");
    ASSERT_NE(veil, nullptr);
    EXPECT_EQ(veil->GetContentSize(), engine::Size(720, 1280 - d));
    // The veil hangs below the box as its child, so it covers the rest of the screen once the box
    // has risen. With d = 300 it is 980 high at y = -980, and the box rests at 980.
    EXPECT_EQ(veil->GetPosition(), engine::Vec2(0, -(1280 - d)));
    EXPECT_EQ(veil->GetOpacity(), 200);
    // With the cascade on, the box's own fade would also change the veil's opacity.
    EXPECT_FALSE(box->IsCascadeOpacityEnabled());
}

TEST_F(MsgBoxTest, ANewBoxWhileTheOldOneSlidesOutIsOpenThroughout) {
    Open("Next", nullptr);
    Frames(20);
    MsgBox::Hide();
    Open("Again", nullptr);
    EXPECT_EQ(Boxes(), 2);
    for (int i = 0; i < 20; ++i) {
        Frame();
        // Checked on each frame, because the old box is removed somewhere in this stretch and its
        // end must not close the new one.
        EXPECT_TRUE(MsgBox::IsOpen());
    }
    EXPECT_EQ(Boxes(), 1);
}

}  // namespace
