// The autoplay's verdicts fire: a player or a pack's process made to fail one way at a time is
// reported with that failure, and a run that cannot be trusted never reports success.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "TestFolders.h"
#include "engine/platform/FileUtils.h"
#include "engine/scene/Node.h"
#include "framework/core/kvGame.h"
#include "game/board/GMGame.h"
#include "game/menus/MsgBox.h"
#include "game/progress/Packs.h"
#include "game/progress/SaveLegacy.h"
#include "src/Autoplay.h"
#include "src/AutoplayFanOut.h"
#include "src/AutoplayPlayer.h"

namespace {

// The open completion box, or null.
engine::Node* Box() {
    return MsgBox::IsOpen() ? kvGame::Get->GetScene()->GetChildByName(MsgBox::NODE_NAME) : nullptr;
}

// A player whose flick or frames carry one planted fault.
class FaultyPlayer : public PackPlayer {
public:
    FaultyPlayer(Say say, bool doubleFlick) : PackPlayer(0, std::move(say)), _doubleFlick(doubleFlick) {}

protected:
    void Flick(const XY& from, const XY& to) override {
        PackPlayer::Flick(from, to);
        if (_doubleFlick && Driver().Board() && Driver().Board()->GetState() == GS_PLAYING)
            PackPlayer::Flick(from, to);
    }

private:
    bool _doubleFlick;
};

class AutoplayTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(_folder.Made());
        // The host's files, as the program sets them before a pack's process plays.
        engine::FileUtils::Get().SetResourceRoot(SPANWISE_RESOURCE_DIR);
        engine::FileUtils::Get().SetWritablePath(_folder.Path());
    }
    PackPlayer::Say Collect() {
        return [this](const std::string& line) { lines.push_back(line); };
    }
    std::string Report() const {
        std::string text;
        for (const std::string& line : lines) text += line + "\n";
        return text;
    }
    bool Said(const std::string& line) const {
        for (const std::string& l : lines)
            if (l.rfind(line, 0) == 0) return true;
        return false;
    }
    // Plays the first level of the first pack with `fault` run after every frame.
    int PlayWith(const std::function<void()>& fault, bool doubleFlick = false) {
        FaultyPlayer player(Collect(), doubleFlick);
        player.Driver().afterFrame = fault;
        return player.Run(0, 1);
    }

    ScopedFilePaths _paths;
    ScopedTempFolder _folder{"autoplay"};
    std::vector<std::string> lines;
};

TEST_F(AutoplayTest, TwoLevelsPlayedAreReportedSolvedAndTheFileSaysSo) {
    EXPECT_EQ(PackPlayer(0, Collect()).Run(0, 2), 0) << Report();
    ASSERT_EQ(lines.size(), 3u) << Report();
    EXPECT_TRUE(Said("L 0 0 ")) << Report();
    EXPECT_TRUE(Said("L 0 1 ")) << Report();
    EXPECT_EQ(lines[2], "D 0 0");
}

// Each fault in its own level run: the pack fails with that verdict and nothing after it.
TEST_F(AutoplayTest, EachBrokenLevelIsReportedWithItsVerdict) {
    struct Case {
        const char* name;
        std::function<void()> fault;
        bool doubleFlick;
        const char* verdict;
    } cases[] = {
        {"a drag that builds two bridges", nullptr, true, "F 0 0 a drag from ("},
        {"a box that never opens", [] { if (Box()) MsgBox::Hide(); }, false, "F 0 0 the completion box never opened"},
        {"a box that never rests",
         [] {
             if (engine::Node* box = Box()) box->SetPosition(MsgBox::_screen_pos + engine::Vec2(0, 40));
         },
         false, "F 0 0 the completion box never came to rest"},
        {"a Next off the screen",
         [] {
             if (engine::Node* box = Box()) {
                 MsgBox::_screen_pos = engine::Vec2(-3000, MsgBox::_screen_pos.y);
                 box->SetPosition(MsgBox::_screen_pos);
             }
         },
         false, "F 0 0 the completion box's Next button rests outside the screen"},
        {"a record saying solved with a hint",
         [] {
             if (Box() && SaveLegacy::Get) SaveLegacy::Get->levelStates[0][0] = 1;
         },
         false, "F 0 0 the progress record does not say solved without a hint"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        lines.clear();
        EXPECT_EQ(PlayWith(c.fault, c.doubleFlick), 1) << Report();
        ASSERT_EQ(lines.size(), 2u) << Report();
        EXPECT_EQ(lines[0].rfind(c.verdict, 0), 0u) << Report();
        EXPECT_EQ(lines[1], "D 0 1");
    }
    // The drag's verdict names the counts it saw.
    lines.clear();
    PlayWith(nullptr, true);
    EXPECT_NE(Report().find("went from 0 to 2 bridges"), std::string::npos) << Report();
}

TEST_F(AutoplayTest, AProgressFileThatDoesNotSaySolvedIsReported) {
    PackPlayer player(0, Collect());
    ASSERT_EQ(player.Run(0, 1), 0) << Report();
    // The file on disk now says level 0 was solved with a hint.
    Packs::Init();
    {
        SaveLegacy record;
        record.Init();
        record.LoadGame();
        record.levelStates[0][0] = 1;
        ASSERT_TRUE(record.SaveGame());
        record.Term();
    }
    Packs::Term();
    lines.clear();
    EXPECT_EQ(player.CheckFileOnDisk(0, 1), 1);
    ASSERT_EQ(lines.size(), 1u) << Report();
    EXPECT_EQ(lines[0], "F 0 0 the progress file loaded afresh does not say solved");
}

// The parent judges its children by what they say and how they end.
class FanOutTest : public AutoplayTest {
protected:
    // Runs pack 0 with `script` as its process (sh, the pack id as $1); returns the exit code.
    int RunChild(const std::string& script) {
        char* buffer = nullptr;
        size_t size = 0;
        FanOut fanOut;
        fanOut.firstPack = fanOut.lastPack = 0;
        fanOut.folder = _folder.Path() + "runs";
        fanOut.command = {"/bin/sh", "-c", script, "sh"};
        fanOut.out = open_memstream(&buffer, &size);
        const int code = RunPacks(fanOut);
        std::fclose(fanOut.out);
        output.assign(buffer, size);
        std::free(buffer);
        return code;
    }
    std::string output;
};

TEST_F(FanOutTest, AChildThatCrashesOrReportsTooFewLevelsFailsTheRun) {
    Packs::Init();
    const std::string levels = std::to_string(Packs::GetPack(0)->nbLevels);
    Packs::Term();
    EXPECT_EQ(RunChild("echo \"L $1 0 9\"; kill -SEGV $$"), 1);
    EXPECT_NE(output.find("autoplay: FAILED pack 0: its process ended abnormally (signal 11)"), std::string::npos)
        << output;
    EXPECT_NE(output.find("autoplay: 1/" + levels + " levels solved, 9 moves, 1 failures"), std::string::npos)
        << output;
    // A clean exit that leaves levels unreported is no success either.
    EXPECT_EQ(RunChild("echo \"L $1 0 9\"; echo \"D $1 0\""), 1);
    EXPECT_NE(output.find("autoplay: 1/" + levels + " levels solved, 9 moves, 0 failures"), std::string::npos)
        << output;
    // Its own failure lines are passed on, with where they happened.
    EXPECT_EQ(RunChild("echo \"F $1 3 the level never opened\"; exit 1"), 1);
    EXPECT_NE(output.find("autoplay: FAILED pack 0 level 3: the level never opened"), std::string::npos) << output;
}

TEST_F(FanOutTest, ABadPackRangeIsRefusedBeforeAnyProcessRuns) {
    const std::string data = _folder.Path() + "data";
    setenv("SPANWISE_DATA_DIR", data.c_str(), 1);
    for (const char* range : {"5-3", "0-18", "18", "-1", "3-", "x", "2-4x", ""}) {
        SCOPED_TRACE(range);
        std::vector<std::string> args = {"spanwise", "--autoplay", "--packs", range};
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(&a[0]);
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        EXPECT_EQ(RunAutoplay(int(argv.size()), argv.data()), 2);
        const std::string out = testing::internal::GetCapturedStdout();
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(out, "") << "no summary: nothing ran";
        EXPECT_EQ(err.rfind("usage: spanwise --autoplay", 0), 0u) << err;
        EXPECT_FALSE(std::filesystem::exists(data)) << "no pack's folder was made";
    }
    unsetenv("SPANWISE_DATA_DIR");
}

}  // namespace
