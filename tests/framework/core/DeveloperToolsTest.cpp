// The developer console (commands by name, from the prompt) and the overlay (its key, the log's
// last lines, the figures, the node under the pointer).
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "HeadlessGame.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Sprite.h"
#include "framework/core/kvConsole.h"
#include "framework/core/kvDebug.h"
#include "tests/support/LogCapture.h"

namespace {

using Key = engine::EKeyCode;

// Launches the game headless for each test, so the console and overlay are the instances the
// running game installed. Keys and pointer moves enter through the backend and take effect when a
// frame runs.
class DeveloperToolsTest : public headless_game::Fixture {
protected:
    void SetUp() override { Launch(); }
    // Both the press and the release are injected before the frame, so each key costs one frame.
    void Press(Key key) {
        _backend->InjectKey(key, true);
        _backend->InjectKey(key, false);
        Frame();
    }
    // Handles spaces, digits and lower-case letters only; any other character would turn into an
    // unrelated key code. It relies on consecutive codes, so 'c' becomes KEY_A + 2.
    void Type(const std::string& letters) {
        for (char c : letters) {
            if (c == ' ') {
                Press(Key::KEY_SPACE);
            } else if (c >= '0' && c <= '9') {
                Press(Key(int(Key::KEY_0) + (c - '0')));
            } else {
                Press(Key(int(Key::KEY_A) + (c - 'a')));
            }
        }
    }
    // As a member it exists before SetUp runs, so it also captures what the launch logs.
    engine::LogCapture log;
};

TEST_F(DeveloperToolsTest, CommandsRunByNameWithTheirWords) {
    ASSERT_NE(kvConsole::Get, nullptr);
    std::vector<std::string> heard;
    kvConsole::Get->AddCommand("echo", "echo WORDS", [&](const std::vector<std::string>& args) {
        heard = args;
        return "heard " + std::to_string(args.size());
    });
    // Runs of spaces and tabs separate the words. The first picks the command and is not passed
    // on, so two arguments arrive, while the log keeps the line as typed.
    EXPECT_EQ(kvConsole::Get->Execute("  echo  one\ttwo  "), "heard 2");
    EXPECT_EQ(heard, (std::vector<std::string>{"one", "two"}));
    EXPECT_TRUE(log.Contains("> " + std::string("  echo  one\ttwo  ")));
    EXPECT_TRUE(log.Contains("heard 2"));
    EXPECT_EQ(kvConsole::Get->Execute("nosuch 1"), "unknown command nosuch (try help)");
    // A blank line is no command: the answer is empty, not an unknown-command message.
    EXPECT_EQ(kvConsole::Get->Execute("   "), "");
    EXPECT_NE(kvConsole::Get->Execute("help").find("echo WORDS"), std::string::npos);
    // The framework's own commands are there once the managers are installed.
    for (const char* name : {"host", "open", "share", "shareimage", "notify", "unnotify", "ad", "cloudfail", "overlay"}) {
        EXPECT_TRUE(kvConsole::Get->HasCommand(name)) << name;
    }
    kvConsole::Get->RemoveCommand("echo");
    EXPECT_EQ(kvConsole::Get->Execute("echo x"), "unknown command echo (try help)");
    // "never" is not a number of seconds, so the command answers with its usage.
    EXPECT_EQ(kvConsole::Get->Execute("notify n1 never text"), "usage: notify ID SECONDS TEXT");
    EXPECT_EQ(kvConsole::Get->Execute("cloudfail sometimes"), "usage: cloudfail [read|commit] [N]");
}

TEST_F(DeveloperToolsTest, OverlayIsOffUntilItsKeyAndTakesTheKeysWhileShown) {
    ASSERT_NE(kvDebug::Get, nullptr);
    EXPECT_FALSE(kvDebug::Get->IsShown());
    engine::Node* scene = _game->GetScene();
    // Compared with later counts, since the scene already has children of its own; the panel adds
    // exactly one.
    size_t children = scene->GetChildrenCount();
    Press(kvDebug::TOGGLE_KEY);
    EXPECT_TRUE(kvDebug::Get->IsShown());
    EXPECT_EQ(scene->GetChildrenCount(), children + 1);

    bool ran = false;
    kvConsole::Get->AddCommand("ping", "ping", [&](const std::vector<std::string>& args) {
        ran = args == std::vector<std::string>{"42"};
        return std::string("pong");
    });
    // The x is a deliberate typo: backspace removes it and "g 42" completes the line to "ping 42".
    Type("pinx");
    Press(Key::KEY_BACKSPACE);
    Type("g 42");
    EXPECT_EQ(kvDebug::Get->GetPrompt(), "ping 42");
    Press(Key::KEY_ENTER);
    EXPECT_TRUE(ran);
    EXPECT_EQ(kvDebug::Get->GetPrompt(), "");
    // The console's line and its answer, in order; the cloud stand-in's worker may log between
    // or after them from its own thread.
    std::vector<std::string> lines = kvDebug::Get->GetLines();
    auto asked = std::find(lines.begin(), lines.end(), "I/kvConsole: > ping 42");
    ASSERT_NE(asked, lines.end());
    EXPECT_NE(std::find(asked, lines.end(), "I/kvConsole: pong"), lines.end());

    // Escape hides the panel and does not reach the game (where it would go back, or quit).
    Press(Key::KEY_ESCAPE);
    EXPECT_FALSE(kvDebug::Get->IsShown());
    EXPECT_EQ(scene->GetChildrenCount(), children);
    // Two presses cancel out, which leaves the panel hidden for the command below to show.
    Press(kvDebug::TOGGLE_KEY);
    Press(kvDebug::TOGGLE_KEY);
    EXPECT_FALSE(kvDebug::Get->IsShown());
    EXPECT_EQ(kvConsole::Get->Execute("overlay on"), "overlay on");
    EXPECT_TRUE(kvDebug::Get->IsShown());
}

TEST_F(DeveloperToolsTest, FiguresAndTheNodeUnderThePointer) {
    engine::Sprite* big = engine::Sprite::Create();
    big->SetContentSize(engine::Size(200, 200));
    big->SetAnchorPoint(engine::Vec2(0, 0));
    big->SetPosition(100, 100);
    big->SetName("big");
    engine::Sprite* small = engine::Sprite::Create();
    small->SetContentSize(engine::Size(20, 20));
    small->SetAnchorPoint(engine::Vec2(0, 0));
    small->SetPosition(50, 50);
    // Its position is relative to the parent, so it covers 150 to 170 on both axes. It has a tag
    // but no name, which selects the other form of description.
    big->AddChild(small, 0, 7);
    _game->GetScene()->AddChild(big);

    // This point lies in both sprites and the child wins. The next one, at 110 and 290, lies only
    // in the big sprite, which spans 100 to 300.
    EXPECT_EQ(kvDebug::Get->DescribeNodeAt(engine::Vec2(160, 160)), "Sprite tag 7 20x20");
    EXPECT_EQ(kvDebug::Get->DescribeNodeAt(engine::Vec2(110, 290)), "Sprite \"big\" 200x200");
    small->SetVisible(false);
    // An invisible node is passed over, and the one beneath it is reported.
    EXPECT_EQ(kvDebug::Get->DescribeNodeAt(engine::Vec2(160, 160)), "Sprite \"big\" 200x200");

    kvDebug::Get->SetShown(true);
    Frame();
    // The panel's own nodes are never what the pointer is over.
    EXPECT_EQ(kvDebug::Get->DescribeNodeAt(engine::Vec2(WIDTH - 5, HEIGHT - 5)), "");
    // The injected y counts from the top and the scene's from the bottom, so this lands on 110,
    // 290, the point described above.
    _backend->InjectMouseMove(110, HEIGHT - 290);
    Frames(30);
    EXPECT_EQ(kvDebug::Get->GetPointed(), "Sprite \"big\" 200x200");
    const std::string& figures = kvDebug::Get->GetFigures();
    // Searching backwards from position 0 can match only at the start. The measured values vary,
    // so just the labels are compared.
    EXPECT_EQ(figures.rfind("frame ", 0), 0u) << figures;
    EXPECT_NE(figures.find(" ms  cpu "), std::string::npos) << figures;
    EXPECT_NE(figures.find("  draws "), std::string::npos) << figures;
    EXPECT_NE(figures.find("  quads "), std::string::npos) << figures;
}

}  // namespace
