// The platform bridge: messages from the host, messages to it (with the notification and share
// managers that send them) and the link functions.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "HeadlessGame.h"
#include "TestFolders.h"
#include "engine/platform/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/scene/Sprite.h"
#include "framework/core/kvGame.h"
#include "framework/core/kvGenerics.h"
#include "framework/core/kvPlatformHost.h"
#include "framework/online/kvNotifications.h"
#include "framework/online/kvShare.h"
#include "tests/support/LogCapture.h"

namespace {

// One message as the host received it. The tests compare the position in the list as well as the
// content, so each entry stands for exactly one call.
struct Sent {
    std::string name;
    std::vector<std::string> args;
};

// Makes itself the current host for as long as it lives, so a test declares it as a local before
// the first message it wants to see. The destructor sets the pointer to null instead of restoring
// an earlier host, so two of these must not overlap in one test.
class RecordingHost : public kvPlatformHost {
public:
    RecordingHost() { Get = this; }
    ~RecordingHost() override { Get = nullptr; }
    void CallFromCPP(const std::string& name, const std::vector<std::string>& args) override {
        sent.push_back({name, args});
    }
    // Answering true reports the link as opened while nothing leaves the test process; the URL is
    // kept for the test to compare.
    bool OpenURL(const std::string& url) override {
        opened.push_back(url);
        return true;
    }
    std::vector<Sent> sent;
    std::vector<std::string> opened;
};

// The bridge keeps what it learns in the game object's class-wide fields.
void ResetBridgeState() {
    // These are static fields that outlive a test, so a value left behind, such as the instant
    // flag, would change what the next test in the same process sees.
    kvGame::_cache_dir.clear();
    kvGame::_version_name.clear();
    kvGame::_googleplay_instant = false;
    kvGame::_notification_origin.clear();
    kvGame::_notification_origin_delay = 0.0f;
}

// Needs no launched game: the calls from the platform are static and leave their traces in the
// class-wide fields and the log. The log capture is a member, so it is in place before SetUp runs
// and each test starts with its own.
class BridgeTest : public ::testing::Test {
protected:
    void SetUp() override { ResetBridgeState(); }
    // Runs even when an ASSERT ends the test body early, so the fields are cleared after a failed
    // test too.
    void TearDown() override { ResetBridgeState(); }
    engine::LogCapture log;
};

TEST_F(BridgeTest, HostMessagesAreLoggedAsTheirNameSays) {
    struct Case {
        const char* name;
        const char* arg;
        const char* logged;
    };
    const Case cases[] = {
        {"log", "ads:loaded: 3", "ads: loaded: 3"},  // split at the first colon only
        {"log", "no colon here", "no colon here: "},
        {"log", "", ": "},
        {"googleplay_instant", "0", "IsInstant: 0"},
        {"frobnicate", "x", "not implemented call from platform (frobnicate)"},
        {"Log", "a:b", "not implemented call from platform (Log)"},  // names match exactly
    };
    for (const Case& c : cases) {
        // Without this, a line logged by an earlier case could satisfy the check for this one.
        log.Clear();
        kvGame::CallFromPlatform(c.name, c.arg);
        EXPECT_TRUE(log.Contains(c.logged)) << c.name << " " << c.arg;
    }
}

TEST_F(BridgeTest, InstantModeOnlyForExactlyOne) {
    const std::pair<const char*, bool> cases[] = {{"1", true},  {"true", false}, {"10", false},
                                                  {"", false},  {" 1", false},   {"0", false}};
    for (const auto& c : cases) {
        // Starts from the opposite of the expected value, so the check passes only if the message
        // really assigns the flag. For "true" the flag begins as true and has to come out false.
        kvGame::_googleplay_instant = !c.second;
        kvGame::CallFromPlatform("googleplay_instant", c.first);
        EXPECT_EQ(kvGame::_googleplay_instant, c.second) << "'" << c.first << "'";
        // The argument is logged as it came, whatever the flag became: " 1" gives "IsInstant:  1"
        // with two spaces.
        EXPECT_TRUE(log.Contains(std::string("IsInstant: ") + c.first));
    }
}

TEST_F(BridgeTest, HostFactsAreStoredAndShortListsReadAsEmpty) {
    kvGame::CallFromPlatform("cachedir", "/tmp/cache/");
    kvGame::CallFromPlatform("version_name", "1.4.2");
    kvGame::CallFromPlatform("notificationorigin", "daily");
    EXPECT_EQ(kvGame::_cache_dir, "/tmp/cache/");
    EXPECT_EQ(kvGame::_version_name, "1.4.2");
    EXPECT_EQ(kvGame::_notification_origin, "daily");
    // The origin's arrival sets the waiting time to 3 seconds. No game is running in this test, so
    // nothing counts it down before the check.
    EXPECT_FLOAT_EQ(kvGame::_notification_origin_delay, 3.0f);

    // The four-argument entry may bring fewer strings than a message reads.
    kvGame::CallFromPlatform("version_name", std::vector<std::string>{});
    kvGame::CallFromPlatform("googleplay_instant", std::vector<std::string>{});
    kvGame::CallFromPlatform("log", std::vector<std::string>{});
    // An absent argument counts as an empty string and is not a reason to ignore the message: the
    // version stored above as "1.4.2" is overwritten with "".
    EXPECT_EQ(kvGame::_version_name, "");
    EXPECT_FALSE(kvGame::_googleplay_instant);
    EXPECT_TRUE(log.Contains(": "));
    EXPECT_EQ(log.CountContaining("not implemented"), 0);
}

TEST_F(BridgeTest, RegistrationAnswerReachesTheLastPermissionRequest) {
    RecordingHost host;
    kvNotifications notifications;
    std::vector<std::string> first, second;
    notifications.AskPermissions([&](const std::string& a) { first.push_back(a); });
    // Replaces the callback given just before. Both requests still go out to the host, but the
    // single answer goes to the second callback alone.
    notifications.AskPermissions([&](const std::string& a) { second.push_back(a); });
    kvGame::CallFromPlatform("notificationregister", "token-1");
    EXPECT_TRUE(first.empty());
    EXPECT_EQ(second, std::vector<std::string>{"token-1"});
    ASSERT_EQ(host.sent.size(), 2u);
    EXPECT_EQ(host.sent[0].name, "notificationaskpermissions");
    // The request has nothing to tell, yet its list holds one empty string and is not an empty
    // list.
    EXPECT_EQ(host.sent[0].args, std::vector<std::string>{""});
}

TEST_F(BridgeTest, NotificationMessagesAndNoneInAnInstantApp) {
    RecordingHost host;
    kvNotifications notifications;
    notifications.SetNotification("daily", 3600, "Come back!");
    notifications.CancelNotification("daily");
    ASSERT_EQ(host.sent.size(), 2u);
    EXPECT_EQ(host.sent[0].name, "notificationset");
    // Arguments travel as text, so the delay given as the number 3600 arrives as its decimal
    // digits.
    EXPECT_EQ(host.sent[0].args, (std::vector<std::string>{"daily", "3600", "Come back!"}));
    EXPECT_EQ(host.sent[1].name, "notificationcancel");
    EXPECT_EQ(host.sent[1].args, std::vector<std::string>{"daily"});

    host.sent.clear();
    // The flag is class-wide, so the notifications object created earlier obeys it from the next
    // call on. The list was cleared first, so anything found in it below would have been sent in
    // instant mode.
    kvGame::CallFromPlatform("googleplay_instant", "1");
    notifications.SetNotification("daily", 10, "x");
    notifications.CancelNotification("daily");
    notifications.AskPermissions(nullptr);
    EXPECT_TRUE(host.sent.empty());
}

TEST_F(BridgeTest, WithoutAHostMessagesAreDropped) {
    // Depends on every earlier recording host having cleared the pointer. With a host left over,
    // the calls below would reach it and prove nothing about running without one.
    ASSERT_EQ(kvPlatformHost::Get, nullptr);
    kvGame::CallToPlatform("share", "text");
    EXPECT_FALSE(kvGenerics::OpenURL("https://example.com/"));
}

TEST_F(BridgeTest, OnlyWellFormedUTF8ReachesTheHost) {
    struct Case {
        std::string in;
        std::string out;
    };
    // U+FFFD, the replacement character, in UTF-8. It also stands in for a NUL inside the text,
    // although NUL is valid UTF-8.
    const std::string bad = "\xEF\xBF\xBD";
    const Case cases[] = {
        {"plain", "plain"},
        {"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x99\x82", "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x99\x82"},
        {std::string("a\0b", 3), "a" + bad + "b"},
        {"\xC3", bad},                           // cut short at the end
        {"\xC3(", bad + "("},                    // a lead byte without its continuation
        {"\x80x", bad + "x"},                    // stray continuation byte
        {"\xC0\xAF", bad + bad},                 // overlong "/": both bytes are invalid leads
        {"\xE0\x80\xAF", bad},                   // overlong in three bytes
        {"\xED\xA0\x80", bad},                   // a UTF-16 surrogate
        {"\xF4\x90\x80\x80", bad},               // beyond U+10FFFF
        {"\xFF", bad},
    };
    for (const Case& c : cases) {
        // The conversion rewrites its argument in place, so it works on a copy and the case keeps
        // its input for the comparison with the result.
        std::string text = c.in;
        bool unchanged = kvGenerics::MakeHostUTF8(text);
        EXPECT_EQ(text, c.out);
        EXPECT_EQ(unchanged, c.in == c.out);
    }

    RecordingHost host;
    // Each argument is checked by itself: "ok" passes through and only the second is repaired. The
    // message is still sent, and the log names the message it belonged to.
    kvGame::CallToPlatform("share", std::vector<std::string>{"ok", "bad\xFF"});
    ASSERT_EQ(host.sent.size(), 1u);
    EXPECT_EQ(host.sent[0].args, (std::vector<std::string>{"ok", "bad" + bad}));
    EXPECT_TRUE(log.Contains("invalid UTF-8 sent with share"));
}

// The JNI's modified UTF-8: what the phone's string functions read and write.
TEST_F(BridgeTest, ModifiedUTF8BothWays) {
    const std::string bad = "\xEF\xBF\xBD";
    const std::string grin = "\xF0\x9F\x98\x80";              // U+1F600
    // U+1F600 less 0x10000 is 0xF600. Its upper ten bits, 0x3D, give the high surrogate D83D, and
    // its lower ten, 0x200, the low surrogate DE00. Each is then written as three bytes, ED A0 BD
    // and ED B8 80.
    const std::string grinPair = "\xED\xA0\xBD\xED\xB8\x80";  // as its two surrogates
    struct Out {
        std::string in, out;
        // The expected return value: false as soon as something had to be replaced. The converted
        // text is complete in either case.
        bool clean;
    };
    const Out out[] = {
        {"plain", "plain", true},
        {"caf\xC3\xA9 \xE2\x82\xAC", "caf\xC3\xA9 \xE2\x82\xAC", true},
        {"a" + grin + "b", "a" + grinPair + "b", true},
        {"\xF4\x8F\xBF\xBF", "\xED\xAF\xBF\xED\xBF\xBF", true},  // U+10FFFF, the last
        {std::string("a\0b", 3), "a" + bad + "b", false},
        {"x\xFFy", "x" + bad + "y", false},
        {grin.substr(0, 3), bad, false},
    };
    for (const Out& c : out) {
        std::string converted;
        EXPECT_EQ(kvGenerics::ToModifiedUTF8(c.in, converted), c.clean) << c.in;
        EXPECT_EQ(converted, c.out) << c.in;
    }
    struct In {
        std::string in, out;
        bool clean;
    };
    // Faults are grouped differently here than in the check for the host: there the two bytes C0
    // AF give two replacements, here C0 80 and C1 BF give one each. Two high surrogates in a row
    // still count as two faults.
    const In in[] = {
        {"plain", "plain", true},
        {"a" + grinPair + "b", "a" + grin + "b", true},
        {"\xED\xAF\xBF\xED\xBF\xBF", "\xF4\x8F\xBF\xBF", true},
        {"\xED\xA0\xBD", bad, false},                   // a high surrogate alone, at the end
        {"\xED\xA0\xBDx", bad + "x", false},            // ... before a plain letter
        {"\xED\xB8\x80", bad, false},                   // a low surrogate alone
        {"\xED\xA0\xBD\xED\xA0\xBD", bad + bad, false},  // two high surrogates
        {grin, bad, false},                              // standard 4-byte UTF-8 is not the JNI's
        {"\xC0\x80", bad, false},                        // the JNI's NUL
        {"\xC1\xBF", bad, false},                        // overlong
        {"\xE0\x80\x80", bad, false},                   // overlong in three bytes
        {"\xC3", bad, false},                             // cut short
        {"\x80\x80z", bad + "z", false},                 // stray continuation bytes: one fault
        {std::string("a\0b", 3), "a" + bad + "b", false},
    };
    for (const In& c : in) {
        std::string converted;
        // Takes a pointer and a length, so the NUL inside "a\0b" is read as part of the text and
        // does not end it.
        EXPECT_EQ(kvGenerics::FromModifiedUTF8(c.in.data(), c.in.size(), converted), c.clean) << c.in;
        EXPECT_EQ(converted, c.out) << c.in;
    }
    // Every character survives the round trip.
    for (unsigned cp : {0x41u, 0x7FFu, 0x800u, 0xFFFDu, 0xFFFFu, 0x10000u, 0x1F3C6u, 0x10FFFFu}) {
        // The list sits around the points where the encoded length changes, such as 0x7FF and
        // 0x800 or 0xFFFF and 0x10000. It has no surrogate values (D800 to DFFF), as those would
        // be replaced and could not survive the trip.
        std::string utf8;
        if (cp < 0x80) {
            utf8 = std::string(1, char(cp));
        } else if (cp < 0x800) {
            utf8 = {char(0xC0 | (cp >> 6)), char(0x80 | (cp & 0x3F))};
        } else if (cp < 0x10000) {
            utf8 = {char(0xE0 | (cp >> 12)), char(0x80 | ((cp >> 6) & 0x3F)), char(0x80 | (cp & 0x3F))};
        } else {
            // For U+1F3C6 this gives F0 9F 8F 86.
            utf8 = {char(0xF0 | (cp >> 18)), char(0x80 | ((cp >> 12) & 0x3F)), char(0x80 | ((cp >> 6) & 0x3F)),
                    char(0x80 | (cp & 0x3F))};
        }
        std::string modified, back;
        ASSERT_TRUE(kvGenerics::ToModifiedUTF8(utf8, modified));
        // F0 begins a four-byte sequence, a form that modified UTF-8 does not have.
        EXPECT_EQ(modified.find('\xF0'), std::string::npos);
        ASSERT_TRUE(kvGenerics::FromModifiedUTF8(modified.data(), modified.size(), back));
        EXPECT_EQ(back, utf8) << std::hex << cp;
    }
}

// The phone's host has a method of its own for the one-argument form.
TEST_F(BridgeTest, OneArgumentMessagesUseTheOneArgumentForm) {
    class FormHost : public RecordingHost {
    public:
        void CallFromCPPOneArg(const std::string& name, const std::string& arg) override {
            single.push_back(name + "|" + arg);
        }
        std::vector<std::string> single;
    } host;
    kvGame::CallToPlatform("notificationcancel", "n1");
    // The overload called decides the form, not the number of arguments: a list holding a single
    // string still arrives through the list form.
    kvGame::CallToPlatform("share", std::vector<std::string>{"text"});
    kvGame::CallToPlatform("share", "bad\xFF");
    EXPECT_EQ(host.single, (std::vector<std::string>{"notificationcancel|n1", "share|bad\xEF\xBF\xBD"}));
    ASSERT_EQ(host.sent.size(), 1u);
    EXPECT_EQ(host.sent[0].args, std::vector<std::string>{"text"});
    EXPECT_TRUE(log.Contains("invalid UTF-8 sent with share"));
}

class LinkGame : public kvGame {
public:
    LinkGame() : kvGame(nullptr) {}
    std::string GetAndroidPackage() override { return "com.kelvara.spanwise"; }
    std::string GetGameShortName() override { return "spw"; }
    std::string GetGameNameLocId() override { return "store_gamename"; }
};

TEST_F(BridgeTest, LinkFunctions) {
    RecordingHost host;
    // The link functions take no game as a parameter, so one must exist before they are called. It
    // supplies the short name and the package found in the expected links, and it is never
    // launched.
    LinkGame game;
    EXPECT_EQ(kvGenerics::ShareURL(""), "https://www.kelvara.com/share/spw?from=spw");
    // The space, slash and question mark are percent-encoded, so the text stays one path segment
    // and cannot start a query of its own.
    EXPECT_EQ(kvGenerics::ShareURL("level 3/4?x"), "https://www.kelvara.com/share/level%203%2F4%3Fx?from=spw");
    EXPECT_EQ(kvGenerics::MailURL(), "mailto:spw_and@kelvara.com");
    // A search backwards from position 0 can match only there, which makes this a test of the
    // prefix.
    EXPECT_EQ(kvGenerics::MoreGamesURL().rfind("https://play.google.com/store/search?q=", 0), 0u);
    kvGenerics::RateGame();
    EXPECT_EQ(host.opened, std::vector<std::string>{"https://play.google.com/store/apps/details?id=com.kelvara.spanwise"});
}

// Sharing a picture needs the renderer and the frame after the file is written; the origin of a
// notification is reported by the running game.
class RunningBridgeTest : public headless_game::Fixture {
protected:
    void SetUp() override {
        ResetBridgeState();
        ASSERT_TRUE(_folder.Made());
        // Has to follow the reset, which would clear it, and precedes the launch so that the game
        // starts with the cache folder already known.
        kvGame::_cache_dir = _folder.Path();
        Launch();
    }
    void TearDown() override {
        // Stops the game before the fields it works with are cleared.
        headless_game::Fixture::TearDown();
        ResetBridgeState();
    }
    ScopedTempFolder _folder{"share"};
};

TEST_F(RunningBridgeTest, APictureIsSentWithItsPathOnceWritten) {
    RecordingHost host;
    engine::Sprite* sprite = engine::Sprite::Create();
    sprite->SetContentSize(engine::Size(50, 50));
    _game->GetScene()->AddChild(sprite);
    kvShare::Get->Share("look", sprite);
    EXPECT_TRUE(host.sent.empty());  // not before the file is reported written
    Frame();
    ASSERT_EQ(host.sent.size(), 1u);
    EXPECT_EQ(host.sent[0].name, "share");
    EXPECT_EQ(host.sent[0].args, (std::vector<std::string>{"look", _folder.Path() + "image.jpg"}));
    EXPECT_TRUE(std::filesystem::exists(_folder.Path() + "image.jpg"));
}

TEST_F(RunningBridgeTest, TextAloneWithoutANodeOrInAnInstantApp) {
    RecordingHost host;
    kvShare::Get->Share("no node");
    kvGame::_googleplay_instant = true;
    kvShare::Get->Share("instant", _game->GetScene());
    // Gives a picture its chance to be written and sent, so that the missing file checked below
    // means something.
    Frame();
    ASSERT_EQ(host.sent.size(), 2u);
    EXPECT_EQ(host.sent[0].args, std::vector<std::string>{"no node"});
    EXPECT_EQ(host.sent[1].args, std::vector<std::string>{"instant"});
    EXPECT_FALSE(std::filesystem::exists(_folder.Path() + "image.jpg"));
}

TEST_F(RunningBridgeTest, TwoOriginsWithinTheDelayReportTheLaterOnceAfterIt) {
    engine::LogCapture log;
    kvGame::CallFromPlatform("notificationorigin", "first");
    Frames(60);
    kvGame::CallFromPlatform("notificationorigin", "second");
    // The second origin starts the 3 seconds afresh, which is 180 frames at 1/60 s. After 170 of
    // them nothing is due, although 230 frames have passed since the first origin. The next 20
    // bring the count to 190, past the delay.
    Frames(170);
    EXPECT_EQ(log.CountContaining("notification_origin"), 0);
    Frames(20);
    EXPECT_EQ(log.CountContaining("notification_origin"), 1);
    EXPECT_EQ(log.CountContaining("origin=second"), 1);
    // Five more seconds, longer than the delay itself, show that the report is not repeated.
    Frames(300);
    EXPECT_EQ(log.CountContaining("notification_origin"), 1);
}

TEST_F(RunningBridgeTest, ShareComponentAndRegistrationReachAnalytics) {
    engine::LogCapture log;
    kvGame::CallFromPlatform("share_component", "mail");
    kvGame::CallFromPlatform("notificationregister", "granted");
    // No frame runs between the messages and these checks, so both events are logged during the
    // call itself, unlike the delayed origin.
    EXPECT_EQ(log.CountContaining("event share_component info=mail"), 1);
    EXPECT_EQ(log.CountContaining("event notification_registered info=granted"), 1);
}

}  // namespace
