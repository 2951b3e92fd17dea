/*
 * Plays the tutorial level as a player would, with button presses and drags between islands, and
 * checks the tutorial's state after each step. The path runs from the intro pages through the
 * guided bridges at (2,2), (5,6) and (6,2) to a free finish and the closing box. StartTutorial
 * comes first in each test, because the other helpers read the board through Play(), which needs
 * the game mode to be running. PlayGuidedSteps then takes the shortest way to the free finish for
 * tests that are about what follows it.
 */
#include "game/board/Tutorial.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/MenuTestUtil.h"
#include "game/model/Grid.h"
#include "game/TextIds.h"

namespace {

using menutest::MenuFixture;

class TutorialTest : public MenuFixture {
protected:
    // From the main menu, as a new player asking for it.
    void StartTutorial() {
        // gtest's ASSERT macros return from the function they stand in, so they fit only void
        // helpers like this one. The last one pins the starting state that the later steps count
        // from.
        Start();
        Press("howtoplay");
        ASSERT_TRUE(RunToMode(SpanGame::GAMEMODE_GAME));
        Settle();
        ASSERT_EQ(State(), TUTO_INTRO_1);
    }
    Tutorial& Tuto() { return Play()->GetTutorial(); }
    int State() { return int(Tuto().GetState()); }
    Grid& G() { return Play()->GetGrid(); }
    engine::Vec2 At(XY cell) {
        GridRenderer& r = Play()->GetRenderer();
        // The renderer gives a position local to its root node, while taps and drags take world
        // coordinates, so the point has to be converted.
        return r.GetRootNode()->ConvertToWorldSpace(r.GetPositionFromIsland(cell.x, cell.y));
    }
    // The tutorial looks at the bridges in the frame after the one that made them.
    void DragCells(XY a, XY b) {
        Drag(At(a), At(b), 4);
        Frame();
    }
    int Count(XY a, XY b) {
        // The lookup gives null when no bridge joins the pair, which reads as zero; this is how a
        // refused drag shows.
        const Bridge* bridge = G().GetIsland(a)->GetBridgeWithGivenIsland(*G().GetIsland(b), true);
        return bridge != nullptr ? bridge->count : 0;
    }
    int PlayerBridges() {
        int n = 0;
        // Adds up list sizes, not the bridges' count fields, so use the figure to see whether the
        // board is empty, growing or cleared rather than as a number of lines drawn.
        for (int i = 0; i < G().GetNbCells(); ++i) n += int(G().GetIsland(i)->currentBridges.size());
        return n;
    }
    std::vector<XY> Highlighted() {
        std::vector<XY> cells;
        for (const BlinkingInfo& info : Play()->GetRenderer().GetBlinkingInfos()) {
            // Other kinds of blinking can be in the same list, so only the tutorial's own entries
            // are kept, in the renderer's order.
            if (info.type == BLINK_TUTORIAL) cells.push_back(info.island);
        }
        return cells;
    }
    // Presses the box's button once it has risen.
    void PressInBox(const std::string& message) {
        // The first wait lets the box rise so that its button can be pressed, the second lets the
        // next page or state take over before the caller checks it.
        Settle();
        Press(message);
        Settle();
    }
    bool StageButtonsShown() {
        engine::Node* retry = nullptr;
        Play()->Enumerate([&](engine::Node* n) {
            // The retry button stands for the stage buttons. Keeping the first match is enough,
            // and a board without such a node counts as not shown.
            if (retry == nullptr && n->GetName() == "retry") retry = n;
        });
        return retry != nullptr && ShownOnScreen(retry);
    }
    // Guided steps up to the free finish.
    void PlayGuidedSteps() {
        // Three presses lead through TUTO_INTRO_1, TUTO_INTRO_2 and TUTO_INTRO_EIGHT to the first
        // state that waits for bridges.
        PressInBox("mb:tuto:next");
        PressInBox("mb:tuto:next");
        PressInBox("mb:tuto:next");
        ASSERT_EQ(State(), TUTO_ACTION_EIGHT);
        for (XY other : {XY(0, 2), XY(2, 0), XY(4, 2), XY(2, 4)}) {
            // One drag each way makes a double bridge, so the four neighbours give (2,2) its 4 x 2
            // = 8.
            DragCells(XY(2, 2), other);
            DragCells(other, XY(2, 2));
        }
        ASSERT_EQ(State(), TUTO_ACTION_THREE);
        // Single bridges in two directions are enough for this step; the second bridge to (5,4) is
        // left for the free finish.
        DragCells(XY(5, 6), XY(5, 4));
        DragCells(XY(5, 6), XY(2, 6));
        ASSERT_EQ(State(), TUTO_INTRO_ISOLATED);
        PressInBox("mb:tuto:next");
        ASSERT_EQ(State(), TUTO_ACTION_ISOLATED);
        DragCells(XY(6, 2), XY(4, 2));
        ASSERT_EQ(State(), TUTO_GO_ON);
    }
};

TEST_F(TutorialTest, APlayerGoesFromTheIntroThroughEveryStepToTheFirstLevel) {
    StartTutorial();
    EXPECT_FALSE(StageButtonsShown());
    ASSERT_TRUE(BoxOpen());
    EXPECT_NE(game->GetScene()->GetChildByName(MenuWidgets::BOX_NAME)->GetChildByName("ln"), nullptr);

    // Over half a minute on the first page: the level solves itself a step a second and starts
    // again, taps do nothing, and the board never takes the demonstration for a solved level.
    int most = 0;
    bool restarted = false;
    for (int second = 0; second < 31; ++second) {
        if (second == 3) Tap(At(XY(2, 2)));
        // Sixty frames stand for one second, so 31 rounds are the half minute and more.
        Settle(60);
        const int n = PlayerBridges();
        // The demonstration only adds bridges until it starts over, so a figure below the highest
        // one seen means that the board was cleared.
        if (n < most) restarted = true;
        most = std::max(most, n);
        ASSERT_EQ(Play()->GetState(), GS_PLAYING) << second;
        ASSERT_FALSE(G().IsCompleted()) << second;
    }
    EXPECT_GE(most, 9);
    EXPECT_TRUE(restarted);
    EXPECT_EQ(State(), TUTO_INTRO_1);

    PressInBox("mb:tuto:next");
    EXPECT_EQ(State(), TUTO_INTRO_2);
    PressInBox("mb:tuto:next");
    EXPECT_EQ(State(), TUTO_INTRO_EIGHT) << "the unused state is skipped";
    EXPECT_EQ(PlayerBridges(), 0) << "the demonstration's bridges are gone";
    EXPECT_EQ(BoxText(), Text(TextIds::INTRO_8NB));
    EXPECT_EQ(Highlighted(), std::vector<XY>{XY(2, 2)});
    PressInBox("mb:tuto:next");

    // The eight: a single bridge, then the other doubles in any order; a pair the solution does
    // not join is refused.
    ASSERT_EQ(State(), TUTO_ACTION_EIGHT);
    EXPECT_EQ(BoxText(), Text(TextIds::ACTION_8NB));
    EXPECT_EQ(Highlighted().size(), 5u);
    DragCells(XY(2, 4), XY(2, 6));
    EXPECT_EQ(Count(XY(2, 4), XY(2, 6)), 0);
    // This pair stays single until the end of the step: 1 + 3 x 2 = 7 bridges do not finish the
    // eight, and the last drag, made from the other end, does.
    DragCells(XY(2, 2), XY(4, 2));
    EXPECT_EQ(State(), TUTO_ACTION_EIGHT);
    for (XY other : {XY(2, 4), XY(0, 2), XY(2, 0)}) {
        DragCells(XY(2, 2), other);
        DragCells(XY(2, 2), other);
    }
    EXPECT_EQ(State(), TUTO_ACTION_EIGHT);
    DragCells(XY(4, 2), XY(2, 2));
    EXPECT_EQ(State(), TUTO_ACTION_THREE);

    // Any two directions from (5, 6): two single bridges.
    EXPECT_EQ(BoxText(), Text(TextIds::ACTION_3));
    DragCells(XY(5, 6), XY(5, 4));
    EXPECT_EQ(State(), TUTO_ACTION_THREE);
    DragCells(XY(2, 6), XY(5, 6));
    EXPECT_EQ(State(), TUTO_INTRO_ISOLATED);
    EXPECT_EQ(BoxText(), Text(TextIds::INTRO_ISOLATED));
    PressInBox("mb:tuto:next");

    EXPECT_EQ(State(), TUTO_ACTION_ISOLATED);
    EXPECT_EQ(Highlighted().size(), 2u);
    DragCells(XY(6, 2), XY(6, 0));  // the other neighbour
    // A bridge to the wrong neighbour is accepted on the board but does not move the tutorial on.
    EXPECT_EQ(State(), TUTO_ACTION_ISOLATED);
    DragCells(XY(6, 0), XY(6, 2));  // taken back
    DragCells(XY(6, 2), XY(4, 2));
    EXPECT_EQ(State(), TUTO_GO_ON);
    EXPECT_TRUE(StageButtonsShown());
    EXPECT_EQ(BoxText(), Text(TextIds::GO_ON));
    PressInBox("mb:tuto:closegoon");
    EXPECT_FALSE(BoxOpen());

    // The rest alone: (2,0)-(6,0), (2,4)-(5,4) x2, (5,4)-(5,6) second bridge.
    DragCells(XY(2, 0), XY(6, 0));
    DragCells(XY(2, 4), XY(5, 4));
    DragCells(XY(2, 4), XY(5, 4));
    DragCells(XY(5, 4), XY(5, 6));
    ASSERT_TRUE(G().IsCompleted());
    EXPECT_EQ(State(), TUTO_DONE);
    EXPECT_EQ(Play()->GetState(), GS_COMPLETED);
    // The box rises two seconds later, over the end-of-level letters.
    engine::Node* box = game->GetScene()->GetChildByName(MenuWidgets::BOX_NAME);
    ASSERT_NE(box, nullptr);
    Settle(60);
    EXPECT_LT(box->GetPositionY(), 0) << "still waiting below the screen";
    // 60 + 90 = 150 frames are two and a half seconds, past the two seconds of waiting.
    Settle(90);
    EXPECT_GT(box->GetPositionY(), 0);
    EXPECT_EQ(BoxText(), Text(TextIds::TUTO_DONE));
    EXPECT_FALSE(Progress().levelStates[0][0]) << "the tutorial level records nothing";
    PressInBox("mb:tuto:endoftuto");

    // No level of the first pack solved yet: its first level starts; the tutorial is remembered.
    EXPECT_EQ(State(), TUTO_NONE);
    EXPECT_EQ(GMGame::_id_pack, 0);
    EXPECT_EQ(GMGame::_id_level, 0);
    EXPECT_EQ(Play()->GetState(), GS_PLAYING);
    EXPECT_TRUE(Progress().tutorialDone);
    {
        // A fresh record loaded from disk shows that the flag was saved, not just set in memory.
        SaveLegacy onDisk;
        onDisk.LoadGame();
        EXPECT_TRUE(onDisk.tutorialDone);
    }
    BackKey();
    ASSERT_TRUE(RunToMode(SpanGame::GAMEMODE_MAINMENU));
    Settle();
    EXPECT_EQ(Page(), GMMainMenu::PAGE_PACK_VIEW);
    BackKey();
    Settle();
    BackKey();
    Settle();
    EXPECT_EQ(Page(), GMMainMenu::PAGE_MAIN_MENU);
    Press("play");
    Settle();
    EXPECT_FALSE(BoxOpen()) << "the tutorial is not offered again";
    EXPECT_EQ(Page(), GMMainMenu::PAGE_PACK_LIST);
}

TEST_F(TutorialTest, APlayerWhoSolvedAFirstPackLevelReturnsToTheMenu) {
    StartTutorial();
    // One solved level in the first pack, whichever it is, changes where the closing box leads: to
    // the menu instead of level 0. It is set before the tutorial ends, when that choice is made.
    Progress().levelStates[0][4] = 1;
    PlayGuidedSteps();
    PressInBox("mb:tuto:closegoon");
    DragCells(XY(2, 0), XY(6, 0));
    DragCells(XY(2, 4), XY(5, 4));
    DragCells(XY(2, 4), XY(5, 4));
    DragCells(XY(5, 4), XY(5, 6));
    // The closing box waits two seconds after the last bridge, so its button cannot be pressed
    // sooner.
    Settle(150);
    PressInBox("mb:tuto:endoftuto");
    ASSERT_TRUE(RunToMode(SpanGame::GAMEMODE_MAINMENU));
    Settle();
    EXPECT_EQ(Page(), GMMainMenu::PAGE_MAIN_MENU);
}

TEST_F(TutorialTest, RetryDuringTheFreeFinishBeginsAgainAtTheFirstPage) {
    StartTutorial();
    PlayGuidedSteps();
    PressInBox("mb:tuto:closegoon");
    ASSERT_TRUE(StageButtonsShown());
    Press("retry");
    Settle();
    EXPECT_EQ(State(), TUTO_INTRO_1);
    // The buttons shown for the free finish must go again, since the guided pages run without
    // them.
    EXPECT_FALSE(StageButtonsShown());
    EXPECT_TRUE(BoxOpen());
    // Leaving mid-tutorial takes its box away.
    BackKey();
    ASSERT_TRUE(RunToMode(SpanGame::GAMEMODE_MAINMENU));
    Settle();
    EXPECT_FALSE(BoxOpen());
    EXPECT_EQ(Page(), GMMainMenu::PAGE_MAIN_MENU);
}

}  // namespace
