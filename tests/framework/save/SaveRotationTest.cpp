/*
 * Checks how a save moves through game.sav, gameprevious.sav and gamenew.sav, and which of them a
 * load accepts. The fixture points the shared FileUtils instance at a temporary folder; its
 * helpers pass a one-field record through kvSave or handle the raw file bytes underneath. Saves
 * within a test carry different level numbers, so the number a load returns tells which file it
 * came from. Faults are staged with flipped bits, renames, directories in place of files and
 * permission bits.
 */
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include "engine/platform/FileUtils.h"
#include "engine/base/Log.h"
#include "framework/save/kvSaveRWWrapperFilename.h"
#include "TestFolders.h"
#include "ChildProcess.h"
#include "tests/support/LogCapture.h"

namespace {

struct Progress : kvSerializable {
    int level = 0;
    Progress() { _AddField("level", level); }
};

class Rotation : public ::testing::Test {
protected:
    // A fatal failure here makes gtest skip the test body, so no test writes outside the folder
    // when it could not be made.
    void SetUp() override {
        ASSERT_TRUE(_folder.Made());
        engine::FileUtils::Get().SetWritablePath(_dir);
    }
    bool Exists(const std::string& name) { return engine::FileUtils::Get().IsFileExist(_dir + name); }
    std::vector<uint8_t> Read(const std::string& name) {
        std::vector<uint8_t> out;
        engine::FileUtils::Get().GetDataFromFile(_dir + name, out);
        return out;
    }
    void Write(const std::string& name, const std::vector<uint8_t>& bytes) {
        ASSERT_TRUE(engine::FileUtils::Get().WriteDataToFile(bytes, _dir + name));
    }
    // ASSERT_TRUE returns from this helper alone; the calling test records the failure and carries
    // on.
    void SaveLevel(kvSaveRWWrapper& w, int level) {
        Progress p;
        p.level = level;
        ASSERT_TRUE(kvSave::Save(w, p));
    }
    // Starts from -1, a level no test saves, so getting -1 back shows that a failed load wrote
    // nothing into the record. EXPECT is used because ASSERT macros need a function returning
    // void.
    int LoadLevel(kvSaveRWWrapper& w, bool expectOk = true) {
        Progress p;
        p.level = -1;
        EXPECT_EQ(kvSave::Load(w, p), expectOk);
        return p.level;
    }
    ScopedFilePaths _paths;
    ScopedTempFolder _folder{"spanwise-rotation"};
    // Must stay declared after _folder: members are initialised in declaration order and this one
    // reads the folder's path.
    std::string _dir = _folder.Path();
};

}  // namespace

TEST_F(Rotation, ThreeSavesKeepCurrentAndPrevious) {
    kvSaveRWWrapperFilename w("game", FILEFORMAT_PLAIN);
    SaveLevel(w, 1);
    EXPECT_TRUE(Exists("game.sav"));
    EXPECT_FALSE(Exists("gameprevious.sav"));
    SaveLevel(w, 2);
    EXPECT_TRUE(Exists("gameprevious.sav"));
    // These are the bytes of level 2; the third save must turn exactly them into the previous
    // file.
    std::vector<uint8_t> second = Read("game.sav");
    SaveLevel(w, 3);
    EXPECT_EQ(Read("gameprevious.sav"), second);
    EXPECT_FALSE(Exists("gamenew.sav"));
    EXPECT_EQ(LoadLevel(w), 3);
}

TEST_F(Rotation, DamagedCurrentFallsBackToPrevious) {
    kvSaveRWWrapperFilename w("game", FILEFORMAT_SCRAMBLED);
    SaveLevel(w, 1);
    SaveLevel(w, 2);
    std::vector<uint8_t> current = Read("game.sav");
    // XOR with a nonzero mask is certain to change the byte, and the file keeps its length.
    current[current.size() / 2] ^= 0x04;
    Write("game.sav", current);
    EXPECT_EQ(LoadLevel(w), 1);
    // A scrambled file read as plain fails its check, as any edited file would.
    kvSaveRWWrapperFilename plain("game", FILEFORMAT_PLAIN);
    // Both files on disk are scrambled, so the fallback fails as well and the level stays -1.
    EXPECT_EQ(LoadLevel(plain, false), -1);
}

TEST_F(Rotation, LeftoverNewFileIsTriedRightAfterCurrent) {
    kvSaveRWWrapperFilename w("game", FILEFORMAT_PLAIN);
    SaveLevel(w, 1);
    SaveLevel(w, 2);
    // A save interrupted between writing "new" and the renames.
    ASSERT_TRUE(engine::FileUtils::Get().RenameFile(_dir + "game.sav", _dir + "gamenew.sav"));
    // There is no game.sav now, gamenew.sav holds level 2 and gameprevious.sav level 1. A result
    // of 1 would mean the previous file was tried too early.
    EXPECT_EQ(LoadLevel(w), 2);
    // Current damaged as well as present: new is next.
    Write("game.sav", {'{', '}', 1, 2, 3, 4});
    EXPECT_EQ(LoadLevel(w), 2);
}

TEST_F(Rotation, NothingValidLeavesTheRecordAlone) {
    kvSaveRWWrapperFilename w("game", FILEFORMAT_PLAIN);
    // The first load finds an empty folder; the second finds two files too short to hold the four
    // check bytes.
    EXPECT_EQ(LoadLevel(w, false), -1);
    Write("game.sav", {'{', '}'});  // shorter than a check value
    Write("gameprevious.sav", {1, 2, 3});
    EXPECT_EQ(LoadLevel(w, false), -1);
}

TEST_F(Rotation, LoadingAfterTheLastFileIsLogged) {
    engine::LogCapture log;
    kvSaveRWWrapperFilename w("game", FILEFORMAT_PLAIN);
    Write("gameprevious.sav", {1, 2, 3, 4, 5});
    std::vector<uint8_t> bytes;
    // Drives the wrapper directly, without kvSave, so that the step past the last candidate file
    // can be observed.
    w.Init();
    ASSERT_TRUE(w.Load(bytes));  // the previous file, nothing after it
    EXPECT_FALSE(w.CanTryAgain());
    // A marker value: the refused load must leave the caller's vector as it was.
    bytes = {9};
    EXPECT_FALSE(w.Load(bytes));
    EXPECT_EQ(log.Count("should not load!"), 1);
    EXPECT_EQ(bytes, std::vector<uint8_t>{9});
}

TEST_F(Rotation, FailedWriteLeavesFilesAndVectorUntouched) {
    engine::LogCapture log;
    kvSaveRWWrapperFilename w("game", FILEFORMAT_PLAIN);
    SaveLevel(w, 1);
    SaveLevel(w, 2);
    std::vector<uint8_t> current = Read("game.sav"), previous = Read("gameprevious.sav");
    // A directory of that name blocks opening the file even for root, whom permission bits would
    // not stop.
    ASSERT_EQ(::mkdir((_dir + "gamenew.sav").c_str(), 0755), 0);  // the new file cannot be written

    std::vector<uint8_t> cloud = {7};
    kvSaveRWWrapperVector vec(cloud);
    kvSaveRWMultiWrapper multi;
    // The order matters: the file wrapper fails first, so the vector behind it must never be
    // reached and cloud keeps its 7.
    multi.Add(&w);
    multi.Add(&vec);
    Progress p;
    p.level = 3;
    EXPECT_FALSE(kvSave::Save(multi, p));
    EXPECT_EQ(log.Count("error saving kvSaveData"), 1);
    EXPECT_EQ(cloud, std::vector<uint8_t>{7});
    EXPECT_EQ(Read("game.sav"), current);
    EXPECT_EQ(Read("gameprevious.sav"), previous);
    // KVZ files cannot be written at all.
    kvSaveRWWrapperFilename kvz("packed", FILEFORMAT_KVZ);
    EXPECT_FALSE(kvSave::Save(kvz, p));
}

TEST_F(Rotation, FileNames) {
    kvSaveRWWrapperFilename named("base", FILEFORMAT_PLAIN);
    SaveLevel(named, 4);
    EXPECT_TRUE(Exists("base.sav"));
    // A null name falls back to the base name "save".
    kvSaveRWWrapperFilename unnamed(nullptr, FILEFORMAT_PLAIN);
    SaveLevel(unnamed, 5);
    EXPECT_TRUE(Exists("save.sav"));
    EXPECT_STREQ(kvSaveRWWrapperFilename::_Enum2String(kvSaveRWWrapperFilename::FILENAME_NEW), "new");
}

TEST_F(Rotation, RenameThatFailsIsReportedAndLosesNothing) {
    kvSaveRWWrapperFilename w("game", FILEFORMAT_PLAIN);
    SaveLevel(w, 1);
    // A folder where the current file should be: the new file cannot be renamed over it.
    ASSERT_TRUE(engine::FileUtils::Get().RenameFile(_dir + "game.sav", _dir + "gameprevious.sav"));
    // Level 1 was moved to the previous file first, so the directory takes its place without
    // destroying a save.
    ASSERT_EQ(::mkdir((_dir + "game.sav").c_str(), 0755), 0);
    // Capturing starts after the staging, so the counts below cover the failing save alone.
    engine::LogCapture log;
    Progress p;
    p.level = 2;
    EXPECT_FALSE(kvSave::Save(w, p));
    EXPECT_EQ(log.CountContaining("could not rename"), 2);  // the file utilities' and the rotation's
    EXPECT_EQ(log.Count("error saving kvSaveData"), 1);
    // Both saves are still on disk: the first as the previous file, the second as the new one.
    EXPECT_EQ(LoadLevel(w), 2);
    EXPECT_TRUE(Exists("gameprevious.sav"));
}

TEST_F(Rotation, ReadOnlyFolderFailsWithALogLine) {
    kvSaveRWWrapperFilename w("game", FILEFORMAT_PLAIN);
    SaveLevel(w, 1);
    std::vector<uint8_t> current = Read("game.sav");
    ASSERT_EQ(::chmod(_dir.c_str(), 0555), 0);
    // Root ignores permission bits, so the save has to run unprivileged. EXPECT rather than ASSERT
    // lets a failure still reach the chmod that restores the folder.
    EXPECT_TRUE(RunUnprivileged([] {
        engine::LogCapture log;
        kvSaveRWWrapperFilename child("game", FILEFORMAT_PLAIN);
        Progress p;
        p.level = 2;
        // The operands run left to right, so the save has finished before its log lines are
        // counted.
        return !kvSave::Save(child, p) && log.CountContaining("could not create") == 1 &&
               log.Count("error saving kvSaveData") == 1;
    }));
    // Without write permission on the folder, its entries could not be deleted afterwards.
    ASSERT_EQ(::chmod(_dir.c_str(), 0700), 0);
    EXPECT_EQ(Read("game.sav"), current);
    EXPECT_EQ(LoadLevel(w), 1);
}
