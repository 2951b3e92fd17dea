// Every file call of saving and loading the progress, failed in turn with each errno a device can
// give: a failed save is an error line naming the file and is tried again, a save never loses what
// was saved before, and a read that fails only for a moment costs nothing.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"
#include "framework/save/kvSaveLegacy.h"
#include "game/progress/Packs.h"
#include "game/progress/SaveLegacy.h"
#include "TestFolders.h"
#include "tests/fault/FaultShim.h"
#include "tests/support/LogCapture.h"

namespace {

const int kErrors[] = {EIO, EACCES, EMFILE, ENFILE, EINTR, ENOSPC};

class SaveFaults : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(_folder.Made());
        auto& fu = engine::FileUtils::Get();
        fu.SetSearchPaths({std::string(SPANWISE_RESOURCE_DIR) + "/"});
        fu.SetWritablePath(_dir);
        Packs::Init();
    }
    void TearDown() override {
        spanwise_fault_disarm();
        Packs::Term();
    }
    // The progress numbered k: k seconds played, the first k levels of pack 0 solved (counted
    // round the pack).
    static void Fill(SaveLegacy& s, int k) {
        const size_t n = s.levelStates[0].size();
        for (size_t l = 0; l < n; ++l) s.levelStates[0][l] = l < size_t(k) % n ? 2 : 0;
        s.playTime = float(k);
    }
    static int Number(const SaveLegacy& s) {
        SaveLegacy expected(false);
        Fill(expected, int(s.playTime));
        return expected.levelStates[0] == s.levelStates[0] ? int(s.playTime) : -1;  // -1: a mix of two saves
    }
    int Loaded() {
        SaveLegacy back(false);
        back.LoadGame();
        return Number(back);
    }
    ScopedFilePaths _paths;
    ScopedTempFolder _folder{"spanwise-fault"};
    std::string _dir = _folder.Path();
};

}  // namespace

TEST_F(SaveFaults, EveryFailedCallOfASaveIsReportedAndLosesNothing) {
    SaveLegacy save(false);
    save.LoadGame();
    Fill(save, 1);
    ASSERT_TRUE(save.SaveGame());
    Fill(save, 2);
    ASSERT_TRUE(save.SaveGame());  // a save.1 exists from here on
    // Count the calls of one save.
    spanwise_fault_arm(FAULT_ALL, _dir.c_str(), 0, 1, -1);
    Fill(save, 3);
    ASSERT_TRUE(save.SaveGame());
    const int calls = spanwise_fault_seen();
    spanwise_fault_disarm();
    ASSERT_GE(calls, 15);

    int k = 3, failures = 0;
    for (int error : kErrors) {
        for (int nth = 1; nth <= calls; ++nth) {
            const std::string what = std::string(spanwise_fault_errno_name(error)) + " on call " + std::to_string(nth);
            engine::LogCapture log;
            Fill(save, k + 1);
            spanwise_fault_arm(FAULT_ALL, _dir.c_str(), error, nth, 1);
            const bool saved = save.SaveGame();
            spanwise_fault_disarm();
            const int found = Loaded();
            if (saved) {
                EXPECT_EQ(found, k + 1) << what;
                EXPECT_FALSE(save.IsSavePending()) << what;
                // A failure that was got over (an interrupted write, a copy of the earlier
                // generation) is at most a warning.
                for (const auto& e : log.Entries()) EXPECT_NE(e.level, engine::LogLevel::Error) << what << ": " << e.message;
            } else {
                ++failures;
                // The new bytes may be in place when only the folder's flush failed.
                EXPECT_TRUE(found == k || found == k + 1) << what << ": loaded " << found;
                EXPECT_TRUE(save.IsSavePending()) << what;
                int errors = 0;
                for (const auto& e : log.Entries())
                    if (e.level == engine::LogLevel::Error) {
                        ++errors;
                        EXPECT_NE(e.message.find(_dir), std::string::npos) << what << ": " << e.message;
                        EXPECT_NE(e.message.find(std::strerror(error)), std::string::npos) << what << ": " << e.message;
                    }
                EXPECT_GE(errors, 1) << what;
                // Tried again at the next chance, with nothing failing now.
                EXPECT_TRUE(save.SaveIfPending()) << what;
                EXPECT_FALSE(save.IsSavePending()) << what;
                EXPECT_EQ(Loaded(), k + 1) << what;
            }
            k += 1;
        }
    }
    EXPECT_GT(failures, 0);
}

TEST_F(SaveFaults, ReadsThatFailForAMomentCostNothingAndOnesThatLastKeepTheFile) {
    SaveLegacy save(false);
    save.LoadGame();
    Fill(save, 5);
    ASSERT_TRUE(save.SaveGame());
    Fill(save, 6);
    ASSERT_TRUE(save.SaveGame());
    const std::string path = _dir + "save";
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(engine::FileUtils::Get().GetDataFromFile(path, bytes));
    // A read never meets a full disk; a signal never interrupts every try.
    for (int error : {EIO, EACCES, EMFILE, ENFILE, EINTR}) {
        for (unsigned call : {FAULT_OPEN, FAULT_READ}) {
            const std::string what = std::string(spanwise_fault_errno_name(error)) +
                                     (call == FAULT_OPEN ? " on open" : " on read");
            {
                // Once: tried again at once, whatever the error (a lasting one would not pass).
                engine::LogCapture log;
                spanwise_fault_arm(call, (path + "$").c_str(), error, 1, 1);
                SaveLegacy once(false);
                once.LoadGame();
                spanwise_fault_disarm();
                const bool transient = error != EACCES;
                if (transient) {
                    EXPECT_EQ(Number(once), 6) << what;
                    EXPECT_EQ(once.TakeNotice(), nullptr) << what;
                } else {
                    EXPECT_EQ(log.Count("could not read save " + path + ": " + std::strerror(error)), 1) << what;
                }
            }
            if (error == EINTR) continue;
            // Lasting: logged, the file left in place, nothing saved over it, the player told.
            engine::LogCapture log;
            spanwise_fault_arm(call, (path + "$").c_str(), error, 1, -1);
            SaveLegacy lasting(false);
            lasting.LoadGame();
            spanwise_fault_disarm();
            EXPECT_EQ(log.Count("could not read save " + path + ": " + std::strerror(error)), 1) << what;
            const char* notice = lasting.TakeNotice();
            EXPECT_TRUE(notice != nullptr && std::string(notice) == "progress_unreadable") << what;
            // The earlier generation still shows what it holds.
            EXPECT_EQ(Number(lasting), 5) << what;
            Fill(lasting, 1);
            EXPECT_FALSE(lasting.SaveGame()) << what;
            std::vector<uint8_t> now;
            ASSERT_TRUE(engine::FileUtils::Get().GetDataFromFile(path, now));
            EXPECT_EQ(now, bytes) << what;
            EXPECT_EQ(Loaded(), 6) << what;
        }
    }
}

// A file system without locks: the game runs, warned; every other lock failure is its own cause.
TEST_F(SaveFaults, FolderLockOnAFileSystemWithoutLocks) {
    using R = kvSaveFolderLock::Result;
    engine::LogCapture log;
    {
        spanwise_fault_arm(FAULT_FLOCK, _dir.c_str(), ENOLCK, 1, -1);
        kvSaveFolderLock lock;
        EXPECT_EQ(lock.Take(_dir), R::UNSUPPORTED);
        spanwise_fault_disarm();
        EXPECT_EQ(log.Count("the file system of " + _dir + " has no locks: No locks available"), 1);
        EXPECT_EQ(log.LevelOf("the file system of " + _dir + " has no locks: No locks available"),
                  engine::LogLevel::Warning);
    }
    // Out of inodes, and a lock call interrupted by a signal (taken on the next try).
    spanwise_fault_arm(FAULT_OPEN, (_dir + "save.lock").c_str(), ENOSPC, 1, -1);
    kvSaveFolderLock full;
    EXPECT_EQ(full.Take(_dir), R::FAILED);
    spanwise_fault_disarm();
    EXPECT_EQ(full.LastError(), "could not create " + _dir + "save.lock: No space left on device");
    spanwise_fault_arm(FAULT_FLOCK, _dir.c_str(), EINTR, 1, 1);
    kvSaveFolderLock interrupted;
    EXPECT_EQ(interrupted.Take(_dir), R::HELD);
    spanwise_fault_disarm();
    EXPECT_EQ(log.Count("could not create " + _dir + "save.lock: No space left on device"), 1);
}
