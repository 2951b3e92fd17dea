/*
 * Drives popups in a running game with injected touches, back keys and frames, then checks the
 * messages, the log and the nodes. A popup button sends its popup's name, a colon and a suffix to
 * the game, which shows up in Heard as a line such as "game upper:ok 2". The last number is the
 * message kind: 0 for a plain button, 1 for the back key, 2 for a popup button, 3 for the opening
 * notice. Heard grows until it is cleared, so a test clears it before comparing the whole list
 * later on. Settle lets animations finish; single frames are stepped where the animation itself is
 * under test.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

#include "engine/base/Log.h"
#include "engine/scene/Scale9Sprite.h"
#include "engine/scene/Sprite.h"
#include "framework/core/kvGraphics.h"
#include "framework/ui/kvLabel.h"
#include "tests/framework/ui/UITestGame.h"
#include "tests/support/LogCapture.h"

using uitest::Heard;

namespace {

class PopupTest : public uitest::Fixture {
protected:
    // Looks for a whole line, not a part of one, anywhere since the last clear. The kind number at
    // the end therefore has to match as well.
    bool HeardLine(const std::string& line) const {
        return std::find(Heard().begin(), Heard().end(), line) != Heard().end();
    }
    // Uses EXPECT and a fallback point because gtest's ASSERT macros cannot be used in a function
    // that returns a value. With a missing button the test is already marked as failed and goes on
    // with a default point instead of reading through null.
    engine::Vec2 ButtonCentre(kvUIPopup* popup, int index) {
        engine::Node* button = popup->GetButtonSprite(index);
        EXPECT_NE(button, nullptr);
        return button != nullptr ? WorldCentre(button) : engine::Vec2();
    }
    // GetBoundingBox fills its argument instead of returning the box; this wrapper lets a test
    // keep the result as a constant. The box is a snapshot, so it has to be taken again after a
    // rotation or a move.
    static engine::Rect PanelBox(kvUIPopup* popup) {
        engine::Rect box;
        popup->GetBoundingBox(box);
        return box;
    }
};

}  // namespace

// Two popups stacked over a screen; the upper one goes by each of the three ways a player closes
// a popup. The lower popup's buttons come back at once, the screen's only when the last popup
// goes, and then exactly once.
TEST_F(PopupTest, StackedPopupClosedByButtonBackKeyOrTapOutsideGivesTheLayerBelowBack) {
    enum Closer { BUTTON, BACK_KEY, TAP_OUTSIDE };
    for (Closer closer : {BUTTON, BACK_KEY, TAP_OUTSIDE}) {
        // The three passes share their assertions, so the trace adds the closer's number (0, 1 or
        // 2) to a failure message.
        SCOPED_TRACE(closer);
        Heard().clear();
        // Messages listed here are the ones the game mode reports as handled; others end up in the
        // log as unhandled.
        Mode()->handled = {"play"};
        uitest::CountingMenu* screen = AddScreenButton("play", engine::Vec2(360, 100));

        kvUIPopup* lower = OpenPopup("lower", kvUIPopupButtons::Ok);
        Settle();
        // The screen itself is layer 0, so the first popup gets layer 1 and the next one layer 2.
        // A menu takes touches only while its own layer is the current one.
        EXPECT_EQ(lower->layer, 1);
        EXPECT_FALSE(screen->IsEnabled());
        Tap(engine::Vec2(360, 100));  // the screen's button, through the popup's dim
        EXPECT_FALSE(HeardLine("game play 0"));

        // The last two arguments allow closing by the back key and by a tap outside. Each pass
        // switches on just the one it tests, so a popup that closed for another reason would be
        // noticed.
        kvUIPopup* upper = OpenPopup("upper", kvUIPopupButtons::Ok, closer == BACK_KEY, closer == TAP_OUTSIDE);
        EXPECT_EQ(upper->layer, 2);
        EXPECT_EQ(kvButtonLayerSelector::Get->curLayer, 2);
        EXPECT_FALSE(lower->buttonsMenu->IsEnabled());
        EXPECT_TRUE(upper->buttonsMenu->IsEnabled());
        Settle();

        if (closer == BUTTON) {
            Tap(ButtonCentre(upper, 0));
            EXPECT_TRUE(HeardLine("game upper:ok 2"));
        } else if (closer == BACK_KEY) {
            BackKey();
            // Heard still holds lines from earlier in this pass, so the absence of this one line
            // is checked and not an empty list.
            EXPECT_FALSE(HeardLine("game kvgame:back 1")) << "the popup took the key";
        } else {
            engine::Rect panel = PanelBox(upper);
            // Two units below the panel's top edge is still inside it. The tap shows that touching
            // the panel itself does not count as a tap outside, even with that way of closing
            // switched on.
            Tap(engine::Vec2(panel.GetMidX(), panel.GetMaxY() - 2));  // on the panel, off the button
            EXPECT_TRUE(upper->_IsOpen());
            // A tap quicker than a frame counts too.
            const engine::Vec2 outside = ToWindow(engine::Vec2(panel.GetMidX(), panel.GetMaxY() + 40));
            _backend->InjectTouchBegan(1, outside.x, outside.y);
            _backend->InjectTouchEnded(1, outside.x, outside.y);
            // Began and ended were both queued before this single frame, so the popup has to
            // notice a touch that it never sees held down.
            Frame();
        }
        // Closing: out of the list and its layer gone at once, its nodes until the animation ends.
        EXPECT_EQ(kvUIPopup::FindOpenedPopupByName("upper"), nullptr);
        EXPECT_EQ(kvButtonLayerSelector::Get->curLayer, 1);
        EXPECT_TRUE(lower->buttonsMenu->IsEnabled());
        EXPECT_NE(PopupRoot("upper"), nullptr);
        Settle();
        EXPECT_EQ(PopupRoot("upper"), nullptr) << "deleted after its closing animation";
        // The lower popup still holds layer 1, so the screen must stay disabled. A count of 0 also
        // rules out a short enable and disable in between, which the current state alone would not
        // show.
        EXPECT_FALSE(screen->IsEnabled());
        EXPECT_EQ(screen->reenabled, 0);

        Tap(ButtonCentre(lower, 0));
        EXPECT_TRUE(HeardLine("game lower:ok 2"));
        EXPECT_TRUE(screen->IsEnabled());
        EXPECT_EQ(screen->reenabled, 1);
        Settle();
        EXPECT_EQ(PopupRoot("lower"), nullptr);
        // Checked again after the closing animation: deleting the nodes must not enable the screen
        // a second time.
        EXPECT_EQ(screen->reenabled, 1);
        EXPECT_TRUE(kvButtonLayerSelector::Get->layers.empty());
        Tap(engine::Vec2(360, 100));
        EXPECT_TRUE(HeardLine("game play 0"));
        // The next pass adds its own button at the same spot; a leftover one would take or double
        // its taps.
        screen->RemoveFromParent();
    }
}

TEST_F(PopupTest, BackKeyGoesToTheTopMostPopupThatClosesOnItElseToTheGame) {
    BackKey();
    EXPECT_EQ(Heard(), (std::vector<std::string>{"game kvgame:back 1"}));

    // The third argument is false, so this popup does not close on the back key. The key then
    // passes through to the game although a popup is open.
    kvUIPopup* keeps = OpenPopup("keeps", kvUIPopupButtons::Ok, false);
    Settle();
    Heard().clear();
    BackKey();
    EXPECT_EQ(Heard(), (std::vector<std::string>{"game kvgame:back 1"}));
    EXPECT_TRUE(keeps->_IsOpen());

    kvUIPopup* closes = OpenPopup("closes", kvUIPopupButtons::Ok, true);
    Settle();
    Heard().clear();
    BackKey();
    // Empty means that closing by the back key sends neither a popup answer nor the game's own
    // back message.
    EXPECT_TRUE(Heard().empty());
    EXPECT_FALSE(closes->_IsOpen());
    EXPECT_TRUE(keeps->_IsOpen()) << "only the top-most popup";
}

TEST_F(PopupTest, QuitConfirmationQuitsOnYesAndOnTheBackKeyAndStaysOnNo) {
    kvUIPopup* quit = kvUI::Get->ShowQuitPopup();
    Settle();
    ASSERT_NE(quit->textLabel, nullptr);
    EXPECT_EQ(quit->textLabel->rawText, "Do you really want to quit?");
    // The opening may have added lines to Heard, so they are dropped before the answer is checked.
    Heard().clear();
    Tap(ButtonCentre(quit, 1));  // "no"
    EXPECT_TRUE(Heard().empty()) << "handled without the game";
    EXPECT_FALSE(quit->_IsOpen());
    Settle();

    quit = kvUI::Get->ShowQuitPopup();
    Settle();
    Heard().clear();
    Tap(ButtonCentre(quit, 0));  // "yes"
    // The line has no "game" in front: the quit answer is acted on without being offered to the
    // game mode, just as "no" was above.
    EXPECT_EQ(Heard(), (std::vector<std::string>{"quit"}));
    Settle();

    // The quit popup does not close on the back key, yet the key quits when it is on top.
    kvUI::Get->ShowQuitPopup();
    Settle();
    Heard().clear();
    BackKey();
    EXPECT_EQ(Heard(), (std::vector<std::string>{"quit"}));
}

TEST_F(PopupTest, OpensCentredOverTheDimmedFrameAndSlidesDownWhileFadingIn) {
    kvUIPopup* popup = OpenPopup("ask", kvUIPopupButtons::YesNo);
    EXPECT_EQ(Heard(), (std::vector<std::string>{"game  3"})) << "the opening notice, kind 3";
    // Read before any frame has run, so this is the closed place where the slide starts. The y
    // axis points up, so sliding down makes the value smaller.
    const float closedY = popup->bg->GetPositionY();
    Frames(3);
    EXPECT_LT(popup->bg->GetPositionY(), closedY);
    // Strictly between 0 and 255 after three frames: the fade has begun and is not over. A popup
    // that appeared at once would fail here.
    EXPECT_GT(popup->bg->GetOpacity(), 0);
    EXPECT_LT(popup->bg->GetOpacity(), 255);
    Settle();
    const engine::Rect panel = PanelBox(popup);
    EXPECT_NEAR(panel.GetMidX(), WIDTH / 2.0f, 0.5f);
    EXPECT_NEAR(panel.GetMidY(), HEIGHT / 2.0f, 0.5f);
    EXPECT_NEAR(panel.size.width, 0.96f * WIDTH, 0.5f);
    EXPECT_GT(closedY, popup->bg->GetPositionY());
    EXPECT_EQ(popup->inner->GetOpacity(), 255);
    // The dim covers the whole frame in the dimming colour at its alpha.
    ASSERT_NE(popup->fsBg, nullptr);
    EXPECT_NEAR(popup->fsBg->GetContentSize().width * popup->fsBg->GetScaleX(), WIDTH, 0.01f);
    EXPECT_NEAR(popup->fsBg->GetContentSize().height * popup->fsBg->GetScaleY(), HEIGHT, 0.01f);
    EXPECT_EQ(popup->fsBg->GetOpacity(), kvUIPopup::DEFAULT_FULLSCREEN_BG_COLOR.a);
    EXPECT_EQ(popup->fsBg->GetColor(), engine::Color3B(255, 255, 255));
    // Both buttons equal, spread in thirds of the panel (the panel is wide enough here).
    engine::Node* yes = popup->GetButtonSprite(0);
    engine::Node* no = popup->GetButtonSprite(1);
    EXPECT_EQ(yes->GetContentSize(), no->GetContentSize());
    const float g = popup->inner->GetScale();
    // Button positions are in the unscaled coordinates of the inner node, so the distance is
    // multiplied by its scale to compare it with the frame. Two buttons stand at one third and two
    // thirds of the panel, which leaves one third between them.
    EXPECT_NEAR((no->GetPositionX() - yes->GetPositionX()) * g, 0.96f * WIDTH / 3.0f, 0.5f);

    Heard().clear();
    Tap(ButtonCentre(popup, 0));
    EXPECT_EQ(Heard(), (std::vector<std::string>{"game ask:yes 2"}));
    Frames(9);  // partway: fading out and sliding back up
    // The panel box was measured while the popup was open, so its middle is the open place. Being
    // above it means that the popup is on its way back up.
    EXPECT_GT(popup->bg->GetPositionY(), panel.GetMidY());
    EXPECT_LT(popup->bg->GetOpacity(), 255);
    Frames(10);
    // Nineteen frames after the tap the nodes must be gone; this bounds the length of the closing
    // animation.
    EXPECT_EQ(PopupRoot("ask"), nullptr);
}

// The row of buttons stands centred on the panel, evenly spaced, whatever its count: a row shifted
// sideways keeps its spacing, so only the centres' mean shows it.
TEST_F(PopupTest, ButtonRowIsCentredOnThePanelForOneTwoOrThreeButtons) {
    const kvUIPopupButtonDef a("A", "a", KVPOPUP_BTN_GREEN, KVUI_BUTTON, 1.0f);
    const kvUIPopupButtonDef b("B", "b", KVPOPUP_BTN_RED, KVUI_BUTTON, 1.0f);
    const kvUIPopupButtonDef c("C", "c", KVPOPUP_BTN_GREEN, KVUI_BUTTON, 1.0f);
    const std::vector<std::vector<kvUIPopupButtonDef>> rows = {{a}, {a, b}, {a, b, c}};
    for (const std::vector<kvUIPopupButtonDef>& row : rows) {
        SCOPED_TRACE(row.size());
        kvUIPopup* popup = OpenPopup("row", row);
        Settle();
        const engine::Rect panel = PanelBox(popup);
        float sum = 0;
        std::vector<float> xs;
        for (size_t i = 0; i < row.size(); ++i) {
            const engine::Vec2 centre = ButtonCentre(popup, static_cast<int>(i));
            xs.push_back(centre.x);
            sum += centre.x;
        }
        // For centres at 100, 200 and 300 the mean is 200, the panel's middle. Shifted by 30 they
        // would still be 100 apart, but the mean would be 230.
        EXPECT_NEAR(sum / static_cast<float>(xs.size()), panel.GetMidX(), 0.5f);
        // Starts at the third button, because a row of one or two has no second gap to compare
        // with the first.
        for (size_t i = 2; i < xs.size(); ++i) {
            EXPECT_NEAR(xs[i] - xs[i - 1], xs[1] - xs[0], 0.5f);
        }
        for (float x : xs) {
            EXPECT_GT(x, panel.GetMinX());
            EXPECT_LT(x, panel.GetMaxX());
        }
        // Closes without animation, so the next pass can open a popup of the same name with no old
        // nodes left under it.
        popup->Close(true);
    }
}

TEST_F(PopupTest, ButtonWithoutMessageSuffixClosesQuietlyAndUnhandledAnswersAreLogged) {
    engine::LogCapture log;
    kvUIPopup* quiet = OpenPopup("quiet", kvUIPopupButtons::OkNoUIMessage);
    Settle();
    Tap(ButtonCentre(quiet, 0));
    // The game still hears the answer, with nothing after the colon. Only the last line is
    // compared, since the opening notice came before it.
    EXPECT_EQ(Heard().back(), "game quiet: 2");
    EXPECT_FALSE(quiet->_IsOpen());
    EXPECT_EQ(log.CountContaining("unhandled"), 0);
    Settle();

    kvUIPopup* loud = OpenPopup("loud", kvUIPopupButtons::Ok);
    Settle();
    Tap(ButtonCentre(loud, 0));
    EXPECT_TRUE(log.Contains("unhandled ui message loud:ok (popup)"));

    // The same kind of answer as "loud:ok", but this time the game handles it, so nothing may be
    // logged.
    Mode()->handled = {"handled:ok"};
    kvUIPopup* handled = OpenPopup("handled", kvUIPopupButtons::Ok);
    Settle();
    log.Clear();
    Tap(ButtonCentre(handled, 0));
    EXPECT_EQ(log.CountContaining("unhandled"), 0);
}

TEST_F(PopupTest, PopupButtonsTakeTouchesFourTenthsBeyondTheirImage) {
    kvUIPopup* popup = OpenPopup("big", kvUIPopupButtons::Ok);
    Settle();
    engine::Node* button = popup->GetButtonSprite(0);
    // A bounding box is given in the coordinates of the node's parent, so it is the parent's
    // transform that takes it to the world.
    engine::Rect box = button->GetParent()->GetNodeToWorldTransform().ApplyRect(button->GetBoundingBox());
    // 1.4 × the box about its centre: 20 % of the width beyond each side.
    const float inside = box.GetMaxX() + 0.18f * box.size.width;
    const float outside = box.GetMaxX() + 0.22f * box.size.width;
    // The miss comes first because the hit closes the popup. For a box from 0 to 100 the touch
    // area ends at 120, so the taps land at 122 and 118.
    Tap(engine::Vec2(outside, box.GetMidY()));
    EXPECT_TRUE(popup->_IsOpen());
    Tap(engine::Vec2(inside, box.GetMidY()));
    EXPECT_FALSE(popup->_IsOpen());
}

TEST_F(PopupTest, FollowsARotationWithoutAnimationAndStaysOpen) {
    kvUIPopup* popup = OpenPopup("turn", kvUIPopupButtons::Ok);
    Frames(5);  // still opening
    // Swapping width and height turns the frame. From here on the frame is HEIGHT wide and WIDTH
    // high, which is why the expected values below look reversed.
    _backend->SetFrameSize(HEIGHT, WIDTH);
    Frames(2);
    EXPECT_TRUE(popup->_IsOpen());
    EXPECT_EQ(popup->inner->GetNumberOfRunningActions(), 0u) << "put straight on its open place";
    EXPECT_EQ(popup->inner->GetPosition(), popup->openPos);
    const engine::Rect panel = PanelBox(popup);
    EXPECT_NEAR(panel.size.width, 0.96f * HEIGHT, 0.5f);
    EXPECT_NEAR(panel.GetMidX(), HEIGHT / 2.0f, 0.5f);
    EXPECT_NEAR(panel.GetMidY(), WIDTH / 2.0f, 0.5f);
    EXPECT_NEAR(popup->fsBg->GetContentSize().width * popup->fsBg->GetScaleX(), HEIGHT, 0.01f);
    Tap(ButtonCentre(popup, 0));
    EXPECT_FALSE(popup->_IsOpen());
}

TEST_F(PopupTest, LeavingTheScreenClosesEveryPopupAtOnce) {
    OpenPopup("one", kvUIPopupButtons::Ok);
    OpenPopup("two", kvUIPopupButtons::YesNo);
    // One frame only, so both popups are still opening when the screen goes. Leaving has to clean
    // up popups in the middle of an animation too.
    Frame();
    _game->SetGameModeId(1);  // the same screen again: the old one exits
    Frames(2);
    EXPECT_FALSE(kvUIPopup::IsAnyPopupOpened());
    EXPECT_EQ(PopupRoot("one"), nullptr);
    EXPECT_EQ(PopupRoot("two"), nullptr);
    EXPECT_TRUE(kvButtonLayerSelector::Get->layers.empty());
    EXPECT_EQ(kvButtonLayerSelector::Get->curLayer, 0);
}

TEST_F(PopupTest, PopupThatHidesThoseBelowShowsThemAgainWhenItCloses) {
    kvUIPopup* below = OpenPopup("below", kvUIPopupButtons::Ok);
    kvUIPopup* hider = kvUIPopup::Create("hider");
    hider->params.text = "Alone";
    hider->params.buttons = kvUIPopupButtons::Ok;
    // The parameters are read when the popup opens, so they are all set between Create and Open.
    hider->params.hidePopupsBelow = true;
    hider->Open();
    // Its layer (2) is known before the rule runs: the popup below is hidden from the start.
    EXPECT_FALSE(below->root->IsVisible());
    EXPECT_TRUE(hider->root->IsVisible());
    Settle();
    Tap(ButtonCentre(hider, 0));
    // Checked without waiting for the closing animation: the popup below is back as soon as the
    // upper one starts to close.
    EXPECT_TRUE(below->root->IsVisible());
}

// ---- faults ----

TEST_F(PopupTest, SecondCloseAndReopeningAreRefused) {
    uitest::CountingMenu* screen = AddScreenButton("play", engine::Vec2(360, 100));
    kvUIPopup* under = OpenPopup("under", kvUIPopupButtons::Ok);
    // On the same layer as the one below: a second pop would take the layer of that one.
    kvUIPopup* popup = kvUIPopup::Create("twice");
    popup->params.buttons = kvUIPopupButtons::Ok;
    popup->params.layer = 1;
    int closings = 0;
    // Runs inside the popup's own close, so the inner call tests reentry. Without a guard it would
    // call this function again and again, and the count would pass 1.
    popup->params.onClose = [&closings, popup](bool) {
        ++closings;
        popup->Close(true);  // from its own close: ignored
    };
    popup->Open();
    Settle();
    engine::LogCapture log;
    popup->Open();
    EXPECT_TRUE(log.Contains("already used popup"));
    // One entry for each of the two open popups, both on layer 1. A third would mean that the
    // refused Open had pushed a layer before it noticed.
    EXPECT_EQ(kvButtonLayerSelector::Get->layers, (std::list<int>{1, 1})) << "no second layer";
    int roots = 0;
    for (engine::Node* child : _game->GetScene()->GetChildren()) {
        roots += child->GetName() == "popup main (twice)" ? 1 : 0;
    }
    EXPECT_EQ(roots, 1);

    // Close-on-button, then the caller's own Close, then an immediate one mid-animation.
    Tap(ButtonCentre(popup, 0));
    popup->Close(false);
    Frames(3);
    popup->Close(true);
    // Of the two equal entries exactly one may go. If each close request removed one, the list
    // would be empty here and the screen would come back under an open popup.
    EXPECT_EQ(kvButtonLayerSelector::Get->layers, (std::list<int>{1})) << "the layer below stays pushed";
    EXPECT_FALSE(screen->IsEnabled());
    EXPECT_TRUE(under->buttonsMenu->IsEnabled());
    Settle();
    // Four close requests were made: the button, the call from onClose, Close(false) and
    // Close(true). Only the first one counts.
    EXPECT_EQ(closings, 1);
    EXPECT_EQ(PopupRoot("twice"), nullptr);
    Tap(ButtonCentre(under, 0));
    EXPECT_TRUE(screen->IsEnabled());
    EXPECT_EQ(screen->reenabled, 1);
}

TEST_F(PopupTest, RelayoutDuringTheClosingAnimationDoesNotStopTheDelete) {
    kvUIPopup* popup = OpenPopup("ghost", kvUIPopupButtons::Ok);
    Settle();
    popup->Close(false);
    Frames(5);
    _backend->SetFrameSize(HEIGHT, WIDTH);  // a rotation halfway through the fade
    Frames(2);
    engine::Node* root = PopupRoot("ghost");
    ASSERT_NE(root, nullptr);
    // An open popup is put straight on its place by a rotation, with its actions stopped. A
    // closing one must keep them, because the delete comes at the end of that animation.
    EXPECT_GT(popup->inner->GetNumberOfRunningActions(), 0u) << "the closing slide goes on";
    Settle();
    EXPECT_EQ(PopupRoot("ghost"), nullptr);
}

TEST_F(PopupTest, MenuMadeWhileAPopupIsUpCannotBePressedThroughIt) {
    Mode()->handled = {"late"};
    kvUIPopup* popup = OpenPopup("first", kvUIPopupButtons::Ok);
    Settle();
    kvUILayoutableMenu* late = kvUI::CreateMenu(Mode(), "late menu");
    kvUI::CreateButton(late, "popup_button_green", "late", KVUI_BUTTON)->SetPosition(engine::Vec2(360, 100));
    // The menu did not exist when the popup took over the layer, so it has to look at the current
    // layer when it is made.
    EXPECT_FALSE(late->IsEnabled());
    Tap(engine::Vec2(360, 100));
    EXPECT_FALSE(HeardLine("game late 0"));
    Tap(ButtonCentre(popup, 0));
    Tap(engine::Vec2(360, 100));
    EXPECT_TRUE(HeardLine("game late 0"));
}

TEST_F(PopupTest, LongMessageReachesTheGameWithoutClosingTheNamedPopup) {
    kvUIPopup* popup = OpenPopup("named", kvUIPopupButtons::Ok);
    Settle();
    const std::string suffix(60, 'x');
    engine::LogCapture log;
    // Six characters of "named:" and 60 more make 66, which is over the limit. The call returns
    // false because the game did not handle the message.
    EXPECT_FALSE(kvUI::Get->UICallback("named:" + suffix, KVUI_BUTTON));
    EXPECT_TRUE(popup->_IsOpen());
    EXPECT_TRUE(log.Contains("ui message too long to name a popup: named:" + suffix));
    EXPECT_TRUE(HeardLine("game named:" + suffix + " 0")) << "whole, not cut to a buffer";
    // At the limit the name part is still read.
    EXPECT_FALSE(kvUI::Get->UICallback("named:" + std::string(57, 'x'), KVUI_BUTTON));
    EXPECT_FALSE(popup->_IsOpen());
}

// A split panel with a text that fits draws the text above its bands and does not scroll; one
// whose text is taller than the window opens on the beginning of the text, scrolls under the
// bands when dragged, and leaves from where it was scrolled to.
TEST_F(PopupTest, ScrollablePopupScrollsOnlyATextTallerThanItsWindow) {
    auto make = [](const std::string& name, int lines) {
        kvUIPopup* popup = kvUIPopup::Create(name);
        std::string text = "Line 1";
        for (int i = 2; i <= lines; ++i) {
            text += "\nLine " + std::to_string(i);
        }
        popup->params.text = text;
        popup->params.buttons = kvUIPopupButtons::Ok;
        popup->params.scrollable = true;
        popup->params.bordersAboveInner = true;
        popup->params.maxHeight = 100;  // never scaled down: a long text scrolls instead
        return popup->Open();
    };
    kvUIPopup* small = make("small", 3);
    Settle();
    // Order 4 puts the content above the bands, order 2 below them. A text that scrolls must go
    // under the bands so that they cover what leaves the window.
    EXPECT_EQ(small->inner->GetLocalZOrder(), 4);
    EXPECT_FALSE(small->IsSwipeActive());
    ASSERT_NE(small->borders, nullptr);
    for (int tag : {kvUIPopup::TOP_PIECE_TAG, kvUIPopup::BOTTOM_PIECE_TAG}) {
        EXPECT_NE(small->borders->GetChildByTag(tag), nullptr);
    }
    EXPECT_NE(small->bg->GetChildByTag(kvUIPopup::MIDDLE_PIECE_TAG), nullptr);
    Tap(ButtonCentre(small, 0));
    Settle();

    kvUIPopup* tall = make("tall", 60);
    Settle();
    EXPECT_EQ(tall->inner->GetLocalZOrder(), 2) << "under the bands";
    const engine::Rect panel = PanelBox(tall);
    EXPECT_NEAR(panel.size.height, HEIGHT, 0.5f) << "capped at the safe area";
    engine::Node* top = tall->borders->GetChildByTag(kvUIPopup::TOP_PIECE_TAG);
    // The window begins below the top band. The band's height is in unscaled units, so it is
    // multiplied by the scale of the borders before it is taken from the panel's top.
    const float windowTop = panel.GetMaxY() - top->GetContentSize().height * tall->borders->GetScale();
    const engine::Rect text = tall->textLabel->GetParent()->GetNodeToWorldTransform().ApplyRect(
        tall->textLabel->GetBoundingBox());
    EXPECT_NEAR(text.GetMaxY(), windowTop, 1.0f) << "opens on the first line";

    const float before = tall->inner->GetPositionY();
    const engine::Vec2 from(panel.GetMidX(), panel.GetMidY());
    engine::Vec2 w = ToWindow(from);
    _backend->InjectTouchBegan(1, w.x, w.y);
    Frame();
    for (int i = 1; i <= 10; ++i) {
        // Window y runs downwards, so subtracting moves the finger up: 30 a frame, 300 in all. The
        // content follows it and its y grows.
        _backend->InjectTouchMoved(1, w.x, w.y - 30.0f * i);
        Frame();
        if (i == 5) {
            EXPECT_TRUE(tall->IsSwipeActive());
        }
    }
    _backend->InjectTouchEnded(1, w.x, w.y - 300);
    Frames(60);
    const float scrolled = tall->inner->GetPositionY() - before;
    // Less than the finger's 300, because the content follows only from the point where the swipe
    // takes the finger.
    EXPECT_GT(scrolled, 250.0f);

    const float at = tall->inner->GetPositionY();
    tall->Close(false);
    Frame();
    EXPECT_NEAR(tall->inner->GetPositionY(), at, 2.0f) << "leaves from where it was, without a jump";
    Settle();
    EXPECT_EQ(PopupRoot("tall"), nullptr);
}

// The popup is scaled so that a number of reference letters (the font's glyph 128) fills the
// safe-area width: 15 at an aspect ratio of 0.5 or less, 30 at 2 or more, linear between.
TEST_F(PopupTest, ScaleComesFromTheReferenceLetterAndTheAspectRatio) {
    const float ref = kvUI::Get->GetRefSize();
    // The expected values divide by this size, so a zero has to end the test here.
    ASSERT_GT(ref, 0);
    struct Case {
        int width, height;
        float letters;
    };
    // At 800 x 800 the ratio is 1, a third of the way from 0.5 to 2, which gives 15 + 15 / 3 = 20
    // letters of 40 pixels. At 900 x 720 the ratio is 1.25, halfway, which gives 22.5. The ratios
    // of 1/3 and 3 lie outside the range and stay at 15 and 30.
    for (Case c : {Case{600, 1200, 15}, Case{500, 1500, 15}, Case{800, 800, 20}, Case{1200, 600, 30},
                   Case{1500, 500, 30}, Case{900, 720, 22.5f}}) {
        _backend->SetFrameSize(c.width, c.height);
        Frame();
        EXPECT_NEAR(kvUIPopup::ScaleDependingOnFontAndAspectRatio(1.0f), c.width / c.letters / ref, 1e-4f)
            << c.width << "x" << c.height;
        EXPECT_NEAR(kvUIPopup::ScaleDependingOnFontAndAspectRatio(2.0f), 2 * c.width / c.letters / ref, 1e-4f);
    }
}

TEST_F(PopupTest, LongTextWrapsAtNineTenthsOfTheWidthAndATallPopupShrinksToFit) {
    std::string text = "A long text that cannot stand on one line of a phone held upright, so it wraps.";
    kvUIPopup* wide = kvUIPopup::Create("wide");
    wide->params.text = text;
    wide->Open();
    Settle();
    const float g = kvUIPopup::ScaleDependingOnFontAndAspectRatio(1.0f);
    // The label measures in its own units before scaling, so the limit in frame units is divided
    // by the popup's scale.
    EXPECT_NEAR(wide->textLabel->GetMaxLineWidth(), 0.9f * WIDTH / g, 0.01f);
    EXPECT_GT(wide->textLabel->GetStringNumLines(), 1);
    EXPECT_LE(wide->textLabel->GetContentSize().width * wide->inner->GetScale(), 0.9f * WIDTH + 0.5f);
    wide->Close(true);

    for (int i = 0; i < 6; ++i) {
        // Each pass doubles the text, so six passes give 64 copies, one below the other.
        text += "\n" + text;
    }
    kvUIPopup* tall = kvUIPopup::Create("tall");
    tall->params.text = text;
    tall->Open();
    Settle();
    EXPECT_LT(tall->inner->GetScale(), g);
    EXPECT_LE(PanelBox(tall).size.height, HEIGHT + 0.5f);
    // Takes the label's box up one parent at a time, through the scaled content, into the world,
    // so the check sees the size after shrinking.
    engine::Rect content = tall->inner->GetParent()->GetNodeToWorldTransform().ApplyRect(
        tall->textLabel->GetParent()->GetNodeToParentTransform().ApplyRect(tall->textLabel->GetBoundingBox()));
    EXPECT_GE(content.GetMinY(), -0.5f);
    EXPECT_LE(content.GetMaxY(), HEIGHT + 0.5f);
}

// Each fault the popup's caller can make is logged, and the popup still opens and closes.
TEST_F(PopupTest, CallerFaultsAreLoggedAndThePopupStillWorks) {
    struct Case {
        const char* log;
        // Runs after the ordinary parameters are set and before Open, so each case spoils just one
        // thing in a popup that would otherwise work.
        std::function<void(kvUIPopup*)> setUp;
    };
    const Case cases[] = {
        {"Unhandled position", [](kvUIPopup* p) { p->params.position = kvUIPopupPosition(3); }},
        {"Unhandled position", [](kvUIPopup* p) { p->params.position = kvUIPopupPosition(6); }},
        {"combination of scroll and above inner invalid", [](kvUIPopup* p) { p->params.scrollable = true; }},
        {"additional node already has a parent?",
         [this](kvUIPopup* p) {
             p->params.additionalNode = engine::Node::Create();
             p->params.additionalNode->SetContentSize(engine::Size(50, 50));
             // Gives the node a parent before the popup gets it. The check after Open expects it
             // to have been moved under the popup's inner node all the same.
             Mode()->AddChild(p->params.additionalNode);
         }},
        {"unsupported bg_type",
         [](kvUIPopup* p) {
             p->params.buttons = {kvUIPopupButtonDef("odd", "odd", kvUIPopupBtnType(7), KVUI_BUTTON, 1.0f)};
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.log);
        engine::LogCapture log;
        kvUIPopup* popup = kvUIPopup::Create("faulty");
        popup->params.text = "Text";
        popup->params.buttons = kvUIPopupButtons::Ok;
        c.setUp(popup);
        popup->Open();
        Settle();
        EXPECT_TRUE(log.Contains(c.log));
        const engine::Rect panel = PanelBox(popup);
        EXPECT_NEAR(panel.GetMidY(), HEIGHT / 2.0f, 1.0f) << "on the centre line";
        if (popup->params.additionalNode != nullptr) {
            EXPECT_EQ(popup->params.additionalNode->GetParent(), popup->inner);
        }
        // Tapping the first button works for the unsupported button type too, so that fault must
        // still leave a button that can be pressed.
        Tap(ButtonCentre(popup, 0));
        EXPECT_FALSE(popup->_IsOpen());
        Settle();
    }
    engine::LogCapture log;
    kvUIPopup* bare = OpenPopup("bare", kvUIPopupButtons::None);
    // Asking for a button that is not there gives null, which the caller has to check before using
    // it.
    EXPECT_EQ(bare->GetButtonSprite(0), nullptr);
    EXPECT_TRUE(log.Contains("No buttons node?"));
}
