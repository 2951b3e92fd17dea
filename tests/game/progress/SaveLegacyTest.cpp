#include "game/progress/SaveLegacy.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <future>
#include <random>
#include <string>
#include <vector>

#include "engine/platform/FileUtils.h"
#include "engine/base/Log.h"
#include "framework/core/kvLoc.h"
#include "OnlineTestUtil.h"
#include "framework/online/kvGPG.h"
#include "framework/save/kvSaveLegacy.h"
#include "game/progress/Packs.h"
#include "ChildProcess.h"
#include "TestFolders.h"
#include "tests/support/LogCapture.h"

namespace {

// The shipped catalogue, and a fresh writable folder for the file "save".
class Progress : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(_folder.Made());
        auto& fu = engine::FileUtils::Get();
        fu.SetSearchPaths({std::string(SPANWISE_RESOURCE_DIR) + "/"});
        fu.SetWritablePath(_dir);
        Packs::Init();
        ASSERT_EQ(Packs::_packs.size(), 18u);
    }
    void TearDown() override {
        Packs::Term();
    }
    std::vector<uint8_t> ReadSave() {
        std::vector<uint8_t> out;
        engine::FileUtils::Get().GetDataFromFile(_dir + "save", out);
        return out;
    }
    ScopedFilePaths _paths;
    ScopedTempFolder _folder{"spanwise-progress"};
    std::string _dir = _folder.Path();
};

// Every stored value derived from one number, so a loaded record tells which save it came from
// and a mix of two saves cannot pass for either.
void Fill(SaveLegacy& s, int k) {
    for (size_t id = 0; id < s.levelStates.size(); ++id)
        for (size_t l = 0; l < s.levelStates[id].size(); ++l) s.levelStates[id][l] = uint8_t((k + id * 7 + l) % 3);
    s.sfx = k % 2 == 0;
    s.playTime = float(k);
    s.adsData.currentDay = k % 366;
    s.adsData.interstitialsViewedToday = k + 1;
    s.adsData.rewardedViewedToday = k + 2;
    s.adsData.levelsSinceLastAd = k + 3;
}

bool Matches(const SaveLegacy& s, int k) {
    SaveLegacy expected;
    Fill(expected, k);
    return s.levelStates == expected.levelStates && s.sfx == expected.sfx && s.playTime == expected.playTime &&
           s.adsData.currentDay == expected.adsData.currentDay &&
           s.adsData.interstitialsViewedToday == expected.adsData.interstitialsViewedToday &&
           s.adsData.rewardedViewedToday == expected.adsData.rewardedViewedToday &&
           s.adsData.levelsSinceLastAd == expected.adsData.levelsSinceLastAd;
}

bool IsInitial(const SaveLegacy& s) {
    for (const auto& pack : s.levelStates)
        for (uint8_t b : pack)
            if (b != 0) return false;
    return s.sfx && s.playTime == 0.f && s.adsData.currentDay == 0 && s.adsData.interstitialsViewedToday == 0 &&
           s.adsData.rewardedViewedToday == 0 && s.adsData.levelsSinceLastAd == 0;
}

}  // namespace

TEST_F(Progress, FirstStartHasDefaultsAndTheFirstSaveCreatesTheFile) {
    DesktopCloud cloud;
    kvGPG gpg;
    gpg.Install();
    cloud.SignInAndMerge(gpg);
    SaveLegacy save;
    EXPECT_FALSE(save.loaded);
    save.LoadGame();
    EXPECT_TRUE(save.loaded);
    EXPECT_TRUE(IsInitial(save));
    ASSERT_EQ(save.levelStates.size(), 18u);
    size_t levels = 0;
    for (size_t id = 0; id < 18; ++id) {
        EXPECT_EQ(int(save.levelStates[id].size()), Packs::_packs[id]->nbLevels);
        levels += save.levelStates[id].size();
    }
    EXPECT_EQ(levels, 1240u);

    save.levelStates[3][7] = 2;
    save.levelStates[0][0] = 1;
    save.SaveGame();
    std::vector<uint8_t> file = ReadSave();
    ASSERT_FALSE(file.empty());
    cloud.Settle(gpg);
    DesktopCloud::Stored stored = cloud.Read();
    EXPECT_EQ(stored.bytes, file);  // the cloud copy is the same bytes
    EXPECT_EQ(stored.meta["description"], "nblevels");
}

// The cloud copy is described by the localized count of solved levels; the text comes from a data
// file, so anything in it but the one count placeholder is shown as it stands.
TEST_F(Progress, CloudCopyIsDescribedByTheSolvedLevelCount) {
    DesktopCloud cloud;
    kvGPG gpg;
    gpg.Install();
    cloud.SignInAndMerge(gpg);
    kvLoc loc;
    loc._texts["nblevels"] = "%d levels %s %n 100%%";
    SaveLegacy save;
    save.LoadGame();
    save.levelStates[0][0] = 1;
    save.levelStates[2][5] = 2;
    save.levelStates[17][0] = 2;
    save.playTime = 321.5f;
    save.SaveGame();
    cloud.Settle(gpg);
    DesktopCloud::Stored stored = cloud.Read();
    EXPECT_EQ(stored.meta["description"], "3 levels %s %n 100%");
    EXPECT_EQ(stored.meta["progress"], 3);
    EXPECT_EQ(stored.meta["played_time_ms"], 321500);
}

TEST_F(Progress, SaveThenLoadRestoresEveryStoredValue) {
    SaveLegacy save;
    save.LoadGame();
    Fill(save, 41);
    save.adsData.secondsSinceLastAd = 55.f;
    save.SaveGame();

    SaveLegacy back;
    back.adsData.secondsSinceLastAd = 0.f;
    back.LoadGame();
    EXPECT_TRUE(Matches(back, 41));
    EXPECT_EQ(back.adsData.secondsSinceLastAd, 0.f);

    // The cloud copy reads back through a vector stream to the same record.
    std::vector<uint8_t> bytes = ReadSave();
    kvSaveRWWrapperVectorLegacy stream(bytes);
    SaveLegacy cloud;
    cloud.LoadGame(&stream);
    EXPECT_TRUE(Matches(cloud, 41));
}

TEST_F(Progress, OlderFilesKeepDefaultsForWhatTheyLack) {
    // Three packs, the second stored with another length than the catalogue's, no ad counters.
    std::vector<uint8_t> bytes;
    kvSaveRWWrapperVectorLegacy stream(bytes);
    kvSaveLegacy old;
    ASSERT_TRUE(old.BeginSave(&stream));
    old.WriteInt("A", 3);
    std::vector<uint8_t> p0(40, 2), p1(40, 1), p2(40, 1), p5(100, 2);
    old.WriteArrayD("Z", 0, p0.data(), p0.size());
    old.WriteArrayD("Z", 1, p1.data(), p1.size());
    old.WriteArrayD("Z", 2, p2.data(), p2.size());
    old.WriteArrayD("Z", 5, p5.data(), p5.size());  // beyond the stored pack count
    old.WriteBool("E", false);
    old.EndSave();

    SaveLegacy save;
    engine::LogCapture log;
    save.LoadGame(&stream);
    EXPECT_EQ(log.Count("progress of pack 1 holds 40 levels, not 100"), 1);
    EXPECT_EQ(save.levelStates[0], p0);
    EXPECT_EQ(save.levelStates[1], std::vector<uint8_t>(100, 0));
    EXPECT_EQ(save.levelStates[2], p2);
    EXPECT_EQ(save.levelStates[5], std::vector<uint8_t>(100, 0));
    EXPECT_FALSE(save.sfx);
    EXPECT_EQ(save.playTime, 0.f);
    EXPECT_EQ(save.adsData.levelsSinceLastAd, 0);
}

// A file that is not a record is logged and set aside (kept for recovery, out of the next save's
// way); one with a valid header but garbage records is read as holding nothing.
TEST_F(Progress, ForeignOrDamagedFilesGiveDefaults) {
    const struct {
        std::vector<uint8_t> bytes;
        bool setAside;
    } files[] = {{{}, true},
                 {{'K', 'V'}, true},
                 {{'P', 'K', 3, 4, 0, 0, 0, 0, 1, 2, 3}, true},
                 {{'K', 'V', '0', '0', 9, 9, 9, 9, 1, 2, 3, 0}, false},
                 {std::vector<uint8_t>(5000, 0xFF), true}};
    int asides = 0;
    for (const auto& f : files) {
        ASSERT_TRUE(engine::FileUtils::Get().WriteDataToFile(f.bytes, _dir + "save"));
        engine::LogCapture log;
        SaveLegacy save;
        save.LoadGame();
        EXPECT_TRUE(save.loaded);
        EXPECT_TRUE(IsInitial(save)) << f.bytes.size();
        EXPECT_EQ(log.CountContaining("damaged save " + _dir + "save"), f.setAside ? 1 : 0) << f.bytes.size();
        if (f.setAside) {
            const std::string aside = _dir + "save.damaged" + (asides ? "." + std::to_string(asides) : "");
            EXPECT_EQ(log.Count("moved it aside to " + aside), 1) << f.bytes.size();
            ++asides;
        }
    }
}

TEST_F(Progress, MergeKeepsTheBestOfBoth) {
    SaveLegacy local, cloud;
    local.LoadGame();
    const uint8_t pairs[][3] = {{0, 0, 0}, {0, 1, 1}, {1, 0, 1}, {1, 2, 2}, {2, 1, 2}, {0, 2, 2}, {2, 0, 2}};
    for (size_t i = 0; i < 7; ++i) {
        local.levelStates[4][i] = pairs[i][0];
        cloud.levelStates[4][i] = pairs[i][1];
    }
    local.playTime = 10;
    cloud.playTime = 99;
    local.adsData.levelsSinceLastAd = 3;
    cloud.adsData.levelsSinceLastAd = 8;
    const struct { bool local, cloud, merged; } sounds[] = {
        {true, true, true}, {true, false, false}, {false, true, false}, {false, false, false}};
    for (const auto& s : sounds) {
        local.sfx = s.local;
        cloud.sfx = s.cloud;
        local.Merge(cloud);
        EXPECT_EQ(local.sfx, s.merged);
    }
    for (size_t i = 0; i < 7; ++i) EXPECT_EQ(local.levelStates[4][i], pairs[i][2]) << i;
    EXPECT_EQ(local.playTime, 99.f);
    EXPECT_EQ(local.adsData.levelsSinceLastAd, 3);  // ad counters stay local
    // Merging a smaller copy never lowers anything.
    cloud.playTime = 1;
    local.Merge(cloud);
    EXPECT_EQ(local.playTime, 99.f);
    EXPECT_EQ(local.levelStates[4][3], 2);
}

TEST_F(Progress, UncreatableFileSkipsTheSaveAndTheCloud) {
    DesktopCloud cloud;
    kvGPG gpg;
    gpg.Install();
    cloud.SignInAndMerge(gpg);
    SaveLegacy save;
    save.LoadGame();
    ASSERT_EQ(::chmod(_dir.c_str(), 0555), 0);  // no file can be made in the folder
    EXPECT_TRUE(RunUnprivileged([&] {
        engine::LogCapture log;
        // The cloud is ready to commit: a save handed to it would show at once as saving.
        return !save.SaveGame() && log.Count("could not create save " + _dir + "save: Permission denied") == 1 &&
               log.LevelOf("could not create save " + _dir + "save: Permission denied") == engine::LogLevel::Error &&
               !gpg.IsSaving();
    }));
    ASSERT_EQ(::chmod(_dir.c_str(), 0700), 0);
    EXPECT_TRUE(ReadSave().empty());
}

TEST_F(Progress, FailedWriteKeepsTheOldFileAndIsNotReportedAsSaved) {
    DesktopCloud cloud;
    kvGPG gpg;
    gpg.Install();
    cloud.SignInAndMerge(gpg);
    SaveLegacy save;
    save.LoadGame();
    Fill(save, 5);
    ASSERT_TRUE(save.SaveGame());
    cloud.Settle(gpg);
    ASSERT_FALSE(gpg.IsSaving());
    const std::vector<uint8_t> old = ReadSave();
    // A full disk: a file size limit far below the save's size, in a child process.
    EXPECT_TRUE(RunInChild([&] {
        ::signal(SIGXFSZ, SIG_IGN);
        struct rlimit limit = {64, 64};
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) return false;
        engine::LogCapture log;
        Fill(save, 6);
        return !save.SaveGame() && log.CountContaining("could not write save " + _dir + "save (") == 1 &&
               log.CountContaining("File too large") >= 1 && !gpg.IsSaving();
    }));
    EXPECT_EQ(ReadSave(), old);
    SaveLegacy back;
    back.LoadGame();
    EXPECT_TRUE(Matches(back, 5));
}

// One flipped bit or a cut anywhere in a real save never marks a level better than it was saved.
TEST_F(Progress, DamagedFileNeverInventsProgress) {
    SaveLegacy save;
    save.LoadGame();
    Fill(save, 1);
    ASSERT_TRUE(save.SaveGame());
    const std::vector<uint8_t> good = ReadSave();
    ASSERT_GT(good.size(), 1000u);
    int rejectedPacks = 0;
    auto check = [&](std::vector<uint8_t> bytes, const std::string& what) {
        kvSaveRWWrapperVectorLegacy stream(bytes);
        engine::LogCapture log;
        SaveLegacy loaded;
        loaded.LoadGame(&stream);
        rejectedPacks += log.CountContaining("damaged progress of pack");
        for (size_t id = 0; id < loaded.levelStates.size(); ++id)
            for (size_t l = 0; l < loaded.levelStates[id].size(); ++l)
                if (loaded.levelStates[id][l] > save.levelStates[id][l]) {
                    ADD_FAILURE() << what << ": pack " << id << " level " << l << " loaded as "
                                  << int(loaded.levelStates[id][l]) << ", saved as " << int(save.levelStates[id][l]);
                    return false;
                }
        return true;
    };
    engine::SetLogToStderr(false);
    for (size_t bit = 0; bit < good.size() * 8; ++bit) {
        std::vector<uint8_t> bytes = good;
        bytes[bit / 8] ^= uint8_t(1u << (bit % 8));
        if (!check(bytes, "bit " + std::to_string(bit))) break;
    }
    for (size_t size = 0; size < good.size(); ++size)
        if (!check(std::vector<uint8_t>(good.begin(), good.begin() + long(size)), "cut at " + std::to_string(size)))
            break;
    engine::SetLogToStderr(true);
    EXPECT_GT(rejectedPacks, 0);  // damage inside the arrays was seen and logged
}

// A relative data folder (SPANWISE_DATA_DIR or XDG_DATA_HOME) is taken against the folder the game
// started in, once: the save lands there and the next start reads it back.
TEST_F(Progress, RelativeDataFolderSavesWhereItSays) {
    const struct {
        const char* variable;
        const char* value;
        const char* folder;
    } cases[] = {{"SPANWISE_DATA_DIR", "rel/data", "rel/data/"}, {"XDG_DATA_HOME", "./xdg", "xdg/spanwise/"}};
    for (const auto& c : cases) {
        EXPECT_TRUE(RunInChild([&] {
            if (::chdir(_dir.c_str()) != 0) return false;
            ::unsetenv("SPANWISE_DATA_DIR");
            ::setenv(c.variable, c.value, 1);
            engine::FileUtils::Get().SetWritablePath("");
            if (engine::FileUtils::Get().GetWritablePath() != _dir + c.folder) return false;
            SaveLegacy save(false);
            save.LoadGame();
            Fill(save, 7);
            if (!save.SaveGame()) return false;
            SaveLegacy back(false);
            back.LoadGame();
            return Matches(back, 7);
        })) << c.variable;
        EXPECT_TRUE(engine::FileUtils::Get().IsFileExist(_dir + c.folder + "save")) << c.variable;
    }
}

// A "save" that is a symbolic link (to a synced folder, say) keeps receiving the progress there.
TEST_F(Progress, SaveThatIsALinkIsWrittenThroughIt) {
    ASSERT_EQ(::mkdir((_dir + "synced").c_str(), 0755), 0);
    ASSERT_EQ(::symlink("synced/progress", (_dir + "save").c_str()), 0);
    for (int k : {1, 2}) {
        SaveLegacy save(false);
        save.LoadGame();
        if (k == 2) {
            EXPECT_TRUE(Matches(save, 1));
        }
        Fill(save, k);
        ASSERT_TRUE(save.SaveGame());
        struct stat st;
        ASSERT_EQ(::lstat((_dir + "save").c_str(), &st), 0);
        EXPECT_TRUE(S_ISLNK(st.st_mode)) << k;
    }
    std::vector<uint8_t> target;
    ASSERT_TRUE(engine::FileUtils::Get().GetDataFromFile(_dir + "synced/progress", target));
    EXPECT_EQ(target, ReadSave());
    SaveLegacy back(false);
    back.LoadGame();
    EXPECT_TRUE(Matches(back, 2));
}

// A "save" that is there but cannot be read (a root-owned 0600 file after a sudo run) is logged
// and left where it is: this run saves nothing over it and says so once; once the permissions are
// mended the progress is all there. A folder or a FIFO in its place goes aside and does not hang.
TEST_F(Progress, UnreadableFileIsKeptAndNeverReplaced) {
    SaveLegacy first;
    first.LoadGame();
    Fill(first, 3);
    ASSERT_TRUE(first.SaveGame());
    const std::vector<uint8_t> old = ReadSave();
    const std::string path = _dir + "save";

    ASSERT_EQ(::chmod(path.c_str(), 0600), 0);
    ASSERT_EQ(::chmod(_dir.c_str(), 0777), 0);
    EXPECT_TRUE(RunUnprivileged([&] {
        engine::LogCapture log;
        SaveLegacy save;
        save.LoadGame();
        if (log.Count("could not read save " + path + ": Permission denied") != 1) return false;
        const char* first = save.TakeNotice();
        if (first == nullptr || std::string(first) != "progress_unreadable" || save.TakeNotice() != nullptr)
            return false;
        Fill(save, 4);
        // Twice: a failed save would be told about, this one is refused before it starts.
        return !save.SaveGame() && !save.SaveGame() && save.TakeNotice() == nullptr &&
               log.Count("could not create save") == 0;
    }));
    ASSERT_EQ(::chmod(_dir.c_str(), 0700), 0);
    EXPECT_EQ(ReadSave(), old);
    SaveLegacy back;
    back.LoadGame();
    EXPECT_TRUE(Matches(back, 3));
    EXPECT_EQ(back.TakeNotice(), nullptr);

    // A folder and a FIFO where the file should be.
    const struct {
        const char* what;
        int (*make)(const char*);
    } cases[] = {{"folder", [](const char* p) { return ::mkdir(p, 0755); }},
                 {"fifo", [](const char* p) { return ::mkfifo(p, 0644); }}};
    for (const auto& c : cases) {
        ASSERT_TRUE(engine::FileUtils::Get().RemoveFile(path));
        ASSERT_EQ(c.make(path.c_str()), 0) << c.what;
        engine::LogCapture log;
        auto loading = std::async(std::launch::async, [] {
            SaveLegacy save(false);
            save.LoadGame();
            return IsInitial(save);
        });
        if (loading.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
            ::close(::open(path.c_str(), O_WRONLY | O_NONBLOCK));  // lets a blocked reader go
            FAIL() << c.what << ": loading blocked";
        }
        EXPECT_TRUE(loading.get()) << c.what;
        EXPECT_EQ(log.CountContaining("could not read save " + path + ": not a regular file"), 1) << c.what;
        EXPECT_TRUE(back.SaveGame()) << c.what;
        SaveLegacy again;
        again.LoadGame();
        EXPECT_TRUE(Matches(again, 3)) << c.what;
    }
    EXPECT_TRUE(engine::FileUtils::Get().IsDirectoryExist(path + ".unreadable"));
}

// Copies set aside by earlier starts (an unreadable file moved away by an older version, a file
// whose signature broke) are read back at every start: each level keeps its best state.
TEST_F(Progress, SetAsideCopiesAndTheEarlierGenerationAreReadBack) {
    const std::string path = _dir + "save";
    SaveLegacy a(false);
    a.LoadGame();
    a.levelStates[2][5] = 2;
    a.levelStates[6][0] = 1;
    ASSERT_TRUE(a.SaveGame());
    ASSERT_EQ(::rename(path.c_str(), (path + ".unreadable").c_str()), 0);
    ::unlink((path + ".1").c_str());

    SaveLegacy b(false);
    b.LoadGame();
    EXPECT_EQ(b.levelStates[2][5], 2);
    b.levelStates[6][0] = 2;
    b.levelStates[9][9] = 1;
    ASSERT_TRUE(b.SaveGame());
    // One flipped byte in the signature: logged, set aside, and its levels still recovered.
    b.levelStates[11][3] = 2;
    ASSERT_TRUE(b.SaveGame());
    std::vector<uint8_t> bytes = ReadSave();
    bytes[1] ^= 0x01;
    ASSERT_TRUE(engine::FileUtils::Get().WriteDataToFile(bytes, path));
    {
        engine::LogCapture log;
        SaveLegacy c(false);
        c.LoadGame();
        EXPECT_EQ(log.Count("damaged save " + path + ": its signature or header is wrong"), 1);
        EXPECT_EQ(log.Count("moved it aside to " + path + ".damaged"), 1);
        EXPECT_EQ(c.levelStates[2][5], 2);   // from the copy set aside
        EXPECT_EQ(c.levelStates[6][0], 2);   // the better of the two
        EXPECT_EQ(c.levelStates[9][9], 1);   // from save.1
        EXPECT_EQ(c.levelStates[11][3], 2);  // from the damaged copy, read without its signature
        ASSERT_TRUE(c.SaveGame());
    }
    // The next start finds the same, with nothing more to set aside.
    engine::LogCapture log;
    SaveLegacy d(false);
    d.LoadGame();
    EXPECT_EQ(d.levelStates[11][3], 2);
    EXPECT_EQ(d.levelStates[2][5], 2);
    EXPECT_EQ(log.CountContaining("damaged save"), 0);
}

// A "save" whose pack record is damaged takes that pack's levels back from the earlier generation.
TEST_F(Progress, DamagedPackIsTakenFromTheEarlierGeneration) {
    const std::string path = _dir + "save";
    SaveLegacy s(false);
    s.LoadGame();
    s.levelStates[0][0] = 2;
    ASSERT_TRUE(s.SaveGame());
    s.levelStates[0][1] = 2;
    ASSERT_TRUE(s.SaveGame());
    std::vector<uint8_t> bytes = ReadSave();
    // The first record after "A": pack 0's levels. Its value starts a few bytes in.
    bytes[8 + 4 + 6] ^= 0x40;
    ASSERT_TRUE(engine::FileUtils::Get().WriteDataToFile(bytes, path));
    engine::LogCapture log;
    SaveLegacy back(false);
    back.LoadGame();
    EXPECT_EQ(log.Count("damaged progress of pack 0: its levels stay unsolved"), 1);
    EXPECT_EQ(back.levelStates[0][0], 2);  // from save.1: only the last save's change is lost
    EXPECT_EQ(back.levelStates[0][1], 0);
}

// Two games saving into one folder at once: every load sees a whole save of one of them, and a
// temporary file that another writer left is not taken for this one's.
TEST_F(Progress, ConcurrentWritersNeverLeaveAHalfFile) {
    ASSERT_TRUE(engine::FileUtils::Get().WriteDataToFile({'h', 'a', 'l', 'f'}, _dir + "save.tmp"));
    {
        SaveLegacy first;
        first.LoadGame();
        Fill(first, 0);
        ASSERT_TRUE(first.SaveGame());
    }
    std::vector<uint8_t> stale;
    ASSERT_TRUE(engine::FileUtils::Get().GetDataFromFile(_dir + "save.tmp", stale));
    EXPECT_EQ(stale, (std::vector<uint8_t>{'h', 'a', 'l', 'f'}));

    pid_t writers[2];
    for (int w = 0; w < 2; ++w) {
        writers[w] = ::fork();
        ASSERT_GE(writers[w], 0);
        if (writers[w] == 0) {
            engine::SetLogToStderr(false);
            SaveLegacy s;
            const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(1500);
            for (int k = 1 + w; std::chrono::steady_clock::now() < end; k += 2) {
                Fill(s, k);
                s.SaveGame();
            }
            ::_exit(0);
        }
    }
    int loads = 0, bad = 0;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(1200);
    while (std::chrono::steady_clock::now() < end) {
        SaveLegacy loaded;
        loaded.LoadGame();
        ++loads;
        if (!Matches(loaded, int(loaded.playTime))) ++bad;
    }
    for (pid_t w : writers) ::waitpid(w, nullptr, 0);
    EXPECT_GT(loads, 10);
    EXPECT_EQ(bad, 0) << "of " << loads << " loads";
}

// A process killed at any moment while saving leaves a file that loads to the progress before
// that save or to the one it was writing, never to the defaults.
TEST_F(Progress, KilledWhileSavingLoadsOldOrNewProgress) {
    {
        SaveLegacy first;
        first.LoadGame();
        Fill(first, 0);
        first.SaveGame();
    }
    std::mt19937 rng(20261231);
    std::uniform_int_distribution<int> delayUs(0, 4000);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(4);
    int progress = 0, kills = 0, advanced = 0;
    while (kills < 120 && std::chrono::steady_clock::now() < deadline) {
        int acks[2];
        ASSERT_EQ(::pipe(acks), 0);
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(acks[0]);
            engine::SetLogToStderr(false);
            SaveLegacy s;
            for (int k = progress + 1;; ++k) {
                Fill(s, k);
                s.SaveGame();
                if (::write(acks[1], &k, sizeof k) != sizeof k) ::_exit(2);
            }
        }
        ::close(acks[1]);
        // Every fourth child finishes one save first, so the progress advances even where a save
        // takes longer than the random delays (a slow disk, a sanitizer build under load).
        int first = 0;
        if (kills % 4 == 0 && ::read(acks[0], &first, sizeof first) != sizeof first) first = 0;
        ::usleep(useconds_t(delayUs(rng)));
        ::kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status));
        ++kills;
        int last = first > 0 ? first : progress, k;
        while (::read(acks[0], &k, sizeof k) == sizeof k) last = k;
        ::close(acks[0]);

        SaveLegacy loaded;
        loaded.LoadGame();
        ASSERT_FALSE(IsInitial(loaded) && last > 0) << "defaults after kill " << kills;
        int found = int(loaded.playTime);
        ASSERT_TRUE(found == last || found == last + 1) << "found " << found << ", last finished " << last;
        ASSERT_TRUE(Matches(loaded, found)) << "a mix of two saves after kill " << kills;
        if (found > progress) ++advanced;
        progress = found;
    }
    EXPECT_GE(kills, 20);
    EXPECT_GT(advanced, 0);
}

namespace {

// Kept boards go after the known records: they come back whole, a reader of the known records
// alone (today's older versions) still reads every one of them, and a damaged one is dropped
// with a warning while the rest load.
TEST_F(Progress, KeptBoardsFollowTheKnownRecordsAndOlderReadersSkipThem) {
    SaveLegacy save;
    Fill(save, 5);
    save.tutorialDone = true;
    save.keptBoards[{0, 3}] = KeptBoard{true, "1204"};
    save.keptBoards[{17, 59}] = KeptBoard{false, "0000"};
    std::vector<uint8_t> bytes;
    kvSaveRWWrapperVectorLegacy stream(bytes);
    ASSERT_TRUE(save.WriteTo(&stream));

    SaveLegacy back;
    back.LoadGame(&stream);
    EXPECT_TRUE(Matches(back, 5));
    EXPECT_TRUE(back.tutorialDone);
    EXPECT_EQ(back.keptBoards, save.keptBoards);

    // The reads of a version without kept boards, in its order: nothing is lost or shifted.
    kvSaveLegacy old;
    ASSERT_TRUE(old.BeginLoad(&stream));
    EXPECT_EQ(old.ReadInt("A", 0), 18);
    for (int id = 0; id < 18; ++id) {
        std::vector<uint8_t> states(save.levelStates[size_t(id)].size());
        EXPECT_TRUE(old.ReadArrayD("Z", id, states.data(), states.size()));
        EXPECT_EQ(states, save.levelStates[size_t(id)]);
    }
    EXPECT_EQ(old.ReadBool("E", true), save.sfx);
    EXPECT_EQ(old.ReadFloat("P", 0), save.playTime);
    EXPECT_EQ(old.ReadInt("ASCD", -1), save.adsData.currentDay);
    EXPECT_EQ(old.ReadInt("ASIAVT", -1), save.adsData.interstitialsViewedToday);
    EXPECT_EQ(old.ReadInt("ASRAVT", -1), save.adsData.rewardedViewedToday);
    EXPECT_EQ(old.ReadInt("ASLSLA", -1), save.adsData.levelsSinceLastAd);
    EXPECT_TRUE(old.ReadBool("TUTO", false));
    old.EndLoad();

    // Damaged texts: each is dropped by itself.
    const char* damaged[] = {"", "0 3", "0 x 1 12", "0 3 2 12", "18 0 0 00", "0 40 0 00", "0 3 0 12G4", "-1 3 0 1"};
    for (const char* text : damaged) {
        std::vector<uint8_t> b;
        kvSaveRWWrapperVectorLegacy s(b);
        kvSaveLegacy w;
        ASSERT_TRUE(w.BeginSave(&s));
        w.WriteInt("A", 0);
        w.WriteInt("KBN", 2);
        w.WriteStringD("KB", 0, text);
        w.WriteStringD("KB", 1, "1 2 0 0110");
        w.EndSave();
        SaveLegacy r;
        engine::LogCapture log;
        r.LoadGame(&s);
        EXPECT_EQ(log.Count("damaged kept board 0: dropped"), 1) << text;
        ASSERT_EQ(r.keptBoards.size(), 1u) << text;
        EXPECT_EQ(r.keptBoards.begin()->first, SaveLegacy::LevelKey(1, 2));
    }
}

// A cloud copy brings the board of a level only when this device has not touched it: no board
// kept here (a restarted one counts, kept empty) and not solved here.
TEST_F(Progress, MergeTakesTheCloudsBoardsOnlyForLevelsUntouchedHere) {
    SaveLegacy local, cloud;
    local.keptBoards[{0, 0}] = KeptBoard{false, "1000"};
    local.keptBoards[{0, 1}] = KeptBoard{false, "0000"};  // restarted here
    local.levelStates[0][2] = LEVEL_SOLVED;
    for (int l = 0; l < 4; ++l) cloud.keptBoards[{0, l}] = KeptBoard{true, "2222"};
    local.Merge(cloud);
    EXPECT_EQ(local.keptBoards[SaveLegacy::LevelKey(0, 0)].bridges, "1000");
    EXPECT_EQ(local.keptBoards[SaveLegacy::LevelKey(0, 1)].bridges, "0000");
    EXPECT_EQ(local.keptBoards.count({0, 2}), 0u);
    EXPECT_EQ(local.keptBoards[SaveLegacy::LevelKey(0, 3)], (KeptBoard{true, "2222"}));
}

}  // namespace
