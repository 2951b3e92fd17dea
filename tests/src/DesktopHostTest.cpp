// The desktop program's platform host: links, sharing and local notifications.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "TestFolders.h"
#include "engine/platform/FileUtils.h"
#include "engine/base/Log.h"
#include "framework/core/kvGame.h"
#include "framework/core/kvPlatformHost.h"
#include "framework/online/kvNotifications.h"
#include "src/DesktopHost.h"
#include "tests/support/LogCapture.h"

namespace {

// Reads bytes as they are. A file that can't be opened gives an empty string, so matching a
// non-empty text also proves the file was written.
std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The host gets its folder, its launcher and its clock from here, so a test starts no real program
// and waits for no real time. Both callbacks capture the fixture, so a host must not outlive it.
class DesktopHostTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(_folder.Made()); }
    // These statics belong to the process, not to a host. SendStartMessages fills them, and
    // without the reset one test's values would reach the next.
    void TearDown() override {
        kvGame::_cache_dir.clear();
        kvGame::_version_name.clear();
        kvGame::_googleplay_instant = false;
    }
    // A second call in the same test stands for a later run of the program: a new host over the
    // same folder and clock.
    std::unique_ptr<DesktopHost> MakeHost() {
        return std::make_unique<DesktopHost>(
            _folder.Path(),
            [this](const std::vector<std::string>& argv) {
                // Recorded before the result is returned, so a launch made to fail is listed too.
                launched.push_back(argv);
                return launcherWorks;
            },
            [this] { return now; });
    }

    ScopedTempFolder _folder{"host"};
    // While this records, the test main's sink does not fail the test for the warnings and errors
    // provoked here.
    engine::LogCapture log;
    std::vector<std::vector<std::string>> launched;
    bool launcherWorks = true;
    // The clock in seconds. Tests move it by hand, and a delay of 120 set at 1000 falls due at
    // 1120.
    int64_t now = 1000;
};

TEST_F(DesktopHostTest, OnlyWebAndMailLinksOpenAsOneArgument) {
    auto host = MakeHost();
    const std::pair<std::string, bool> cases[] = {
        {"https://www.kelvara.com/share/spw?from=spw", true},
        {"http://example.com", true},
        {"HTTPS://example.com", true},
        {"mailto:spw_and@kelvara.com", true},
        {"https://example.com/a;rm -rf", false},  // a blank
        {"https://example.com/\nx", false},
        {std::string("https://a\0b", 11), false},
        {"https://", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"--help", false},
        {"ftp://example.com", false},
        {"market://details?id=x", false},
        {"", false},
    };
    for (const auto& c : cases) {
        launched.clear();
        log.Clear();
        EXPECT_EQ(host->OpenURL(c.first), c.second) << c.first;
        if (c.second) {
            // An assertion that stops the test, since the next line reads the first element.
            ASSERT_EQ(launched.size(), 1u);
            // The link travels as a single argument, unchanged in case and punctuation.
            EXPECT_EQ(launched[0], (std::vector<std::string>{"xdg-open", c.first}));
            EXPECT_TRUE(log.Contains("opening " + c.first));
        } else {
            // The return value alone would not show this: a refused link must not reach the
            // launcher at all.
            EXPECT_TRUE(launched.empty()) << c.first;
            EXPECT_EQ(log.CountContaining("refused to open "), 1) << c.first;
        }
    }
    // An accepted link can still fail. The result is false as for a refusal, and only the log line
    // tells the two apart.
    launcherWorks = false;
    EXPECT_FALSE(host->OpenURL("https://example.com"));
    EXPECT_TRUE(log.Contains("could not start xdg-open for https://example.com"));
}

TEST_F(DesktopHostTest, MailLinksKeepOnlyTheirSubjectAndBody) {
    auto host = MakeHost();
    const std::pair<std::string, std::string> cases[] = {
        {"mailto:a@b.c?subject=Hi&body=Text", "mailto:a@b.c?subject=Hi&body=Text"},
        {"mailto:a@b.c?attach=/etc/passwd&subject=Hi", "mailto:a@b.c?subject=Hi"},
        {"MAILTO:a@b.c?cc=x@y.z&BCC=q@r.s&Body=B&in-reply-to=x", "MAILTO:a@b.c?Body=B"},
        {"mailto:a@b.c?&&", "mailto:a@b.c"},
        {"mailto:a@b.c", "mailto:a@b.c"},
        {"https://example.com/?attach=x", "https://example.com/?attach=x"},
    };
    for (const auto& c : cases) {
        launched.clear();
        log.Clear();
        ASSERT_TRUE(host->OpenURL(c.first)) << c.first;
        ASSERT_EQ(launched.size(), 1u);
        EXPECT_EQ(launched[0], (std::vector<std::string>{"xdg-open", c.second})) << c.first;
    }
    log.Clear();
    host->OpenURL("mailto:a@b.c?in-reply-to=x");
    EXPECT_TRUE(log.Contains("dropped in-reply-to=x from a mail link"));
}

TEST_F(DesktopHostTest, StartMessagesGiveTheCacheFolderVersionAndInstantFlag) {
    auto host = MakeHost();
    host->SendStartMessages("0.1", true);
    EXPECT_EQ(kvGame::_cache_dir, _folder.Path() + "cache/");
    // The folder has to exist, not just be named: the sharing test writes a picture into it right
    // after the start messages.
    EXPECT_TRUE(std::filesystem::is_directory(kvGame::_cache_dir));
    EXPECT_EQ(kvGame::_version_name, "0.1");
    EXPECT_TRUE(kvGame::_googleplay_instant);
    // The second call shows that the flag is overwritten both ways, not merely switched on.
    host->SendStartMessages("0.1", false);
    EXPECT_FALSE(kvGame::_googleplay_instant);
}

TEST_F(DesktopHostTest, SharedTextAndOurPictureGoToTheShareFolder) {
    auto host = MakeHost();
    host->Install();
    host->SendStartMessages("0.1", false);
    // The temporary stream closes at the end of this statement, so the bytes are on disk before
    // the share copies them.
    std::ofstream(host->GetCacheFolder() + "image.jpg") << "jpeg bytes";
    kvGame::CallToPlatform("share", std::vector<std::string>{"I solved it \xE2\x9C\x93", kvGame::_cache_dir + "image.jpg"});
    EXPECT_EQ(ReadAll(host->GetShareFolder() + "text.txt"), "I solved it \xE2\x9C\x93");
    EXPECT_EQ(ReadAll(host->GetShareFolder() + "image.jpg"), "jpeg bytes");
    EXPECT_TRUE(log.Contains("shared to " + host->GetShareFolder()));

    // A path that is not the picture we drew is never read.
    std::filesystem::remove(host->GetShareFolder() + "image.jpg");
    std::ofstream(_folder.Path() + "secret") << "private";
    kvGame::CallToPlatform("share", std::vector<std::string>{"again", _folder.Path() + "secret"});
    EXPECT_EQ(ReadAll(host->GetShareFolder() + "text.txt"), "again");
    // This proves something only because the first share's copy was removed above. The text is
    // still shared when the picture is refused.
    EXPECT_FALSE(std::filesystem::exists(host->GetShareFolder() + "image.jpg"));
    EXPECT_TRUE(log.Contains("not sharing a picture from " + _folder.Path() + "secret"));
    host->Uninstall();
    EXPECT_EQ(kvPlatformHost::Get, nullptr);
}

TEST_F(DesktopHostTest, NotificationsAreKeptInAFileAndFireWhenDue) {
    {
        // The inner scope destroys this host, so what the later one finds can only come from the
        // file.
        auto host = MakeHost();
        host->Install();
        kvNotifications notifications;
        notifications.SetNotification("daily", 60, "Come back");
        notifications.SetNotification("weekly", 600, "A week");
        notifications.SetNotification("daily", 120, "Come back later");  // replaces the first
        notifications.SetNotification("gone", 5, "never");
        notifications.CancelNotification("gone");
        auto kept = host->LoadNotifications();
        ASSERT_EQ(kept.size(), 2u);
        // Replacing an entry moves it to the end: "daily" was set first, yet now follows "weekly".
        EXPECT_EQ(kept[0].id, "weekly");
        EXPECT_EQ(kept[1].id, "daily");
        EXPECT_EQ(kept[1].due, 1120);
        EXPECT_EQ(kept[1].text, "Come back later");

        // One second early, nothing may fire. At exactly 1120 it must, so the due time itself
        // counts as due.
        now = 1119;
        host->Update();
        EXPECT_EQ(log.CountContaining("notification daily:"), 0);
        now = 1120;
        host->Update();
        EXPECT_TRUE(log.Contains("notification daily: Come back later"));
        // Same time again: the fired entry is gone from the list, so the count stays at one.
        host->Update();
        EXPECT_EQ(log.Count("notification daily: Come back later"), 1);
    }
    // A later run finds what is still waiting.
    auto again = MakeHost();
    ASSERT_EQ(again->LoadNotifications().size(), 1u);
    // "weekly" was due at 1600 (1000 + 600). A notification whose time passed long ago still fires
    // on the next update, and is then removed.
    now = 5000;
    again->Update();
    EXPECT_TRUE(log.Contains("notification weekly: A week"));
    EXPECT_TRUE(again->LoadNotifications().empty());
}

TEST_F(DesktopHostTest, BadNotificationsAndADamagedFileAreLoggedAndSkipped) {
    auto host = MakeHost();
    // Three ways to be refused: a delay that is no number, a negative one, and none at all, which
    // is logged as empty brackets.
    host->CallFromCPP("notificationset", {"x", "soon", "t"});
    host->CallFromCPP("notificationset", {"y", "-5", "t"});
    host->CallFromCPP("notificationset", {"z"});
    EXPECT_TRUE(log.Contains("bad notification x (soon)"));
    EXPECT_TRUE(log.Contains("bad notification y (-5)"));
    EXPECT_TRUE(log.Contains("bad notification z ()"));
    EXPECT_TRUE(host->LoadNotifications().empty());

    std::ofstream(host->GetNotificationsFile()) << "{not json";
    auto next = MakeHost();
    // Nothing has been called on the new host yet, so the file is read while it is being made.
    EXPECT_TRUE(log.Contains("damaged notifications file, starting afresh"));
    // The damage must not block later use: a new notification is stored and read back from the
    // same file.
    next->CallFromCPP("notificationset", {"ok", "1", "t"});
    EXPECT_EQ(next->LoadNotifications().size(), 1u);

    // Nested deeper than the parser takes: damaged, never an abort.
    std::ofstream(host->GetNotificationsFile()) << std::string(2000, '[') << std::string(2000, ']');
    // The same message is already in the log from the first damaged file, and would satisfy the
    // last check by itself.
    log.Clear();
    EXPECT_TRUE(next->LoadNotifications().empty());
    EXPECT_TRUE(log.Contains("damaged notifications file, starting afresh"));
}

TEST_F(DesktopHostTest, PermissionIsAnsweredOnTheNextFrame) {
    auto host = MakeHost();
    host->Install();
    kvNotifications notifications;
    std::string answer;
    notifications.AskPermissions([&](const std::string& a) { answer = a; });
    // The answer must not come from inside the request, only from the following Update.
    EXPECT_EQ(answer, "");
    host->Update();
    EXPECT_EQ(answer, "granted");
    host->CallFromCPP("frobnicate", {});
    EXPECT_TRUE(log.Contains("unknown message frobnicate"));
}

}  // namespace
