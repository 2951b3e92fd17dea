/*
 * Drives the main menu with presses, taps, drags, the wheel and the back key, then reads the
 * outcome from the scene's nodes, the progress record and the save file. Tests that need the pack
 * list set tutorialDone first, because Play otherwise opens the tutorial question. Several tests
 * run a table of cases and call TearDown and SetUp by hand, so that each case meets a new game.
 * The puzzle tests wait for a worker thread, which needs real time between frames, and hold it
 * back when they want to see it at work. The closing test checks the daily streak on bare records,
 * without a menu.
 */
#include "game/menus/GMMainMenu.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <filesystem>
#include <string>
#include <vector>

#include "game/MenuTestUtil.h"
#include "engine/platform/Director.h"
#include "framework/core/kvGenerics.h"
#include "framework/core/kvGraphics.h"
#include "framework/online/kvGPG.h"
#include "framework/ui/kvLabel.h"
#include "game/GameTexts.h"
#include "game/GlobalsCommon.h"
#include "game/menus/kvInterface.h"
#include "game/TextIds.h"

namespace {

using menutest::MenuFixture;

// Scrolling and paging both move one node, which the pack list shifts along y and the pack view
// along x. The two getters therefore make sense only on their own page.
class GMMainMenuTest : public MenuFixture {
protected:
    float ListY() { return MainMenu()->GetMovingNode()->GetPositionY(); }
    float PackViewX() { return MainMenu()->GetMovingNode()->GetPositionX(); }
    std::unique_ptr<SaveLegacy> ReadSaveFile() {
        auto record = std::make_unique<SaveLegacy>();
        // Loads into a separate record, so a test sees what was written to disk and not the live
        // progress.
        record->LoadGame();
        return record;
    }
    // The range leaves out its end: Solve(11, 0, 99) fills levels 0 to 98 and leaves 99 open.
    // State 2 means solved without a hint, 1 solved with one, and 0 not solved.
    void Solve(int pack, int from, int to, uint8_t state = 2) {
        for (int level = from; level < to; ++level) Progress().levelStates[size_t(pack)][size_t(level)] = state;
    }
};

TEST_F(GMMainMenuTest, PagesRiseFromBelowAndLeaveUpwardsThroughPlayPackAndBack) {
    Start();
    EXPECT_EQ(Page(), GMMainMenu::PAGE_MAIN_MENU);
    engine::Node* menuPage = PageNode(GMMainMenu::PAGE_MAIN_MENU);
    ASSERT_NE(menuPage, nullptr);
    for (const char* name : {"logo_node", "btn_node", "bottom_node"}) EXPECT_NE(menuPage->GetChildByName(name), nullptr);
    Progress().tutorialDone = true;  // Play goes straight to the list

    Press("play");
    // Mid-slide: the list rises from below and fades in, the menu moves up and fades out.
    Frame();
    // Two frames are enough to start the slide but not to end it, so both pages exist here. The
    // old page's node must not be used after the settling below, which removes it.
    Frame();
    engine::Node* list = PageNode(GMMainMenu::PAGE_PACK_LIST);
    ASSERT_NE(list, nullptr);
    EXPECT_LT(list->GetPositionY(), 0);
    EXPECT_LT(list->GetOpacity(), 255);
    EXPECT_GT(menuPage->GetPositionY(), 0);
    Settle();
    EXPECT_EQ(PageNode(GMMainMenu::PAGE_MAIN_MENU), nullptr) << "the menu page went at the end of its slide";
    // The slide has to land exactly on its resting place and at full opacity, or later taps aimed
    // at the rows would be judged against a shifted page.
    EXPECT_EQ(list->GetPosition(), engine::Vec2::ZERO);
    EXPECT_EQ(list->GetOpacity(), 255);
    EXPECT_EQ(Page(), GMMainMenu::PAGE_PACK_LIST);

    Tap(WorldCentre(PackRow(0)));
    Settle();
    EXPECT_EQ(Page(), GMMainMenu::PAGE_PACK_VIEW);
    EXPECT_EQ(MainMenu()->GetLevelPage(), 0);
    EXPECT_EQ(PageNode(GMMainMenu::PAGE_PACK_LIST), nullptr);

    // Back: by the page's own back button, then by the back key.
    Press("openpacklist");
    Settle();
    EXPECT_EQ(Page(), GMMainMenu::PAGE_PACK_LIST);
    BackKey();
    Settle();
    EXPECT_EQ(Page(), GMMainMenu::PAGE_MAIN_MENU);
    EXPECT_FALSE(BoxOpen());
}

TEST_F(GMMainMenuTest, PlayOffersTheTutorialOnlyToANewPlayer) {
    struct Case {
        const char* name;
        bool solvedOne;
        bool tutorialDone;
        bool asks;
    } cases[] = {{"new player", false, false, true},
                 {"tutorial played", false, true, false},
                 {"a level solved", true, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Start();
        // The level is in pack 3 to show that a solved level in a pack other than the first also
        // makes the player no longer new.
        if (c.solvedOne) Progress().levelStates[3][0] = 1;
        Progress().tutorialDone = c.tutorialDone;
        Press("play");
        Settle();
        EXPECT_EQ(BoxOpen(), c.asks);
        if (c.asks) {
            EXPECT_EQ(BoxText(), Text(TextIds::ASK_SHOW_TUTO));
            EXPECT_EQ(Page(), GMMainMenu::PAGE_MAIN_MENU);
            // Pages do not react under the question.
            Press("play");
            EXPECT_EQ(Page(), GMMainMenu::PAGE_MAIN_MENU);
            // Refusing the tutorial does not just close the box: the same press goes on to the
            // list the player asked for.
            Press("mb:openpacklist");  // "no"
            Settle();
            EXPECT_FALSE(BoxOpen());
            // Nothing begun anywhere: the list starts at its top.
            EXPECT_EQ(ListY(), 0.0f);
        }
        EXPECT_EQ(Page(), GMMainMenu::PAGE_PACK_LIST);
        // Ends this case's game and prepares another. SetUp also runs after the last case, so the
        // TearDown that gtest calls itself has a fixture to take down.
        TearDown();
        SetUp();
    }
}

TEST_F(GMMainMenuTest, AnsweringYesToTheTutorialQuestionStartsTheTutorial) {
    Start();
    Press("play");
    Settle();
    Press("mb:howtoplay");
    ASSERT_TRUE(RunToMode(SpanGame::GAMEMODE_GAME));
    // The tutorial is no pack's level: one special id stands for both the pack and the level.
    EXPECT_EQ(GMGame::_id_pack, Tutorial::LEVEL_ID);
    EXPECT_EQ(GMGame::_id_level, Tutorial::LEVEL_ID);
    EXPECT_EQ(Play()->GetTutorial().GetState(), TUTO_INTRO_1);
}

TEST_F(GMMainMenuTest, PackListStopsAtItsBoundsGlidesAfterAFlingAndFollowsTheWheel) {
    Start();
    Progress().tutorialDone = true;
    OpenPackList();
    const float max = MainMenu()->GetScrollMaximum();
    EXPECT_GT(max, 0);
    EXPECT_EQ(MainMenu()->GetScrollMinimum(), -100.0f);

    // Pulled down past the top, then pushed up past the end: held at the bounds.
    Drag(engine::Vec2(40, 1000), engine::Vec2(40, 400), 12, false);
    // The finger is still down here, since the drag was told not to release. The bound therefore
    // holds during the pull, and the checks after the release show that the list does not spring
    // elsewhere.
    EXPECT_FLOAT_EQ(ListY(), -100.0f);
    Up(engine::Vec2(40, 400));
    Frame();
    Settle(60);
    EXPECT_FLOAT_EQ(ListY(), -100.0f);
    for (int i = 0; i < 8; ++i) Drag(engine::Vec2(40, 100), engine::Vec2(40, 1200), 6);
    // Eight pushes of 1100 units go far beyond the end, and the wait lets the glide of the last
    // one run out before the position is compared.
    Settle(90);
    EXPECT_FLOAT_EQ(ListY(), max);

    // At the end the last pack's row is fully above the bottom of the screen.
    engine::Node* last = PackRow(Packs::GetPackByMenuOrder(17)->id);
    // Menu order counts from 0, so 17 is the last of 18 rows.
    ASSERT_NE(last, nullptr);
    const engine::Rect box = kvGraphics::GetWorldBoundingBox(last);
    EXPECT_GT(box.origin.y, 0.0f);
    EXPECT_LT(box.origin.y + box.size.height, 1280.0f);

    // A fling from the top: the list goes on after the finger left, then slows down and stops.
    Drag(engine::Vec2(40, 1100), engine::Vec2(40, 100), 10);  // back to the top
    Settle(90);
    const float start = ListY();
    Drag(engine::Vec2(40, 300), engine::Vec2(40, 500), 3);
    const float released = ListY();
    // The finger's 200 units are measured on screen, the list's position inside a scaled parent.
    // Dividing by that scale turns one into the other: at a scale of 0.5 the list would move 400
    // of its own units.
    EXPECT_NEAR(released - start, 200.0f / MainMenu()->GetMovingNode()->GetParent()->GetScaleY(), 1.0f);
    const float flung = MainMenu()->GetScrollSpeed();
    EXPECT_GT(flung, 1000.0f);
    Settle(12);  // a fifth of a second
    const float glided = ListY();
    EXPECT_GT(glided, released + 50);
    // Two things are checked after twelve frames: the list has gone on by more than 50 units
    // without a finger, and it has lost over 60% of its speed.
    EXPECT_LT(MainMenu()->GetScrollSpeed(), 0.4f * flung);
    Settle(60);
    // What is left of the glide is small: in the next second the list may cover at most 0.6 of the
    // way it made in the first fifth. A list that kept its speed would go about five times that
    // way.
    EXPECT_NEAR(ListY(), glided, 0.6f * (glided - released));
    // No pack was opened by any of this.
    EXPECT_EQ(Page(), GMMainMenu::PAGE_PACK_LIST);

    const float before = ListY();
    // The position before the notch is taken after the fling has died down, so the movement
    // measured here comes from the wheel.
    _backend->InjectMouseScroll(300, 600, 0, -1);  // a notch towards the player
    Settle(60);
    EXPECT_GT(ListY(), before + 20);
}

TEST_F(GMMainMenuTest, TheWholeListCanBeReachedOnEveryScreen) {
    const engine::Size sizes[] = {{720, 1280}, {540, 960}, {1280, 720}, {1024, 768}, {480, 1000}};
    for (const engine::Size& size : sizes) {
        // Packs both sides into one number for the failure message: 720 x 1280 reads 7201280. The
        // heights stay below 10000, so the two parts do not mix.
        SCOPED_TRACE(int(size.width) * 10000 + int(size.height));
        Start(int(size.width), int(size.height));
        Progress().tutorialDone = true;
        OpenPackList();
        engine::Node* moving = MainMenu()->GetMovingNode();
        // Sets the position directly, because the subject is whether the computed maximum suits
        // the screen, not how a finger gets there.
        moving->SetPositionY(MainMenu()->GetScrollMaximum());
        const engine::Rect last = kvGraphics::GetWorldBoundingBox(PackRow(Packs::GetPackByMenuOrder(17)->id));
        EXPECT_GE(last.origin.y, 0.0f);
        EXPECT_LE(last.origin.y + last.size.height, size.height);
        TearDown();
        SetUp();
    }
}

TEST_F(GMMainMenuTest, PackViewPagesFollowSwipesAndStayWithinThePack) {
    Start();
    Progress().tutorialDone = true;
    OpenPack(1);  // 100 levels: five pages
    const float W = 720;
    EXPECT_EQ(PackViewX(), 0.0f);
    // Each step starts from the page the step before it ended on, so the order counts. A move of
    // 0.05 of the width, 36 units, falls back to its page, while 0.3, 216 units, turns one page.
    // At page 4, the last, a further swipe to the left stays there.
    struct Step {
        float dx;
        int page;
    } steps[] = {{0.05f * W, 0},  {-0.05f * W, 0}, {-0.3f * W, 1}, {-0.3f * W, 2}, {0.3f * W, 1},
                 {-0.3f * W, 2},  {-0.3f * W, 3},  {-0.3f * W, 4}, {-0.3f * W, 4}, {0.08f * W, 4}};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.dx);
        const engine::Vec2 from(360, 300);
        const int before = MainMenu()->GetLevelPage();
        Drag(from, from + engine::Vec2(step.dx, 0), 6, false);
        // Held, the pages follow the finger on screen.
        const float scale = MainMenu()->GetMovingNode()->GetParent()->GetScaleX();
        // At rest the node lies at minus the page's x, so adding that x leaves only the finger's
        // share, which the scale turns into screen units. The page must be the one from before the
        // drag, and this holds at the first and last page too.
        EXPECT_NEAR((PackViewX() + float(GMMainMenu::_GetXPositionFromPage(before))) * scale, step.dx, 1.0f);
        Up(from + engine::Vec2(step.dx, 0));
        Frame();
        // The turn is animated after the release, so page and position are compared only when it
        // has had time to end.
        Settle(130);
        EXPECT_EQ(MainMenu()->GetLevelPage(), step.page);
        EXPECT_FLOAT_EQ(PackViewX(), -float(GMMainMenu::_GetXPositionFromPage(step.page)));
    }
    EXPECT_EQ(game->GetCurGameModeId(), SpanGame::GAMEMODE_MAINMENU) << "no swipe started a level";
}

TEST_F(GMMainMenuTest, TilesShowTheRecordedStatesAndTheSizes) {
    Start();
    Progress().tutorialDone = true;
    Progress().levelStates[1][0] = 1;
    Progress().levelStates[1][1] = 2;
    Progress().levelStates[1][21] = 2;
    OpenPack(1);
    struct Case {
        int level;
        bool done, star;
    } cases[] = {{0, true, false}, {1, true, true}, {2, false, false}, {21, true, true}, {99, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        engine::Node* tile = Tile(c.level);
        ASSERT_NE(tile, nullptr);
        EXPECT_EQ(tile->GetColor(), Packs::GetPack(1)->GetLevelColor(c.level));
        engine::Node* tiles = tile->GetParent();
        bool done = false, star = false;
        // The marks are not children of the tile but siblings placed on the same spot, so the
        // position tells which tile a mark belongs to. The comparison is exact: a mark moved off
        // the tile's centre would no longer be found here.
        for (engine::Node* n : tiles->GetChildren()) {
            if (n->GetPosition() != tile->GetPosition()) continue;
            done |= n->GetName() == "done";
            star |= n->GetName() == "star";
        }
        EXPECT_EQ(done, c.done);
        EXPECT_EQ(star, c.star);
        // Numbers live in the page's text node, apart from the tiles, and carry the level as their
        // tag.
        auto* number = tiles->GetParent()->GetChildByTag(GMMainMenu::TEXT_TAG)->GetChildByTag<kvLabel>(c.level);
        ASSERT_NE(number, nullptr);
        char expected[16];
        // Labels count from 1 with at least two digits: level 0 shows "01", level 21 shows "22"
        // and level 99 shows "100".
        std::snprintf(expected, sizeof expected, "%02d", c.level + 1);
        EXPECT_EQ(number->GetString(), expected);
    }
    // Each page is headed by the size of its first level.
    engine::Node* page1 = MainMenu()->GetMovingNode()->GetChildByTag(1);
    // With 20 tiles a page, page 1 begins at level 20, so that level's size is the one in its
    // heading.
    const XY size = Packs::GetPack(1)->GetConfig(20).size;
    EXPECT_EQ(page1->GetChildByName<kvLabel>("size")->GetString(), std::to_string(size.x) + "x" + std::to_string(size.y));
    // 20 tiles a page, 5 pages.
    EXPECT_EQ(MainMenu()->GetMovingNode()->GetChildrenCount(), 5u);
}

TEST_F(GMMainMenuTest, ATapOnATileStartsItsLevelAndBackReturnsToItsPage) {
    Start();
    Progress().tutorialDone = true;
    OpenPack(1);
    // Empty space between tiles, a drag over a tile and a tap off the grid start nothing.
    const engine::Vec2 a = WorldCentre(Tile(0)), b = WorldCentre(Tile(1));
    // The midpoint of two neighbouring tiles' centres falls in the gap between them.
    Tap((a + b) * 0.5f);
    Tap(engine::Vec2(360, 1250));
    // Forty units are more than the 32 a tap may wobble, so this counts as a drag although it
    // begins on a tile.
    Drag(a, a + engine::Vec2(0, 40), 4);
    Settle();
    EXPECT_EQ(game->GetCurGameModeId(), SpanGame::GAMEMODE_MAINMENU);
    EXPECT_EQ(Page(), GMMainMenu::PAGE_PACK_VIEW);

    // Page 2, its seventh tile: level 46, with the finger wobbling less than 32 units.
    Drag(engine::Vec2(500, 300), engine::Vec2(200, 300), 6);
    Drag(engine::Vec2(500, 300), engine::Vec2(200, 300), 6);
    Settle(130);
    ASSERT_EQ(MainMenu()->GetLevelPage(), 2);
    // Levels count on across the pages: 2 x 20 + 6 = 46 is the seventh tile of page 2.
    const engine::Vec2 at = WorldCentre(Tile(46));
    Down(at);
    Frame();
    // The finger ends about 22 units from where it went down, the root of 20 x 20 + 10 x 10. That
    // is within the limit, so the tile stays highlighted and the release starts it.
    Move(at + engine::Vec2(20, 10));
    Frame();
    EXPECT_EQ(MainMenu()->GetHighlightedLevel(), 46);
    Up(at + engine::Vec2(20, 10));
    Frame();
    EXPECT_EQ(played.back().find("btn_advance") != std::string::npos, true);
    ASSERT_TRUE(RunToMode(SpanGame::GAMEMODE_GAME));
    EXPECT_EQ(GMGame::_id_pack, 1);
    EXPECT_EQ(GMGame::_id_level, 46);

    BackKey();
    ASSERT_TRUE(RunToMode(SpanGame::GAMEMODE_MAINMENU));
    Settle();
    EXPECT_EQ(Page(), GMMainMenu::PAGE_PACK_VIEW);
    EXPECT_EQ(MainMenu()->GetCurrentPack(), 1);
    // The menu has to find the page again from the level played: 46 / 20 gives page 2, not the
    // first page of the pack.
    EXPECT_EQ(MainMenu()->GetLevelPage(), 2);
    EXPECT_FLOAT_EQ(PackViewX(), -float(GMMainMenu::_GetXPositionFromPage(2)));
}

TEST_F(GMMainMenuTest, AfterAPacksLastLevelTheListCentresTheNextPackInMenuOrder) {
    Start();
    Progress().tutorialDone = true;
    // Pack 11 (menu position 9) is followed in the menu by pack 4 (position 10), not by pack 12.
    Solve(11, 0, 99);
    OpenPack(11);
    // Four swipes lead from page 0 to page 4, which holds levels 80 to 99.
    for (int i = 0; i < 4; ++i) Drag(engine::Vec2(500, 300), engine::Vec2(200, 300), 6);
    Settle(130);
    ASSERT_EQ(MainMenu()->GetLevelPage(), 4);
    Tap(WorldCentre(Tile(99)));
    ASSERT_TRUE(RunToMode(SpanGame::GAMEMODE_GAME));
    // The level was open when the board started and is solved when the player leaves. This change
    // is what finishes the pack, and it makes back lead to the list instead of the pack's page.
    Progress().levelStates[11][99] = 2;  // as the board records a solved level
    BackKey();
    ASSERT_TRUE(RunToMode(SpanGame::GAMEMODE_MAINMENU));
    Settle();
    EXPECT_EQ(Page(), GMMainMenu::PAGE_PACK_LIST);
    // The screen is 1280 high, so 640 is its middle; the margin of 60 allows for the row's place
    // in the list.
    EXPECT_NEAR(WorldCentre(PackRow(4)).y, 640, 60) << "the next pack sits in the middle of the screen";
    // The finished pack's row shows the star of a pack solved without hints.
    bool star = false;
    // Stars stand beside the rows under one parent, and the pack's id as tag tells whose star it
    // is. Both tag and name are needed, as other nodes share the tag.
    for (engine::Node* n : PackRow(11)->GetParent()->GetChildren()) star |= n->GetTag() == 11 && n->GetName() == "pack_star";
    EXPECT_TRUE(star);
}

TEST_F(GMMainMenuTest, RowsRunFromDarkBlueToRedAndNoTwoReadAlike) {
    Start();
    Progress().tutorialDone = true;
    OpenPackList();
    // The row's title: its first label in "text".
    auto title = [this](int pack) {
        engine::Node* text = MainMenu()->GetMovingNode()->GetChildByTag(GMMainMenu::TEXT_TAG);
        for (engine::Node* n : text->GetChildren()) {
            // The text node holds labels of every row, several with the same pack's tag, so the
            // result depends on the title being added before the row's other labels.
            auto* label = dynamic_cast<kvLabel*>(n);
            if (label != nullptr && n->GetTag() == pack) return label->rawText;
        }
        return std::string("?");
    };
    const std::string discovery = Text("FreePack"), challenge = Text("PremiumPack");
    // The colour argument starts at 1 and grows by 9/17 for a step down the menu: 9, 18, 36, 63
    // and 126 are 1, 2, 4, 7 and 14 steps. Seventeen steps, the last row, would give 1 + 153/17 =
    // 10. The first and last rows are given as plain colours, which pins both ends of the scale.
    struct Case {
        int pack;
        engine::Color3B colour;
        std::string title;
    } cases[] = {{0, engine::Color3B(69, 85, 163), discovery},       // first in the menu: dark blue
                 {8, GlobalsCommon::GetColorFromDifficulty(1 + 9.0f / 17), discovery + " 2"},
                 {16, GlobalsCommon::GetColorFromDifficulty(1 + 18.0f / 17), discovery + " 3"},
                 {9, GlobalsCommon::GetColorFromDifficulty(1 + 36.0f / 17), challenge + " 2"},
                 {17, GlobalsCommon::GetColorFromDifficulty(1 + 63.0f / 17), discovery + " 3"},
                 {6, GlobalsCommon::GetColorFromDifficulty(1 + 126.0f / 17), discovery},
                 {15, engine::Color3B(212, 0, 0), challenge + " 2"}};  // last: red
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pack);
        ASSERT_NE(PackRow(c.pack), nullptr);
        EXPECT_EQ(PackRow(c.pack)->GetColor(), c.colour);
        EXPECT_EQ(title(c.pack), c.title);
    }
    // Within each variant (packs of one rule set) every row has its own title.
    for (const std::unique_ptr<Pack>& a : Packs::_packs) {
        for (const std::unique_ptr<Pack>& b : Packs::_packs) {
            // Comparing ids with "less than" takes each pair once and keeps a pack from being
            // compared with itself. Packs with other rules may share a title, so only equal rule
            // sets are compared.
            if (a->id < b->id && a->config.maxBridges == b->config.maxBridges &&
                a->config.nbDirections == b->config.nbDirections) {
                EXPECT_NE(title(a->id), title(b->id)) << a->id << " and " << b->id;
            }
        }
    }
}

TEST_F(GMMainMenuTest, BackFromAReplayedLevelOfAFinishedPackReturnsToItsLevelPage) {
    Start();
    Progress().tutorialDone = true;
    // The pack is complete before the level is opened, so playing it again finishes nothing. Being
    // complete is not enough to send the player to the list; only completing it during this visit
    // is.
    Solve(2, 0, Packs::GetPack(2)->nbLevels);
    OpenPack(2);
    Drag(engine::Vec2(500, 300), engine::Vec2(200, 300), 6);
    Settle(130);
    ASSERT_EQ(MainMenu()->GetLevelPage(), 1);
    // Level 25 is on page 1, since 25 / 20 = 1.
    Tap(WorldCentre(Tile(25)));
    ASSERT_TRUE(RunToMode(SpanGame::GAMEMODE_GAME));
    BackKey();
    ASSERT_TRUE(RunToMode(SpanGame::GAMEMODE_MAINMENU));
    Settle();
    EXPECT_EQ(Page(), GMMainMenu::PAGE_PACK_VIEW);
    EXPECT_EQ(MainMenu()->GetCurrentPack(), 2);
    EXPECT_EQ(MainMenu()->GetLevelPage(), 1);
}

TEST_F(GMMainMenuTest, FinishingTheLastPackOfTheMenuCentresIt) {
    Start();
    Progress().tutorialDone = true;
    Solve(15, 0, 99);  // menu position 17, the last
    // Starts the level without passing through the list or the pack's page, so the menu can rely
    // only on the level played when it chooses where to return.
    GMGame::LaunchLevel(15, 99);
    ASSERT_TRUE(RunToMode(SpanGame::GAMEMODE_GAME));
    Progress().levelStates[15][99] = 2;
    BackKey();
    ASSERT_TRUE(RunToMode(SpanGame::GAMEMODE_MAINMENU));
    Settle();
    EXPECT_EQ(Page(), GMMainMenu::PAGE_PACK_LIST);
    // There is no pack after menu position 17, so looking for the next one must not run into the
    // branch that logs this message.
    EXPECT_FALSE(log.Contains("should not go here"));
    ASSERT_NE(PackRow(15), nullptr);
    const float height = engine::Director::Get().GetView()->GetFrameSize().height;
    // The row is only asked to be on screen, not in the middle, because the list's end bound can
    // stop it before it gets there.
    EXPECT_GT(WorldCentre(PackRow(15)).y, 0);
    EXPECT_LT(WorldCentre(PackRow(15)).y, height);
}

TEST_F(GMMainMenuTest, APacksRowHasItsStarOnlyWhenEveryLevelIsSolvedWithoutAHint) {
    struct Case {
        const char* name;
        uint8_t all, oneLevel;  // every level's state, then level 7's
        bool star;
    } cases[] = {{"every level without a hint", 2, 2, true},
                 {"one level solved with a hint", 2, 1, false},
                 {"every level solved with hints", 1, 1, false},
                 {"one level not solved", 2, 0, false}};
    const int pack = 2;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Start();
        Progress().tutorialDone = true;
        Solve(pack, 0, Packs::GetPack(pack)->nbLevels, c.all);
        // Comes after Solve, which writes the whole range and would otherwise overwrite this one
        // level.
        Progress().levelStates[pack][7] = c.oneLevel;
        OpenPackList();
        ASSERT_NE(PackRow(pack), nullptr);
        int stars = 0;
        // Any star counts: the other packs are not begun and have none.
        for (engine::Node* n : PackRow(pack)->GetParent()->GetChildren()) stars += n->GetName() == "pack_star";
        EXPECT_EQ(stars, c.star ? 1 : 0);
        TearDown();
        SetUp();
    }
}

TEST_F(GMMainMenuTest, TheListCentresAPackUnderWayOrTheFirstBarelyBegun) {
    struct Case {
        const char* name;
        // In the third case pack 0 is over 80% done and is passed over, which leaves pack 8 with
        // its two solved levels as the first barely begun. In the first case pack 13 at half way
        // is under way and is chosen although pack 0 was played too.
        std::vector<std::pair<int, int>> solved;  // pack, levels solved from the first
        int centred;                              // -1: the list starts at its top
    } cases[] = {{"a pack 50% done", {{0, 40}, {13, 50}}, 13},
                 {"10% is under way", {{5, 10}}, 5},
                 {"over 80% is not", {{0, 33}, {8, 2}}, 8},
                 {"nothing begun", {}, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Start();
        for (const auto& s : c.solved) Solve(s.first, 0, s.second);
        Progress().tutorialDone = true;
        // Progress is filled in before this press, since the list picks its starting position when
        // it opens.
        Press("play");
        Settle();
        EXPECT_EQ(MainMenu()->_PackToCentre(), c.centred);
        if (c.centred == 13 || c.centred == 5) {  // far enough down the list to be centred
            EXPECT_NEAR(WorldCentre(PackRow(c.centred)).y, 640, 80);
        }
        TearDown();
        SetUp();
    }
}

TEST_F(GMMainMenuTest, BackKeyAsksBeforeQuittingAndClosesEveryQuestion) {
    Start();
    BackKey();
    ASSERT_TRUE(BoxOpen());
    EXPECT_EQ(BoxText(), Text(TextIds::QUIT_MESSAGE));
    // With the question open, the back key answers it with no, so two presses in a row leave the
    // player where he was.
    BackKey();  // closes the question, does not quit
    Settle();
    EXPECT_FALSE(BoxOpen());
    EXPECT_FALSE(engine::Director::Get().IsEnding());

    BackKey();
    Settle();
    Press("mb:close");  // "no"
    Settle();
    EXPECT_FALSE(BoxOpen());
    EXPECT_FALSE(engine::Director::Get().IsEnding());

    // The tutorial question and the info box close on the back key too.
    Press("play");
    Settle();
    ASSERT_TRUE(BoxOpen());
    BackKey();
    Settle();
    EXPECT_FALSE(BoxOpen());
    EXPECT_EQ(Page(), GMMainMenu::PAGE_MAIN_MENU);
    // Calls the handler with the message itself instead of looking for a button on the page.
    game->UICallback("info", KVUI_BUTTON);
    Settle();
    ASSERT_TRUE(BoxOpen());
    EXPECT_NE(FindButton("mbnc:mail"), nullptr);
    BackKey();
    Settle();
    EXPECT_FALSE(BoxOpen());

    // Yes saves the progress, then quits.
    Progress().levelStates[5][9] = 2;
    BackKey();
    Settle();
    Press("mb:quitgame");
    EXPECT_TRUE(engine::Director::Get().IsEnding());
    // The value was set only in memory a moment ago, so finding it in the file proves that
    // quitting wrote it.
    EXPECT_EQ(ReadSaveFile()->levelStates[5][9], 2);
}

TEST_F(GMMainMenuTest, QuestionsDimTheMenuAndReadAtTheSizeOfTheirAnswers) {
    struct Case {
        const char* name;
        int width, height;
        bool quit;  // the quit question, else the tutorial one
    } cases[] = {{"quit, portrait", 720, 1280, true},
                 {"tutorial, portrait", 720, 1280, false},
                 {"quit, landscape", 1280, 720, true},
                 {"tutorial, landscape", 1280, 720, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Start(c.width, c.height);
        if (c.quit) {
            BackKey();
        } else {
            Press("play");
        }
        Settle();
        ASSERT_TRUE(BoxOpen());
        engine::Node* box = game->GetScene()->GetChildByName(MenuWidgets::BOX_NAME);
        engine::Node* veil = box->GetChildByName("veil");
        ASSERT_NE(veil, nullptr);
        const engine::Color3B colour = veil->GetColor();
        // The three channels together stay below 192, an average under 64 of 255 each.
        EXPECT_LT(int(colour.r) + colour.g + colour.b, 3 * 64) << "a dark veil";
        EXPECT_EQ(veil->GetOpacity(), 200);
        auto* text = box->GetChildByName<kvLabel>("label");
        auto* yes = dynamic_cast<StageButton*>(box->GetChildByName("stageb1"));
        auto* no = dynamic_cast<StageButton*>(box->GetChildByName("stageb2"));
        ASSERT_TRUE(text != nullptr && yes != nullptr && no != nullptr);
        // One font throughout: the same on-screen scale is the same letter size.
        const float answer = yes->GetCaption()->GetScale() * yes->GetScale();
        // The question's label lies directly in the box, so its own scale is compared with the
        // caption's scale times its button's. For example, a caption at 0.5 in a button at 0.8
        // calls for a text at 0.4.
        EXPECT_NEAR(text->GetScale(), answer, 0.01f);
        EXPECT_NEAR(no->GetCaption()->GetScale() * no->GetScale(), answer, 0.01f);
        TearDown();
        SetUp();
    }
}

TEST_F(GMMainMenuTest, SocialIconsSayWhereTheyLead) {
    struct Case {
        const char* message;
        const char* text;
    } cases[] = {{"mail", "social_mail"}, {"fb", "social_facebook"}, {"twitter", "social_twitter"}};
    // Runs in both languages because the captions' widths differ, and each has to fit its icon.
    for (bool french : {false, true}) {
        Start(720, 1280, french);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.message) + (french ? " fr" : " en"));
            engine::Node* item = FindButton(c.message);
            ASSERT_NE(item, nullptr);
            StageButton* button = nullptr;
            // The node found by its message lies somewhere below the button, so the loop climbs
            // the parents until one is a StageButton, or ends with null at the root.
            for (engine::Node* n = item; n != nullptr && button == nullptr; n = n->GetParent()) {
                button = dynamic_cast<StageButton*>(n);
            }
            ASSERT_NE(button, nullptr);
            kvLabel* caption = button->GetCaption();
            ASSERT_NE(caption, nullptr);
            EXPECT_EQ(caption->rawText, Text(c.text));
            EXPECT_TRUE(ShownOnScreen(caption));
            // Within its icon's lower half: the row of icons keeps its size.
            const engine::Rect icon = item->GetBoundingBox(), text = caption->GetBoundingBox();
            // (the icon and the caption are both centred on the button)
            EXPECT_GE(text.GetMinY(), -icon.size.height / 2);
            // Zero is the button's centre and y grows upwards, so the caption must lie between
            // minus half the icon's height and 0.
            EXPECT_LE(text.GetMaxY(), 0.0f);
            EXPECT_LE(text.size.width, icon.size.width);
        }
        TearDown();
        SetUp();
    }
}

TEST_F(GMMainMenuTest, SoundButtonsSwitchTheEffectsAndSwapPlaces) {
    Start();
    ASSERT_NE(FindButton("sound_off"), nullptr);
    EXPECT_EQ(FindButton("sound_on"), nullptr);
    // Taken before the first press, so the two counts below tell how many sounds each press added.
    const size_t before = played.size();
    // A button's message names what it does, not the present setting: "sound_off" is shown while
    // the effects are on.
    Press("sound_off");
    EXPECT_FALSE(Progress().sfx);
    EXPECT_EQ(FindButton("sound_off"), nullptr);
    EXPECT_EQ(played.size(), before) << "switched off, its own click is silent";
    Press("sound_on");
    EXPECT_TRUE(Progress().sfx);
    EXPECT_EQ(played.size(), before + 1) << "switched on, it clicks";
    EXPECT_NE(FindButton("sound_off"), nullptr);
}

TEST_F(GMMainMenuTest, CloudButtonShowsOneFaceByStateAndConnectsFromUnknown) {
    Start();
    ASSERT_NE(kvGPG::Get, nullptr);
    // The sign-in (and the load after it) that the game starts with runs on the cloud's own
    // thread: let it end, and stay ended for a while, before setting states by hand.
    int quiet = 0;
    for (int i = 0; i < 1200 && quiet < 30; ++i) {
        const int s = int(kvGPG::Get->GetConnectionState());
        const bool busy = s == GPG_UNKNOWN || s == GPG_CONNECTING || s == GPG_DISCONNECTING ||
                          kvGPG::Get->IsLoading() || kvGPG::Get->IsSaving();
        // One idle frame could fall between the sign-in and the load after it, so 30 in a row are
        // asked for and a busy one starts the count again. The limit of 1200 rounds keeps a cloud
        // that never rests from hanging the test.
        quiet = busy ? 0 : quiet + 1;
        Frame();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    GPGUI& cloud = MainMenu()->GetCloudButton();
    // The table shows that a disconnection under way keeps the disconnect face, and that a load
    // takes that face away but leaves the connecting one. In the case of connecting while loading,
    // two faces are therefore visible.
    struct Case {
        kvGPGConnectionState state;
        bool loading;
        bool connect, disconnect, connecting, loadingFace;
    } cases[] = {{GPG_UNKNOWN, false, true, false, false, false},
                 {GPG_DISCONNECTED, false, true, false, false, false},
                 {GPG_CONNECTED, false, false, true, false, false},
                 {GPG_DISCONNECTING, false, false, true, false, false},
                 {GPG_CONNECTING, false, false, false, true, false},
                 {GPG_CONNECTING, true, false, false, true, true},
                 {GPG_CONNECTED, true, false, false, false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.state) * 10 + c.loading);
        // Writes the cloud's fields directly and then asks for the update, so no sign-in is needed
        // to reach a state. This works only while the cloud's thread is idle, as it would write
        // the same fields.
        kvGPG::Get->_connectionState = c.state;
        kvGPG::Get->_loading = c.loading;
        cloud.UpdateVisibility();
        EXPECT_EQ(cloud._connect->IsVisible(), c.connect);
        EXPECT_EQ(cloud._disconnect->IsVisible(), c.disconnect);
        EXPECT_EQ(cloud._connecting->IsVisible(), c.connecting);
        EXPECT_EQ(cloud._loading->IsVisible(), c.loadingFace);
    }
    // Puts the cloud back to idle and unknown, the state from which the press below starts a
    // sign-in.
    kvGPG::Get->_loading = false;
    kvGPG::Get->_connectionState = GPG_UNKNOWN;
    Frame();
    // The log may already hold this line from the sign-in at the start, so the check is on one
    // more than before, not on one.
    const int signIns = log.Count("connection UNKNOWN -> CONNECTING");
    Press("options:gpgui:gpg");
    for (int i = 0; i < 300 && log.Count("connection UNKNOWN -> CONNECTING") == signIns; ++i) {
        Frame();
        // Frames run without a display take next to no time, so the sleep gives the other thread
        // real time to work. The loop ends as soon as the line appears, or after 300 rounds.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(log.Count("connection UNKNOWN -> CONNECTING"), signIns + 1) << "a tap on connect starts a sign-in";
    // Its end is told in a box.
    for (int i = 0; i < 300 && !BoxOpen(); ++i) {
        Frame();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(BoxOpen());
    Press("mb:close");
    Settle();
    // Leaving the page forgets the faces.
    Progress().tutorialDone = true;
    // The faces are nodes of the menu page and go with it. The pointers to them must be null
    // afterwards, or the next update would reach into removed nodes.
    OpenPackList();
    EXPECT_EQ(cloud._connect, nullptr);
}

TEST_F(GMMainMenuTest, SizeRangesFillOnlyTheirPlaceholders) {
    Start();
    Progress().tutorialDone = true;
    // A translation with stray format sequences: they stay as written, the sizes fill "%d" only.
    kvLoc::Get->_texts["SizeRange"] = "%s %n from %dx%d\nto %dx%d %d";
    // The list builds its labels when it opens, so the text has to be replaced before this call.
    OpenPackList();
    const XY first = Packs::GetPack(1)->sizes.front(), last = Packs::GetPack(1)->sizes.back();
    std::vector<std::string> texts;
    for (engine::Node* n : MainMenu()->GetMovingNode()->GetChildByTag(GMMainMenu::TEXT_TAG)->GetChildren()) {
        // All labels of pack 1's row carry the tag 1, and the size range is one of them; they are
        // gathered and searched so the test does not depend on their order.
        if (n->GetTag() == 1) texts.push_back(static_cast<kvLabel*>(n)->GetString());
    }
    // Four numbers fill the first four "%d" in turn. The fifth has no number left and stays, as do
    // "%s" and "%n", which a printf would have tried to read arguments for.
    const std::string range = "%s %n from " + std::to_string(first.x) + "x" + std::to_string(first.y) + "\nto " +
                              std::to_string(last.x) + "x" + std::to_string(last.y) + " %d";
    EXPECT_NE(std::find(texts.begin(), texts.end(), range), texts.end());
}

TEST_F(GMMainMenuTest, APageFollowsTheScreenWhenItTurns) {
    Start();
    Progress().tutorialDone = true;
    OpenPack(3);
    // Turns the screen while the pack's page is open, so the page has to be laid out again and
    // still be the same page.
    _backend->SetFrameSize(1280, 720);
    Settle(5);
    EXPECT_EQ(Page(), GMMainMenu::PAGE_PACK_VIEW);
    // The tiles stay inside the new screen.
    for (int level : {0, 3, 16, 19}) {
        // In rows of four tiles, levels 0, 3, 16 and 19 are the corners of the page, so the tiles
        // between them fit if these do.
        const engine::Rect box = kvGraphics::GetWorldBoundingBox(Tile(level));
        EXPECT_GE(box.origin.x, 0);
        EXPECT_LE(box.origin.x + box.size.width, 1280);
        EXPECT_GE(box.origin.y, 0);
        EXPECT_LE(box.origin.y + box.size.height, 720);
    }
    // The tile's position is read after the turn; the tap shows that touch follows the new layout
    // as well as the picture does.
    Tap(WorldCentre(Tile(5)));
    ASSERT_TRUE(RunToMode(SpanGame::GAMEMODE_GAME));
    EXPECT_EQ(GMGame::_id_level, 5);
}

}  // namespace

namespace {

// Plays the open board's solution by the developer's solve (the same completion as the last drag).
void SolveOpenBoard(GMGame* game) {
    ASSERT_NE(game, nullptr);
    ASSERT_TRUE(game->DEBUG_Solve());
}

// Adds what a background worker needs: real time to pass between frames, and a hold that is lifted
// whatever way a test ends.
class PuzzleMenuTest : public GMMainMenuTest {
protected:
    void TearDown() override {
        // Has to come before the base's TearDown: a worker still held back could not finish while
        // the game is taken down. The flag is static, so it would also carry over into the next
        // test.
        PuzzleJob::holdForTests = false;  // a test that stopped half way lets its worker go
        GMMainMenuTest::TearDown();
    }
    // The worker takes wall-clock time, which headless frames hardly do: frames with short sleeps,
    // at most ten seconds, until the play mode shows. Whether the progress line showed meanwhile.
    bool RunToBoard(bool* progressShown = nullptr) {
        for (int i = 0; i < 5000; ++i) {
            // The menu is gone once the play mode has taken over, so it is tested for null on each
            // round. The flag is only ever set, which records a line seen on just one frame.
            if (MainMenu() != nullptr && progressShown != nullptr &&
                MainMenu()->GetMainNode()->GetChildByTag(GMMainMenu::PUZZLE_PROGRESS_TAG) != nullptr)
                *progressShown = true;
            if (game->GetCurGameModeId() == SpanGame::GAMEMODE_GAME && Play() != nullptr) return true;
            Frame();
            // 5000 rounds of 2 ms give the ten seconds.
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return false;
    }
};

// The pack list's first row makes a puzzle of the size, rules and difficulty the player picks, on
// a worker thread; it plays in the play mode and, once finished, counts as a random puzzle solved
// and in no pack. Back from it leads to the page again.
TEST_F(PuzzleMenuTest, ARandomPuzzleOfTheChosenKindIsMadeAndCountedApartFromThePacks) {
    // The page's choices are static and outlive a game, so they are set here instead of relying on
    // what an earlier test left.
    RandomPuzzlePage::sizeIndex = 2;
    RandomPuzzlePage::variant = 0;
    RandomPuzzlePage::difficulty = PUZZLE_MEDIUM;
    Start();
    Progress().tutorialDone = true;
    OpenPackList();
    ASSERT_NE(PackRow(PackListPage::RANDOM_ROW), nullptr);
    // The row may lie outside the screen, where a tap at its centre would not reach it.
    ScrollTo(PackRow(PackListPage::RANDOM_ROW));
    Tap(WorldCentre(PackRow(PackListPage::RANDOM_ROW)));
    Settle();
    ASSERT_EQ(Page(), GMMainMenu::PAGE_RANDOM);
    auto caption = [&](const char* message) {
        // The node carrying the message lies two levels below its StageButton. A missing button
        // gives "?", which matches no caption, instead of a crash.
        auto* button = dynamic_cast<StageButton*>(FindButton(message) ? FindButton(message)->GetParent()->GetParent() : nullptr);
        return button != nullptr && button->GetCaption() != nullptr ? button->GetCaption()->rawText : std::string("?");
    };
    EXPECT_EQ(caption("rnd:size"), GameTexts::FormatInts(Text(TextIds::RANDOM_SIZE), {7, 8}));
    Press("rnd:size");
    Settle();
    // One press moves on by one size, from index 2 with 7 x 8 to the next with 8 x 9.
    EXPECT_EQ(caption("rnd:size"), GameTexts::FormatInts(Text(TextIds::RANDOM_SIZE), {8, 9}));
    Press("rnd:rules");
    Settle();
    EXPECT_EQ(caption("rnd:rules"),
              kvGenerics::Replace(Text(TextIds::RANDOM_RULES), "%s", LevelConfig(XY(8, 9), 3, 4).GetName()));
    // The line above would also pass if the text had no "%s" to fill, so this one makes sure that
    // the rules' name really appears.
    EXPECT_NE(caption("rnd:rules").find(LevelConfig(XY(8, 9), 3, 4).GetName()), std::string::npos);
    Press("rnd:level");
    // From medium the first press leads to hard and the second wraps round to easy.
    Press("rnd:level");
    Settle();
    EXPECT_EQ(caption("rnd:level"), Text(TextIds::RANDOM_EASY));

    // A copy, not a reference: it is compared after the solve to show that no pack's level was
    // touched.
    const std::vector<std::vector<uint8_t>> packsBefore = Progress().levelStates;
    Press("rnd:make");
    ASSERT_TRUE(RunToBoard());
    EXPECT_EQ(GMGame::_id_pack, GMGame::OUTSIDE_PACK);
    const LevelConfig& config = Play()->GetGrid().GetConfig();
    // The board must have what the page showed after the presses, not the values set at the start
    // of the test.
    EXPECT_EQ(config.size, XY(8, 9));
    EXPECT_EQ(config.maxBridges, 3);
    EXPECT_EQ(config.nbDirections, 4);
    EXPECT_FALSE(Play()->GetGrid().GetSolutionMoves().empty());
    SolveOpenBoard(Play());
    Settle(5);
    EXPECT_EQ(Play()->GetState(), GS_COMPLETED);
    EXPECT_EQ(Progress().randomSolved, 1);
    EXPECT_EQ(Progress().levelStates, packsBefore);
    EXPECT_EQ(ReadSaveFile()->randomSolved, 1);
    Play()->UICallback("quit");
    ASSERT_TRUE(RunToMode(SpanGame::GAMEMODE_MAINMENU));
    Settle();
    EXPECT_EQ(Page(), GMMainMenu::PAGE_RANDOM);
    BackKey();
    Settle();
    EXPECT_EQ(Page(), GMMainMenu::PAGE_PACK_LIST);
}

// The daily row opens today's puzzle (the date's request); finishing it starts a streak, which the
// row then shows.
TEST_F(PuzzleMenuTest, TheDailyPuzzleIsTodaysAndFinishingItStartsAStreak) {
    Start();
    Progress().tutorialDone = true;
    OpenPackList();
    ScrollTo(PackRow(PackListPage::DAILY_ROW));
    Tap(WorldCentre(PackRow(PackListPage::DAILY_ROW)));
    ASSERT_TRUE(RunToBoard());
    // The number of the day is read from the same function as the row uses, so the test holds on
    // whatever day it runs.
    const int today = PackListPage::TodayNumber();
    EXPECT_EQ(GMGame::_outside.kind, PUZZLE_DAILY);
    EXPECT_EQ(GMGame::_outside.day, today);
    const PuzzleRequest request = RandomPuzzle::DailyOfDay(today);
    MadePuzzle expected;
    // Makes the same day's puzzle a second time, here in the test's own thread. Equal records show
    // that the day alone decides the puzzle, so it is the same one each time it is opened.
    ASSERT_TRUE(RandomPuzzle::Make(request, expected));
    EXPECT_EQ(GMGame::_outside.records, expected.Records());
    SolveOpenBoard(Play());
    Settle(5);
    EXPECT_EQ(Progress().dailyLastDay, today);
    EXPECT_EQ(Progress().DailyStreakOn(today), 1);
    // The daily puzzle and the random ones are counted apart.
    EXPECT_EQ(Progress().randomSolved, 0);
    Play()->UICallback("quit");
    ASSERT_TRUE(RunToMode(SpanGame::GAMEMODE_MAINMENU));
    Settle();
    ASSERT_EQ(Page(), GMMainMenu::PAGE_PACK_LIST);
    engine::Node* moving = MainMenu()->GetMovingNode();
    bool shown = false;
    for (engine::Node* n : moving->GetChildByTag(GMMainMenu::TEXT_TAG)->GetChildren()) {
        auto* label = dynamic_cast<kvLabel*>(n);
        // Several labels can carry the row's tag, so it is enough that one of them reads as a
        // streak of 1.
        if (label != nullptr && n->GetTag() == PackListPage::DAILY_ROW)
            shown = shown || label->rawText == GameTexts::FormatInts(Text(TextIds::DAILY_STREAK), {1});
    }
    EXPECT_TRUE(shown);
}

// A puzzle that takes more than a moment shows the progress line while the screen goes on; back
// cancels it and nothing opens.
TEST_F(PuzzleMenuTest, ALongerPuzzleShowsItsProgressAndBackCancelsIt) {
    RandomPuzzlePage::sizeIndex = int(RandomPuzzle::Sizes().size()) - 1;
    RandomPuzzlePage::variant = 3;
    RandomPuzzlePage::difficulty = PUZZLE_HARD;
    Start();
    Progress().tutorialDone = true;
    OpenPackList();
    ScrollTo(PackRow(PackListPage::RANDOM_ROW));
    Tap(WorldCentre(PackRow(PackListPage::RANDOM_ROW)));
    Settle();
    ASSERT_EQ(Page(), GMMainMenu::PAGE_RANDOM);
    // Set before the press, since a fast machine could otherwise finish the puzzle before the
    // progress line is looked for.
    PuzzleJob::holdForTests = true;  // as slow as a slow phone
    Press("rnd:make");
    Settle(15);  // a quarter of a second
    ASSERT_TRUE(MainMenu()->IsMakingPuzzle());
    auto* line = dynamic_cast<kvLabel*>(MainMenu()->GetMainNode()->GetChildByTag(GMMainMenu::PUZZLE_PROGRESS_TAG));
    ASSERT_NE(line, nullptr);
    // rfind with position 0 looks only at the start of the text, so this is a test for a prefix;
    // what follows it may change with the progress.
    EXPECT_EQ(line->rawText.rfind("Making a puzzle", 0), 0u);
    BackKey();
    // The worker is let go only after the back key, so the cancel reaches a job that is surely
    // still under way.
    PuzzleJob::holdForTests = false;
    EXPECT_FALSE(MainMenu()->IsMakingPuzzle());
    EXPECT_EQ(MainMenu()->GetMainNode()->GetChildByTag(GMMainMenu::PUZZLE_PROGRESS_TAG), nullptr);
    Settle();
    EXPECT_EQ(Page(), GMMainMenu::PAGE_PACK_LIST);
    // Made again and let finish: the progress line went once the puzzle opened.
    Tap(WorldCentre(PackRow(PackListPage::RANDOM_ROW)));
    Settle();
    PuzzleJob::holdForTests = true;
    Press("rnd:make");
    Settle(15);
    // Fifteen frames have passed with the worker held, so the line is due; released now, the job
    // can finish and RunToBoard can see both the line and the board.
    PuzzleJob::holdForTests = false;
    bool shown = false;
    ASSERT_TRUE(RunToBoard(&shown));
    EXPECT_TRUE(shown);
    // The last entry of the list of sizes, as chosen by sizeIndex above.
    EXPECT_EQ(Play()->GetGrid().GetConfig().size, XY(12, 15));
}

TEST(DailyStreakTest, ConsecutiveDaysGrowTheRunAGapStartsAnotherAndTheCloudsLaterRunWins) {
    // The packs are set up by hand, as no fixture does it here. The records live in the inner
    // block, so they are gone before Packs::Term.
    Packs::Init();
    {
        SaveLegacy s(false);
        // The second 101 changes nothing, so the four calls make a run of three days.
        for (int day : {100, 101, 101, 102}) s.RecordDailySolved(day);
        EXPECT_EQ(s.dailyStreak, 3);
        // With 102 as the last day solved, the run still counts on 103, when that day's puzzle can
        // yet be done. On 104 a day has been missed and it reads 0.
        EXPECT_EQ(s.DailyStreakOn(103), 3);
        EXPECT_EQ(s.DailyStreakOn(104), 0);
        s.RecordDailySolved(110);
        EXPECT_EQ(s.dailyStreak, 1);
        EXPECT_EQ(s.dailyBest, 3);
        SaveLegacy cloud(false);
        cloud.RecordDailySolved(111);
        cloud.randomSolved = 4;
        // This record ends on day 110 and the cloud's on 111, each with a run of 1. The later one
        // is taken as it is, so the result is 1 and not a joined run of 2, while the best of 3 is
        // kept from this side.
        s.Merge(cloud);
        EXPECT_EQ(s.dailyLastDay, 111);
        EXPECT_EQ(s.dailyStreak, 1);
        EXPECT_EQ(s.dailyBest, 3);
        EXPECT_EQ(s.randomSolved, 4);
    }
    Packs::Term();
}

}  // namespace
