// The cloud dialog played with taps on the desktop cloud: connect with a wait box, save now,
// disconnect, and a failed sign-in's error box; its state machine's refusals.
#include "game/online/CloudAchUI.h"

#include <gtest/gtest.h>

#include <memory>

#include "OnlineTestUtil.h"
#include "game/DrawnSpanGame.h"
#include "engine/scene/MenuItem.h"
#include "framework/online/kvCloudSave.h"
#include "framework/core/kvLoc.h"
#include "framework/online/kvGPGDesktop.h"
#include "framework/ui/kvLabel.h"
#include "framework/ui/kvUIPopup.h"
#include "game/menus/MenuWidgets.h"
#include "game/progress/SaveLegacy.h"
#include "tests/support/LogCapture.h"

namespace {

class CloudDialogTest : public DrawnSpanGameFixture {
protected:
    static constexpr int WIDTH = 270;
    static constexpr int HEIGHT = 480;

    // Hides the base method of the same name and fixes the window size, which Tap relies on to
    // turn y over.
    void LaunchDrawn() {
        DrawnSpanGameFixture::LaunchDrawn(WIDTH, HEIGHT);
        Settle();  // the silent sign-in at start
    }
    CloudAchUI& Dialog() { return game->_cloudUI; }
    // Cloud steps and the frames that deliver them, then the popups' animations.
    void Settle(int frames = 30) {
        // Waits for the provider first, then runs frames to deliver its results. A delivered
        // result may start another request, so frames 0, 10 and 20 of the default 30 wait again,
        // and the frames after the last wait are left for animations.
        cloud.Provider().WaitIdle();
        for (int i = 0; i < frames; ++i) {
            Frame();
            if (i % 10 == 0) cloud.Provider().WaitIdle();
        }
    }
    // Taps the centre of a node. World y grows upwards while the injected touch counts from the
    // top, so world y 100 becomes 480 - 100 = 380. Press and release each get a frame of their
    // own. A null node fails the test but leaves only this helper, so the caller carries on.
    void Tap(engine::Node* node) {
        ASSERT_NE(node, nullptr);
        engine::Size size = node->GetContentSize();
        engine::Vec2 p = node->ConvertToWorldSpace(engine::Vec2(size.width / 2, size.height / 2));
        _backend->InjectTouchBegan(1, p.x, HEIGHT - p.y);
        Frame();
        _backend->InjectTouchEnded(1, p.x, HEIGHT - p.y);
        Frame();
    }
    // A node can be flagged visible while a hidden parent keeps it off the screen, so the whole
    // chain up to the root is checked.
    bool Visible(engine::Node* node) {
        for (; node != nullptr; node = node->GetParent()) {
            if (!node->IsVisible()) return false;
        }
        return true;
    }

    // Exists before the game is launched, so a test can set Options first and have the silent
    // sign-in at launch follow them.
    DesktopCloud cloud;
};

TEST_F(CloudDialogTest, ConnectSaveAndDisconnectWithTaps) {
    cloud.Options().delayMs = 30;  // long enough for the wait box to show
    LaunchDrawn();
    Dialog().Open();
    Settle();
    // Both buttons exist at all times and only their visibility changes: index 0 connects, index 1
    // disconnects.
    ASSERT_EQ(Dialog()._connectionButtons.size(), 2u);
    EXPECT_TRUE(Visible(Dialog()._connectionButtons[0]));
    EXPECT_FALSE(Visible(Dialog()._connectionButtons[1]));
    EXPECT_FALSE(Visible(Dialog()._saveButton));
    Photograph("cloud-dialog.png");

    // Holding the provider keeps the sign-in pending, so the CONNECTING state and its wait box can
    // be checked without racing against the delay.
    cloud.Provider().Hold();
    Tap(Dialog()._connectionButtons[0]);
    // A plain frame rather than Settle, which would wait for a provider that is being held.
    Frame();
    EXPECT_EQ(Dialog()._curState, CloudAchUI::CONNECTING);
    EXPECT_NE(Dialog()._subPopup, nullptr);  // "PleaseWait" while the sign-in runs
    EXPECT_FALSE(Visible(Dialog()._connectionButtons[0]));
    cloud.Provider().Release();
    Settle();
    // Once the sign-in is delivered, the state falls back to NONE, the wait box goes and the two
    // buttons swap.
    EXPECT_EQ(kvGPG::Get->GetConnectionState(), GPG_CONNECTED);
    EXPECT_EQ(Dialog()._curState, CloudAchUI::NONE);
    EXPECT_EQ(Dialog()._subPopup, nullptr);
    EXPECT_TRUE(Visible(Dialog()._connectionButtons[1]));
    EXPECT_TRUE(Visible(Dialog()._saveButton));
    Photograph("cloud-dialog-connected.png");

    // The sign-in brought a load and its merge; "save now" writes the snapshot.
    game->_progress->levelStates[3][3] = 2;
    Tap(Dialog()._saveButton);
    Settle();
    EXPECT_TRUE(log.Contains("event ui action=cloudsaveui_save"));
    EXPECT_TRUE(cloud.Read().exists);

    Tap(Dialog()._connectionButtons[1]);
    Settle();
    EXPECT_EQ(kvGPG::Get->GetConnectionState(), GPG_DISCONNECTED);
    EXPECT_TRUE(Visible(Dialog()._connectionButtons[0]));

    // Its own OK closes the dialog and drops every reference to it.
    ASSERT_NE(Dialog()._mainPopup, nullptr);
    Tap(Dialog()._mainPopup->GetButtonSprite(0));
    Settle();
    EXPECT_EQ(Dialog()._mainPopup, nullptr);
    EXPECT_TRUE(Dialog()._connectionButtons.empty());
    EXPECT_TRUE(log.Contains("event ui action=cloudsaveui_close"));
}

TEST_F(CloudDialogTest, FailedSignInShowsItsErrorUntilOk) {
    // Set before the launch, so the silent sign-in fails as well and leaves an error that opening
    // the dialog has to clear. The box checked after the tap can then come only from that tap.
    cloud.Options().signIn = kvGPGDesktopOptions::SIGN_IN_CANCEL;
    LaunchDrawn();
    Dialog().Open();
    Settle();
    EXPECT_EQ(Dialog()._subPopup, nullptr) << "opening clears the silent sign-in's error";
    Tap(Dialog()._connectionButtons[0]);
    Settle();
    ASSERT_NE(Dialog()._subPopup, nullptr);
    EXPECT_NE(Dialog()._subPopup->params.text.find("ERROR_CANCELED"), std::string::npos);
    Photograph("cloud-dialog-error.png");
    Tap(Dialog()._subPopup->GetButtonSprite(0));
    Settle();
    EXPECT_EQ(Dialog()._subPopup, nullptr);
    EXPECT_TRUE(log.Contains("event ui action=cloudsaveui_error_ok"));
    EXPECT_TRUE(Visible(Dialog()._connectionButtons[0]));  // try again
}

TEST_F(CloudDialogTest, TheMenusCloudButtonTellsHowASignInEndedThenOpensTheDialog) {
    cloud.Options().signIn = kvGPGDesktopOptions::SIGN_IN_CANCEL;
    LaunchDrawn();
    // The button acts on the connection state: signed out, a tap starts a sign-in and a message
    // box tells its result; signed in, a tap opens the dialog. The rest of the test walks through
    // these in order.
    ASSERT_EQ(kvGPG::Get->GetConnectionState(), GPG_DISCONNECTED);
    // The menu's cloud button: whichever face shows, its item is named after its message.
    auto cloudButton = [this]() {
        // Looks the button up afresh for each tap, since the visible face may change with the
        // connection. The null check keeps the first match, and the cast skips nodes of that name
        // that cannot be tapped.
        engine::Node* found = nullptr;
        game->GetScene()->Enumerate([&](engine::Node* n) {
            if (found == nullptr && n->GetName() == "options:gpgui:gpg" && dynamic_cast<engine::MenuItem*>(n) != nullptr &&
                Visible(n)) {
                found = n;
            }
        });
        return found;
    };
    // Gives an empty text when no box is open, so a match with a message also proves that the box
    // is showing.
    auto boxText = [this]() {
        engine::Node* box = game->GetScene()->GetChildByName(MenuWidgets::BOX_NAME);
        auto* label = box != nullptr ? box->GetChildByName<kvLabel>("label") : nullptr;
        return MenuWidgets::IsBoxOpen() && label != nullptr ? label->rawText : std::string();
    };
    auto closeBox = [this]() {
        engine::Node* ok = nullptr;
        game->GetScene()->Enumerate([&](engine::Node* n) {
            if (ok == nullptr && n->GetName() == "mb:close" && dynamic_cast<engine::MenuItem*>(n) != nullptr) ok = n;
        });
        Tap(ok);
        // The closing has to play out before the box is checked.
        Settle();
        EXPECT_FALSE(MenuWidgets::IsBoxOpen());
    };

    // A failed sign-in: the player reads why, not only the button turning back.
    Tap(cloudButton());
    Settle();
    EXPECT_EQ(kvGPG::Get->GetConnectionState(), GPG_DISCONNECTED);
    const std::string failed = boxText();
    // rfind from position 0 can match only at the start, so this tests that the text begins with
    // the message; the error name follows somewhere after it.
    EXPECT_EQ(failed.rfind(kvLoc::Get->GetText("no_connection"), 0), 0u) << failed;
    EXPECT_NE(failed.find("ERROR_CANCELED"), std::string::npos) << failed;
    Photograph("cloud-button-failed.png");
    closeBox();

    // A sign-in that works says so.
    cloud.Provider().SetSignInOutcome(kvGPGDesktopOptions::SIGN_IN_OK);
    Tap(cloudButton());
    Settle();
    ASSERT_EQ(kvGPG::Get->GetConnectionState(), GPG_CONNECTED);
    EXPECT_EQ(boxText(), kvLoc::Get->GetText("gpgsignedin"));
    Photograph("cloud-button-signed-in.png");
    closeBox();

    // Signed in, the button opens the dialog: save now, load, sign out.
    Tap(cloudButton());
    Settle();
    ASSERT_NE(Dialog()._mainPopup, nullptr);
    EXPECT_EQ(kvGPG::Get->GetConnectionState(), GPG_CONNECTED) << "the tap does not sign out";
    EXPECT_TRUE(Visible(Dialog()._saveButton));
    EXPECT_TRUE(Visible(Dialog()._loadButton));
    EXPECT_TRUE(Visible(Dialog()._connectionButtons[1]));
    Photograph("cloud-dialog-from-menu.png");
    // The earlier sign-in may have logged loads of its own, so the check is for exactly one more
    // than before the tap.
    const int loads = log.Count("GPG: Yay! we loaded data");
    Tap(Dialog()._loadButton);
    Settle();
    EXPECT_TRUE(log.Contains("event ui action=cloudsaveui_load"));
    EXPECT_EQ(log.Count("GPG: Yay! we loaded data"), loads + 1);
    EXPECT_FALSE(MenuWidgets::IsBoxOpen()) << "a sign-in from the dialog is told by the dialog";
}

TEST_F(CloudDialogTest, StateMachineRefusesWhatItCannotDo) {
    // A dialog of its own, never opened and with no game launched: the transition rules and
    // message handling must work without any popup.
    CloudAchUI dialog;
    engine::LogCapture log;
    dialog._SetState(CloudAchUI::CONNECTING);
    // Set by hand so that the next request surely starts from CONNECTING, whatever the first call
    // left there. A refused request logs both state names and keeps the current state.
    dialog._curState = CloudAchUI::CONNECTING;
    dialog._SetState(CloudAchUI::CONNECTING);
    EXPECT_TRUE(log.Contains("CloudAchUI invalid state transition: CONNECTING -> CONNECTING"));
    EXPECT_EQ(dialog._curState, CloudAchUI::CONNECTING);
    // A number that matches no state still gets a printable name, which the log line above needs.
    EXPECT_STREQ(CloudAchUI::_StateToStr(7), "UNKNOWN");
    EXPECT_FALSE(CloudAchUI::_StateTransitionValid(CloudAchUI::CONNECTING, CloudAchUI::DISCONNECTING));
    // Moving to the state already held is refused, even for NONE.
    EXPECT_FALSE(CloudAchUI::_StateTransitionValid(CloudAchUI::NONE, CloudAchUI::NONE));
    // The return value says whether the dialog took the message: its popup's OK counts as taken
    // even with nothing open, while an unknown action does not.
    EXPECT_TRUE(dialog.UICallback("caui_popup:ok"));
    EXPECT_FALSE(dialog.UICallback("caui:unknown"));
}

}  // namespace
