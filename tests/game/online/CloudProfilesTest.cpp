// Two installs of the game (two profile folders) sharing one desktop cloud: each one signs in,
// gets the other's progress merged into its own, and the cloud ends up holding both.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "OnlineTestUtil.h"
#include "game/SpanGameFixture.h"
#include "framework/save/kvSaveLegacy.h"
#include "framework/ui/kvUIPopup.h"
#include "game/board/GMGame.h"
#include "tests/support/LogCapture.h"
#include "game/progress/SaveLegacy.h"

namespace {

class CloudProfilesTest : public SpanGameFixture {
protected:
    // One run of the game on `profile`, on the shared cloud.
    void Start(const std::string& profile) {
        _writable = profile;
        cloud = std::make_unique<DesktopCloud>(shared.Path(), profile);
        Launch();
        ASSERT_TRUE(RunToGameMode());
    }
    void Stop() {
        SpanGameFixture::Stop();
        cloud.reset();
    }
    // Lets every cloud step and its answer in the game's frames run out (each answer may start
    // the next step: sign-in, load, merge, commit).
    void Settle() {
        for (int i = 0; i < 6; ++i) {
            cloud->Provider().WaitIdle();
            Frame();
        }
    }
    // The record the cloud holds.
    std::unique_ptr<SaveLegacy> Cloud() {
        auto copy = std::make_unique<SaveLegacy>();
        std::vector<uint8_t> bytes = cloud->Read().bytes;
        kvSaveRWWrapperVectorLegacy reader(bytes);
        copy->LoadGame(&reader);
        return copy;
    }
    void Solve(int pack, int level, uint8_t result) {
        game->_progress->levelStates[size_t(pack)][size_t(level)] = result;
        game->_progress->SaveGame();
        Settle();
    }
    // A run of the first profile that signs in and leaves level 3 of pack 2 solved in the cloud.
    void CloudKnowsALevelFromProfileA() {
        Start(profileA.Path());
        kvGPG::Get->Connect();
        Settle();
        Solve(2, 3, 2);
        Stop();
    }

    ScopedTempFolder shared{"sharedcloud"};
    ScopedTempFolder profileA{"profileA"};
    ScopedTempFolder profileB{"profileB"};
    std::unique_ptr<DesktopCloud> cloud;
};

TEST_F(CloudProfilesTest, ProgressOfTwoProfilesIsMergedThroughTheSharedCloud) {
    Start(profileA.Path());
    kvGPG::Get->Connect();
    Settle();
    ASSERT_EQ(kvGPG::Get->GetConnectionState(), GPG_CONNECTED);
    EXPECT_TRUE(kvGPG::Get->CanCommit());  // the empty first snapshot was merged
    Solve(0, 0, 2);
    Solve(4, 7, 1);
    EXPECT_EQ(Cloud()->levelStates[4][7], 1);
    Stop();

    // A second profile with progress of its own signs in: the cloud's comes in, and goes back
    // out with the second profile's added.
    Start(profileB.Path());
    game->_progress->levelStates[4][7] = 2;
    game->_progress->levelStates[9][1] = 2;
    game->_progress->SaveGame();
    Settle();
    EXPECT_EQ(kvGPG::Get->GetConnectionState(), GPG_DISCONNECTED);  // never signed in on this profile
    kvGPG::Get->Connect();
    Settle();
    EXPECT_EQ(game->_progress->levelStates[0][0], 2);
    EXPECT_EQ(game->_progress->levelStates[4][7], 2);  // the better result stays
    std::unique_ptr<SaveLegacy> both = Cloud();
    EXPECT_EQ(both->levelStates[0][0], 2);
    EXPECT_EQ(both->levelStates[4][7], 2);
    EXPECT_EQ(both->levelStates[9][1], 2);
    Stop();

    // The first profile signs in by itself on its next run and catches up.
    Start(profileA.Path());
    Settle();
    EXPECT_EQ(kvGPG::Get->GetConnectionState(), GPG_CONNECTED);
    EXPECT_EQ(game->_progress->levelStates[9][1], 2);
    EXPECT_EQ(game->_progress->levelStates[4][7], 2);
    Stop();
}

// A reinstall (empty progress) whose first read of the cloud fails: the level it solves meanwhile
// stays on the device, the cloud keeps the old progress, and both meet once a read succeeds.
TEST_F(CloudProfilesTest, ReinstallNeverOverwritesCloudProgressBeforeItsMerge) {
    CloudKnowsALevelFromProfileA();

    Start(profileB.Path());
    cloud->Provider().FailNextReads(1);
    kvGPG::Get->Connect();
    Settle();
    EXPECT_FALSE(kvGPG::Get->CanCommit());
    game->_progress->levelStates[5][5] = 2;
    game->_progress->SaveGame();  // kept on the device; asks for the read again
    EXPECT_FALSE(kvGPG::Get->IsSaving());
    EXPECT_EQ(Cloud()->levelStates[5][5], 0);
    EXPECT_EQ(Cloud()->levelStates[2][3], 2);
    Settle();
    std::unique_ptr<SaveLegacy> stored = Cloud();
    EXPECT_EQ(stored->levelStates[2][3], 2);
    EXPECT_EQ(game->_progress->levelStates[2][3], 2);
    EXPECT_EQ(stored->levelStates[5][5], 2);
    Stop();
}

// The frame a cloud copy lands runs the play mode before the game merges the copy: a level
// completed in that frame saves a record that has not seen the cloud's progress. That record
// stays on the device; the first commit the cloud gets is the merged one.
TEST_F(CloudProfilesTest, ALevelSolvedInTheFrameTheCloudCopyLandsReachesTheCloudOnlyMerged) {
    CloudKnowsALevelFromProfileA();

    Start(profileB.Path());
    GMGame::_id_pack = 0;
    GMGame::_id_level = 3;
    game->SetGameModeId(SpanGame::GAMEMODE_GAME);
    auto* play = dynamic_cast<GMGame*>(game->GetCurGameMode());
    for (int i = 0; i < 60 && play == nullptr; ++i, play = dynamic_cast<GMGame*>(game->GetCurGameMode())) Frame();
    ASSERT_NE(play, nullptr);
    kvGPG::Get->Connect();
    cloud->Provider().WaitIdle();
    Frame();  // signed in; the game asks for the cloud copy
    ASSERT_TRUE(kvGPG::Get->IsLoading());
    cloud->Provider().WaitIdle();  // read, waiting for the next frame to hand it over
    Grid& grid = play->GetGrid();
    for (const SolutionMove& m : grid.GetSolutionMoves()) {
        for (int k = 0; k < m.count; ++k) grid.CyclePair(grid.GetIsland(m.from), grid.GetIsland(m.to));
    }
    const int refusedBefore = log.Count("cloud copy not merged yet: progress kept on the device");
    const int mergedBefore = log.Count("kvGPG::Merge Save");
    Frame();  // the copy lands, the level completes and saves, then the merge
    EXPECT_EQ(log.Count("cloud copy not merged yet: progress kept on the device"), refusedBefore + 1);
    EXPECT_EQ(log.Count("kvGPG::Merge Save"), mergedBefore + 1);
    cloud->Provider().WaitIdle();  // only what that frame committed, nothing the next one starts
    std::unique_ptr<SaveLegacy> first = Cloud();
    ASSERT_GT(first->levelStates.size(), 2u);
    EXPECT_EQ(first->levelStates[2][3], 2) << "the cloud's own progress was overwritten";
    EXPECT_EQ(first->levelStates[0][3], 2);
    Settle();
    EXPECT_EQ(Cloud()->levelStates[2][3], 2);
    EXPECT_EQ(game->_progress->levelStates[0][3], 2);
    Stop();
}

// A cloud copy with one flipped byte in a pack's levels: what can be read is merged, the copy is
// set aside whole before the device's record replaces it, and the player is told.
TEST_F(CloudProfilesTest, ADamagedCloudCopyIsSetAsideBeforeItIsReplaced) {
    Start(profileA.Path());
    kvGPG::Get->Connect();
    Settle();
    Solve(2, 3, 2);
    Solve(7, 0, 2);
    // Pack 7's stored levels damaged (made while the catalogue is up).
    std::unique_ptr<SaveLegacy> copy = Cloud();
    ASSERT_EQ(copy->levelStates[7][0], 2);
    copy->levelStates[7][0] = 7;  // not a level state: the pack's levels read as damaged
    std::vector<uint8_t> damaged;
    kvSaveRWWrapperVectorLegacy writer(damaged);
    ASSERT_TRUE(copy->WriteTo(&writer));
    Stop();
    const std::string path = kvGPGDesktop::SnapshotPath(shared.Path(), "save");
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        << "{\"size\":" << damaged.size() << ",\"version\":5}\n"
        << std::string(damaged.begin(), damaged.end());

    engine::LogCapture capture;
    Start(profileA.Path());
    Settle();
    Settle();
    EXPECT_EQ(capture.Count("damaged progress of pack 7: its levels stay unsolved"), 1);
    EXPECT_EQ(capture.Count("damaged cloud copy: setting it aside"), 1);
    EXPECT_EQ(capture.Count("snapshot " + path + " kept as " + path + ".damaged."), 0);
    int aside = 0;
    for (const auto& entry : std::filesystem::directory_iterator(shared.Path())) {
        if (entry.path().filename().string().rfind("save.snapshot.damaged.", 0) != 0) continue;
        ++aside;
        std::ifstream in(entry.path(), std::ios::binary);
        std::string kept((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_NE(kept.find(std::string(damaged.begin(), damaged.end())), std::string::npos);
    }
    EXPECT_EQ(aside, 1);
    std::unique_ptr<SaveLegacy> stored = Cloud();
    EXPECT_EQ(stored->levelStates[2][3], 2);
    EXPECT_EQ(stored->levelStates[7][0], 2);  // the device's record, never the damaged one
    EXPECT_EQ(capture.Count("cloud error shown: csdamaged"), 1);
    EXPECT_NE(kvUIPopup::FindOpenedPopupByName("cloud_error"), nullptr);
    Stop();
}

// A failed load is tried again by itself while signed in, and at once when the game comes back to
// the foreground: a fresh install that plays nothing still gets the cloud's progress.
TEST_F(CloudProfilesTest, AFailedLoadIsTriedAgainAtTheForeground) {
    Start(profileA.Path());
    kvGPG::Get->Connect();
    Settle();
    Solve(2, 3, 2);
    Stop();

    Start(profileB.Path());
    cloud->Provider().FailNextReads(1);
    engine::LogCapture capture;
    kvGPG::Get->Connect();
    Settle();
    EXPECT_EQ(capture.Count("cloud load failed: trying again in 2 s"), 1);
    EXPECT_EQ(game->_progress->levelStates[2][3], 0);
    // (The way to the background saves, and a save asks for the load too: only the way back.)
    game->ApplicationWillEnterForeground();
    Settle();
    EXPECT_EQ(game->_progress->levelStates[2][3], 2);
    EXPECT_LT(kvGPG::Get->LoadRetryIn(), 0.0f);
    Stop();
}

}  // namespace
