/*
 * Checks how level pack files are parsed and refused, how the catalogue is looked up, which
 * colours levels get, and how the progress record serves each pack its level states. A test either
 * writes small files into a temporary folder and builds a Pack on them directly, or switches to
 * the shipped files and lets Packs::Init fill the shared catalogue. The record sizes its arrays
 * from that catalogue, so Init has to come before a SaveLegacy is built. Log lines are part of the
 * expected results, so a capture must be alive before the call whose messages it counts.
 */
#include "game/progress/Packs.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/platform/Director.h"
#include "engine/platform/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/platform/View.h"
#include "game/model/Grid.h"
#include "game/GlobalsCommon.h"
#include "game/progress/SaveLegacy.h"
#include "TestFolders.h"
#include "tests/support/LogCapture.h"

namespace {

// Search paths pointed at a fresh folder (or the shipped resources) for the test's lifetime.
class PackFiles : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(_folder.Made());
        auto& fu = engine::FileUtils::Get();
        // Packs are read as packs/<id> relative to a search path, so the subfolder has to exist
        // before Write puts a file there.
        fu.CreateDirectories(_dir + "packs");
        fu.SetSearchPaths({_dir});
    }
    void TearDown() override {
        // Runs after tests that never filled the catalogue as well, so Term has to cope with an
        // empty one.
        Packs::Term();
    }
    void Write(int id, const std::string& text) {
        // A failed ASSERT leaves only this helper; the calling test is marked as failed but goes
        // on.
        ASSERT_TRUE(engine::FileUtils::Get().WriteStringToFile(text, _dir + "packs/" + std::to_string(id)));
    }
    static void UseShippedFiles() {
        // Replaces the search path instead of adding to it, so files in the temporary folder are
        // no longer found. Call it before Packs::Init.
        engine::FileUtils::Get().SetSearchPaths({std::string(SPANWISE_RESOURCE_DIR) + "/"});
    }
    ScopedFilePaths _paths;
    ScopedTempFolder _folder{"spanwise-packs"};
    // Initialised from _folder, so it must stay declared after it.
    std::string _dir = _folder.Path();
};

// The caller owns the pack and must delete it. The rules are at most 2 bridges between islands and
// 4 directions; the 0 x 0 size is only a filler, since GetConfig picks one of the sizes by level
// number. With the default two sizes the level count should be even.
Pack* MakePack(int id, int nbLevels, std::vector<XY> sizes = {XY(6, 7), XY(7, 8)}) {
    LevelConfig config(XY(0, 0), 2, 4);
    return new Pack(id, 0, config, sizes, "FreePack", nbLevels);
}

TEST_F(PackFiles, ShippedCatalogueLoadsEveryLevelSilently) {
    UseShippedFiles();
    engine::LogCapture log;
    Packs::Init();
    EXPECT_TRUE(log.Messages().empty());
    ASSERT_EQ(Packs::_packs.size(), 18u);
    int total = 0;
    for (int id = 0; id < 18; ++id) {
        Pack* p = Packs::_packs[size_t(id)].get();
        EXPECT_EQ(p->id, id);
        EXPECT_EQ(int(p->levels.size()), p->nbLevels) << "pack " << id;
        total += p->nbLevels;
        for (size_t k = 0; k < p->levels.size(); ++k) {
            const std::vector<int32_t>& ints = p->levels[k];
            // Five numbers describe one connection: x and y of one island, x and y of the other,
            // then the number of bridges. So 0,0,2,0,2 joins (0,0) to (2,0) with two bridges.
            ASSERT_EQ(ints.size() % 5, 0u);
            LevelConfig cfg = p->GetConfig(int(k));
            Grid g;
            g.ManualInit(cfg, ints.data(), int(ints.size() / 5));
            // A level that has just been laid out must still be there to solve.
            EXPECT_FALSE(g.IsCompleted()) << "pack " << id << " level " << k;
        }
    }
    EXPECT_EQ(total, 1240);
    EXPECT_TRUE(log.Messages().empty());  // no cell outside its grid, no bridge too thick
}

TEST_F(PackFiles, CatalogueTableAndLookups) {
    UseShippedFiles();
    Packs::Init();
    struct Case {
        int pack, level, w, h, bridges, dirs;
    } cases[] = {{1, 0, 6, 7, 2, 4}, {1, 99, 10, 13, 2, 4}, {0, 39, 6, 7, 2, 4}, {17, 59, 8, 9, 3, 4},
                 {15, 0, 8, 11, 3, 8}, {12, 20, 8, 9, 2, 8}};
    for (const Case& c : cases) {
        LevelConfig cfg = Packs::_packs[size_t(c.pack)]->GetConfig(c.level);
        EXPECT_EQ(cfg.size, XY(c.w, c.h)) << c.pack << "/" << c.level;
        EXPECT_EQ(cfg.maxBridges, c.bridges);
        EXPECT_EQ(cfg.nbDirections, c.dirs);
    }
    // A position in the menu is not a pack id: position 2 holds pack 16.
    EXPECT_EQ(Packs::GetPackByMenuOrder(2)->id, 16);
    EXPECT_EQ(Packs::GetPackByMenuOrder(17)->id, 15);
    engine::LogCapture log;
    // The two lookups fail differently. A menu position past the end falls back to pack 0, while
    // GetPack returns null for a bad id, so its callers must check.
    EXPECT_EQ(Packs::GetPackByMenuOrder(18)->id, 0);
    EXPECT_EQ(log.Count("should not go here"), 1);
    EXPECT_EQ(Packs::GetPack(18), nullptr);
    EXPECT_EQ(Packs::GetPack(-1), nullptr);
    EXPECT_EQ(log.Count("invalid getPack id 18"), 1);
    EXPECT_EQ(log.Count("invalid getPack id -1"), 1);
    // A second Init is refused with a log line and must not append the packs again.
    Packs::Init();
    EXPECT_EQ(log.Count("already initialized?"), 1);
    EXPECT_EQ(Packs::_packs.size(), 18u);
}

TEST_F(PackFiles, LevelLinesAndTheirFaults) {
    // The parser always produces a number. In " 3,x,4y,,-2" the blank is skipped, x becomes 0, 4y
    // stops at 4 and the empty field becomes 0, giving 3, 0, 4, 0, -2. Values beyond 32 bits are
    // clamped to the nearest limit. An empty line becomes a level holding a single 0, which moves
    // the following levels up by one index.
    struct Case {
        const char* name;
        std::string text;
        // Even in each case, because MakePack spreads the levels over two sizes. It is also the
        // limit on lines read: with 2, a third line is dropped.
        int nbLevels;
        std::vector<std::vector<int32_t>> levels;
        // How many lines hold a count of numbers that five does not divide. Such a line is
        // reported but still kept in levels.
        int mod5Logs;
    } cases[] = {
        {"two bridges", "0,0,2,0,2,2,0,2,2,1\n", 2, {{0, 0, 2, 0, 2, 2, 0, 2, 2, 1}}, 0},
        {"final line feed adds nothing", "0,0,1,0,1\n0,0,0,1,2\n", 4, {{0, 0, 1, 0, 1}, {0, 0, 0, 1, 2}}, 0},
        {"carriage returns dropped", "0,0,1,0,1\r\n0,0,0,1,2\r\n", 4, {{0, 0, 1, 0, 1}, {0, 0, 0, 1, 2}}, 0},
        {"empty line shifts the rest", "0,0,1,0,1\n\n0,0,0,1,2\n", 4, {{0, 0, 1, 0, 1}, {0}, {0, 0, 0, 1, 2}}, 1},
        {"not a multiple of five", "0,0,1,0,1,7\n", 2, {{0, 0, 1, 0, 1, 7}}, 1},
        {"not numbers", " 3,x,4y,,-2\n", 2, {{3, 0, 4, 0, -2}}, 0},
        {"huge numbers clamp", "99999999999,0,0,0,1\n", 2, {{2147483647, 0, 0, 0, 1}}, 0},
        {"signs, blanks and leading zeros", "+7,-2147483648,-99999999999,\t12x,007\n", 2,
         {{7, -2147483647 - 1, -2147483647 - 1, 12, 7}}, 0},
        {"lines past the level count", "0,0,1,0,1\n0,0,0,1,2\n0,0,0,1,1\n", 2, {{0, 0, 1, 0, 1}, {0, 0, 0, 1, 2}}, 0},
        {"empty file", "", 2, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Write(5, c.text);
        // The file is read inside the constructor, so the capture has to start before the pack is
        // made.
        engine::LogCapture log;
        Pack* p = MakePack(5, c.nbLevels);
        EXPECT_EQ(p->levels, c.levels);
        EXPECT_EQ(log.Count("should mode mod 5"), c.mod5Logs);
        delete p;
    }
    // The model lays what a line holds: the shared island carries both bridges.
    Write(5, "0,0,2,0,2,2,0,2,2,1\n");
    engine::LogCapture log;  // the second level is missing
    Pack* p = MakePack(5, 2);
    Grid g;
    g.ManualInit(p->GetConfig(0), p->levels[0].data(), int(p->levels[0].size() / 5));
    // Island (2,0) ends both connections, so its value is 2 + 1 = 3; the outer islands have 2 and
    // 1.
    EXPECT_EQ(g.GetIsland(2, 0)->value, 3);
    EXPECT_EQ(g.GetIsland(0, 0)->value, 2);
    EXPECT_EQ(g.GetIsland(2, 2)->value, 1);
    delete p;
}

// A line that cannot be a level of its pack is refused (never played garbled), and the file is
// named in one warning with the first refused level and why.
TEST_F(PackFiles, DamagedLevelsAreRefusedAndTheFileNamedOnce) {
    // The faults are relative to the pack built below, a 6 x 7 grid with at most 2 bridges: row 9
    // lies outside it, 3 bridges are too many, and (0,0) to (2,3) is neither straight nor
    // diagonal.
    struct Case {
        const char* name;
        std::string line;  // level 1's line; levels 0 and 2 are sound
        // Null marks the sound line, for which no warning may appear.
        const char* why;
    } cases[] = {
        {"sound", "0,0,0,3,2", nullptr},
        {"a number cut", "0,0,0,3", "not bridges of five numbers"},
        {"an empty field", "0,0,0,3,", "not a number"},
        {"a flipped digit", "0,0,0,3x,2", "not a number"},
        {"outside the grid", "0,0,0,9,2", "a bridge outside the grid"},
        {"not along a direction", "0,0,2,3,2", "a bridge off the grid's directions"},
        {"both ends on one island", "1,1,1,1,1", "a bridge off the grid's directions"},
        {"too many bridges", "0,0,0,3,3", "a bridge count out of range"},
        {"no bridges", "0,0,0,3,0", "a bridge count out of range"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Write(5, "0,0,1,0,1\n" + c.line + "\n0,0,0,1,2\n");
        engine::LogCapture log;
        // A single size, so three levels divide evenly and all of them use the same grid.
        Pack* p = MakePack(5, 3, {XY(6, 7)});
        EXPECT_TRUE(p->IsLevelPlayable(0));
        EXPECT_EQ(p->IsLevelPlayable(1), c.why == nullptr);
        // A refused line keeps its place, so the level after it is still number 2 and stays
        // playable.
        EXPECT_TRUE(p->IsLevelPlayable(2));
        // Three levels are numbered 0 to 2; a number past the end is answered with false.
        EXPECT_FALSE(p->IsLevelPlayable(3));
        EXPECT_EQ(log.CountContaining("damaged level file"), c.why == nullptr ? 0 : 1);
        if (c.why != nullptr) {
            EXPECT_EQ(log.Count(std::string("damaged level file packs/5: 1 level refused, first level 1 (") + c.why + ")"), 1);
        }
        delete p;
    }
}

TEST_F(PackFiles, MissingFileAndUnevenSizes) {
    engine::LogCapture log;
    Pack* p = MakePack(9, 40);
    // A missing file still gives a usable object, only without levels.
    EXPECT_TRUE(p->levels.empty());
    EXPECT_EQ(log.Count("could not load CSV file packs/9"), 1);
    delete p;

    Write(4, "0,0,1,0,1\n");
    log.Clear();
    p = MakePack(4, 25);  // 25 levels over 2 sizes
    EXPECT_EQ(log.Count("number of sizes is not even"), 1);
    EXPECT_EQ(p->GetConfig(24).size, XY(7, 8));
    EXPECT_EQ(p->GetConfig(1000).size, XY(7, 8));  // past the end: last size, no overrun
    // A negative level number gets the first size, the counterpart of the clamp at the end.
    EXPECT_EQ(p->GetConfig(-5).size, XY(6, 7));
    p->GetLevelColor(3);
    // Logged on each call, not once per pack: three GetConfig calls and one GetLevelColor make 4.
    EXPECT_EQ(log.Count("non uniform repartition"), 4);
    delete p;

    log.Clear();
    p = MakePack(4, 40, {});  // no sizes at all
    EXPECT_EQ(log.Count("number of sizes is not even"), 1);
    // With no sizes there is nothing to share the levels among, so the configuration keeps the 0 x
    // 0 size it was built with.
    EXPECT_EQ(p->GetConfig(0).size, XY(0, 0));
    // No colour is expected here; the call only has to return with an empty size list.
    p->GetLevelColor(0);
    delete p;
}

TEST_F(PackFiles, Colours) {
    UseShippedFiles();
    Packs::Init();
    using engine::Color3B;
    EXPECT_EQ(Packs::_packs[0]->GetLevelColor(0), Color3B(163, 187, 255));
    // Levels darken within one size. By the last of the first 20 the colour is down to 80 percent:
    // 163, 187, 255 becomes 130, 149, 204 with fractions dropped. Level 20 starts the next size
    // with a new base colour.
    EXPECT_EQ(Packs::_packs[0]->GetLevelColor(19), Color3B(130, 149, 204));
    EXPECT_EQ(Packs::_packs[0]->GetLevelColor(20), Color3B(69, 85, 163));
    EXPECT_EQ(Packs::_packs[1]->GetLevelColor(80), Color3B(212, 0, 0));   // B: fifth size red
    EXPECT_EQ(Packs::_packs[9]->GetLevelColor(80), Color3B(50, 50, 52));  // D: fifth size dark grey
    EXPECT_EQ(Packs::_packs[8]->GetLevelColor(0), Color3B(69, 85, 163));  // C starts dark blue
    EXPECT_EQ(GlobalsCommon::GetColorFromDifficulty(1), Color3B(69, 85, 163));
    EXPECT_EQ(GlobalsCommon::GetColorFromDifficulty(10), Color3B(212, 0, 0));
    // Above 10 the scale stops at its last colour, unlike below its start.
    EXPECT_EQ(GlobalsCommon::GetColorFromDifficulty(25), Color3B(212, 0, 0));
    // Below the scale the first segment extrapolates; channels stay bytes instead of wrapping.
    Color3B low = GlobalsCommon::GetColorFromDifficulty(-20);
    EXPECT_EQ(low, Color3B(0, 0, 0));
    engine::LogCapture log;
    // Both indexes are outside the table: each gives white and one log line, hence the count of 2
    // below.
    EXPECT_EQ(GlobalsCommon::GetNiceColor(9), Color3B(255, 255, 255));
    EXPECT_EQ(GlobalsCommon::GetNiceColor(-1), Color3B(255, 255, 255));
    EXPECT_EQ(log.Count("invalid  nice color"), 2);
    EXPECT_EQ(GlobalsCommon::GetNiceColor(6), Color3B(250, 240, 108));
}

TEST(GlobalsCommonTest, PixelPerfectCoefFollowsTheViewsDensity) {
    engine::Director& director = engine::Director::Get();
    // The director is shared by the whole process, so a view left by another test has to go before
    // the case without one can be checked.
    director.Reset();
    EXPECT_EQ(GlobalsCommon::GetPixelPerfectCoef(), 1.f);  // no view yet
    engine::View* view = engine::View::Create("test", engine::Size(480, 320));
    director.SetView(view);
    const struct {
        float factor;
        bool retina;
        float expected;
    } cases[] = {{1.f, false, 1.f}, {1.f, true, 2.f}, {1.5f, false, 1.5f}, {1.5f, true, 3.f}};
    for (const auto& c : cases) {
        view->SetRetinaFactor(c.factor);
        view->SetRetinaDisplay(c.retina);
        EXPECT_EQ(GlobalsCommon::GetPixelPerfectCoef(), c.expected) << c.factor << " " << c.retina;
    }
    director.Reset();
}

TEST_F(PackFiles, ProgressRecordArraysAndCounts) {
    UseShippedFiles();
    Packs::Init();
    EXPECT_EQ(Packs::_packs[3]->GetSave(), nullptr);  // no record yet
    bool perfect = false;
    EXPECT_EQ(Packs::_packs[3]->GetNbCompletedLevels(perfect), 0);
    {
        // The record lives in its own block so that the check after it can see Get return to null
        // once the destructor has run.
        SaveLegacy save;
        EXPECT_EQ(SaveLegacy::Get, &save);
        EXPECT_TRUE(save.sfx);
        EXPECT_FALSE(save.loaded);
        EXPECT_EQ(save.playTime, 0.f);
        ASSERT_EQ(save.levelStates.size(), 18u);
        for (int id = 0; id < 18; ++id) {
            EXPECT_EQ(int(save.levelStates[size_t(id)].size()), Packs::_packs[size_t(id)]->nbLevels);
        }
        {
            SaveLegacy cloudCopy;  // built for a merge: the live record stays the first
            EXPECT_EQ(SaveLegacy::Get, &save);
        }
        // Destroying the copy must not clear the pointer to the live record either.
        EXPECT_EQ(SaveLegacy::Get, &save);

        Pack* p = Packs::_packs[2].get();
        uint8_t* bytes = p->GetSave();
        // GetSave hands out the record's own storage, not a copy, so the writes below change the
        // record directly. The pointer is good only until Term empties the arrays.
        ASSERT_EQ(bytes, save.levelStates[2].data());
        EXPECT_EQ(p->GetNbCompletedLevels(perfect), 0);
        EXPECT_FALSE(perfect);
        for (int i = 0; i < p->nbLevels; ++i) bytes[i] = 2;
        EXPECT_EQ(p->GetNbCompletedLevels(perfect), p->nbLevels);
        EXPECT_TRUE(perfect);
        // State 1 counts as completed but not as perfect, so the number stays the same and only
        // the flag drops.
        bytes[7] = 1;
        EXPECT_EQ(p->GetNbCompletedLevels(perfect), p->nbLevels);
        EXPECT_FALSE(perfect);
        Packs::_packs[16]->GetSave()[0] = 1;
        // The total runs over all packs: every level of pack 2 plus the one just set in pack 16.
        EXPECT_EQ(Packs::GetTotalCompletedLevels(), p->nbLevels + 1);

        save.adsData.interstitialsViewedToday = 2;
        save.adsData.levelsSinceLastAd = 5;
        save.adsData.secondsSinceLastAd = 30.f;
        // One viewed ad raises the day's count from 2 to 3 and restarts both measures of the pause
        // since the last ad.
        save.adsData.InterstitialViewed();
        EXPECT_EQ(save.adsData.interstitialsViewedToday, 3);
        EXPECT_EQ(save.adsData.levelsSinceLastAd, 0);
        EXPECT_EQ(save.adsData.secondsSinceLastAd, 0.f);

        save.SetSFX(false);
        EXPECT_FALSE(save.sfx);
        // Term empties the record while the object still exists. Packs must then answer as if
        // there were none, with null and a count of 0, and not reach into arrays that are gone.
        save.Term();
        EXPECT_TRUE(save.levelStates.empty());
        EXPECT_EQ(p->GetSave(), nullptr);
        EXPECT_EQ(Packs::GetTotalCompletedLevels(), 0);
    }
    EXPECT_EQ(SaveLegacy::Get, nullptr);
}

TEST_F(PackFiles, FullNameFitsTheBuffer) {
    Write(0, "0,0,1,0,1\n0,0,1,0,1\n");
    Pack* p = MakePack(0, 2);
    EXPECT_EQ(p->GenerateFullName(), "FreePack");
    char small[5];
    // Five bytes hold four characters and the terminator, so the name is cut to fit and still ends
    // properly.
    p->GenerateFullName(small, sizeof(small));
    EXPECT_STREQ(small, "Free");
    char big[32];
    p->GenerateFullName(big, sizeof(big));
    EXPECT_STREQ(big, "FreePack");
    p->GenerateFullName(nullptr, 10);  // nothing to write to
    delete p;
}

}  // namespace
