#include "framework/ui/kvUIPopup.h"
#include "framework/core/kvLoc.h"
#include "game/TextIds.h"
#include "game/board/BoardCommands.h"
#include "game/board/GMGame.h"
#include "game/board/HintReason.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "game/BoardTestUtil.h"
#include "engine/platform/AudioEngine.h"
#include "engine/scene/Label.h"
#include "engine/base/Log.h"
#include "engine/scene/MenuItem.h"
#include "engine/headless/SilentAudioBackend.h"
#include "framework/core/kvAudio.h"
#include "framework/core/kvConsole.h"
#include "game/model/kvRandom.h"
#include "game/progress/Packs.h"
#include "game/progress/SaveLegacy.h"
#include "game/SpanGame.h"
#include "tests/support/LogCapture.h"

namespace {

using boardtest::BoardFixture;

class GMGameTest : public BoardFixture {
protected:
    void SetUp() override {
        engine::FileUtils::Get().SetSearchPaths({std::string(SPANWISE_RESOURCE_DIR) + "/"});
        Packs::Init();
        _save = std::make_unique<SaveLegacy>();
        makeMode = [](int) { return new GMGame(); };
        firstMode = 2;
        withGameSheet = true;
        withTexts = true;
        GMGame::_id_pack = 0;
        GMGame::_id_level = 0;
        GMGame::interstitial = InterstitialHook();
    }
    void TearDown() override {
        BoardFixture::TearDown();
        GMGame::interstitial = InterstitialHook();
        _save.reset();
        Packs::Term();
    }
    void Start(int pack, int level, int width = 540, int height = 960) {
        GMGame::_id_pack = pack;
        GMGame::_id_level = level;
        Launch(width, height);
        engine::FileUtils::Get().SetWritablePath(_writable.Path());
        if (firstMode == 2) {
            ASSERT_NE(Game(), nullptr);
        }
        _soundsBefore = 0;
        _soundsBefore = BridgeSounds();
    }
    // Replaces a pack's first level by a board of our own (records of five: x1, y1, x2, y2, n).
    static void OwnBoard(int pack, XY size, const std::vector<int>& records, int levels = 1) {
        Packs::_packs[size_t(pack)]->sizes = {size};
        for (int l = 0; l < levels; ++l) Packs::_packs[size_t(pack)]->levels[size_t(l)] = records;
    }

    GMGame* Game() { return dynamic_cast<GMGame*>(Mode()); }
    Grid& G() { return Game()->GetGrid(); }
    GridRenderer& R() { return Game()->GetRenderer(); }
    engine::Vec2 At(XY cell) { return World(R().GetRootNode(), R().GetPositionFromIsland(cell.x, cell.y)); }
    engine::Vec2 Between(XY a, XY b) { return (At(a) + At(b)) * 0.5f; }
    void DragCells(XY a, XY b, bool lift = true) { Drag(At(a), At(b), 4, lift); }
    int Count(XY a, XY b) {
        const Bridge* bridge = G().GetIsland(a)->GetBridgeWithGivenIsland(*G().GetIsland(b), true);
        return bridge != nullptr ? bridge->count : 0;
    }
    int PreviewStrips() {
        int n = 0;
        for (engine::Node* strip : R().GetBridgesNode()->GetChildren()) n += strip->GetOpacity() == 127;
        return n;
    }
    uint8_t Stored(int pack, int level) { return Packs::_packs[size_t(pack)]->GetSave()[level]; }
    bool SaveWritten() { return std::filesystem::exists(_writable.Path() + "save"); }
    int Sounds(const char* name) {
        auto* audio = dynamic_cast<engine::SilentAudioBackend*>(engine::AudioEngine::GetBackend());
        int n = 0;
        if (audio != nullptr) {
            for (const auto& voice : audio->GetVoices()) n += voice.second.path.find(name) != std::string::npos;
        }
        return n;
    }
    int BridgeSounds() { return Sounds("bridge") - _soundsBefore; }
    // Every solution bridge, dragged from its first island as often as it is thick.
    void SolveByDrags() {
        for (const SolutionMove& m : G().GetSolutionMoves()) {
            for (int k = 0; k < m.count; ++k) DragCells(m.from, m.to);
        }
    }
    void Send(const std::string& message) { Game()->UICallback(message); }
    // Presses a button on the screen, found by its name, with a touch at its centre. "mb:next" is
    // the message box's first button.
    void Press(const std::string& name) {
        Frames(20);  // a box still rising settles, as it has by the time a finger reaches it
        const std::string wanted = name == "mb:next" ? "stageb1" : name;
        engine::Node* found = nullptr;
        _game->GetScene()->Enumerate([&](engine::Node* n) {
            if (found == nullptr && n->GetName() == wanted) found = n;
        });
        ASSERT_NE(found, nullptr) << name;
        engine::Node* item = dynamic_cast<engine::MenuItem*>(found);
        found->Enumerate([&](engine::Node* n) {
            if (item == nullptr && dynamic_cast<engine::MenuItem*>(n)) item = n;
        });
        ASSERT_NE(item, nullptr) << name;
        const engine::Size s = item->GetContentSize();
        ASSERT_GT(s.width, 0) << name;
        Tap(item->ConvertToWorldSpace(engine::Vec2(s.width * 0.5f, s.height * 0.5f)), 7);
    }

    std::unique_ptr<SaveLegacy> _save;
    int _soundsBefore = 0;
    ScopedTempFolder _writable{"board-save"};
};

// 5 x 5: (2,0), (2,4), (0,2), (4,2) in a cross whose two lines would cross at (2,2), and the corners
// (0,0), (4,4) that the solution goes round by.
const std::vector<int> CROSS = {2, 0, 2, 4, 1, 0, 2, 0, 0, 1, 0, 0, 2, 0, 1, 4, 2, 4, 4, 1, 2, 4, 4, 4, 1};

// 3 x 3: a ring of four islands, (0,0)-(2,0) x2, (0,0)-(0,2), (2,0)-(2,2), (0,2)-(2,2) x2.
const std::vector<int> RING = {0, 0, 2, 0, 2, 0, 0, 0, 2, 1, 2, 0, 2, 2, 1, 0, 2, 2, 2, 2};

TEST_F(GMGameTest, ASmallLevelSolvedByDragsIsRecordedSavedAndLeadsToTheNextLevel) {
    engine::LogCapture log;
    Start(0, 0);
    EXPECT_EQ(Game()->GetState(), GS_PLAYING);
    SolveByDrags();
    EXPECT_GT(BridgeSounds(), 0);
    EXPECT_EQ(Game()->GetState(), GS_COMPLETED);
    EXPECT_EQ(Stored(0, 0), 2);
    EXPECT_TRUE(SaveWritten());
    EXPECT_EQ(log.Count("event level_complete info=0-1"), 1);
    // The badge now shows the solved state, and the letters drop in.
    engine::Node* badge = Game()->GetLayer()->GetChildByTag(GMGame::LEVEL_STATUS_TAG);
    ASSERT_NE(badge, nullptr);
    EXPECT_NE(badge->GetChildByName("state_2"), nullptr);
    ASSERT_NE(Game()->GetEOLAnim().GetLabel(), nullptr);
    EXPECT_GT(Game()->GetEOLAnim().GetLabel()->GetStringLength(), 3);

    Frames(125);  // past the 2 s of the letters
    EXPECT_EQ(Game()->GetState(), GS_LEVEL_POPUP);
    ASSERT_TRUE(Game()->IsMessageBoxOpen());
    Press("mb:next");
    EXPECT_EQ(GMGame::_id_level, 1);
    EXPECT_EQ(Game()->GetState(), GS_PLAYING);
    EXPECT_FALSE(Game()->IsMessageBoxOpen());
    EXPECT_FALSE(G().IsCompleted());
    EXPECT_EQ(Game()->GetEOLAnim().GetLabel(), nullptr);
    EXPECT_EQ(Game()->GetUndoCount(), 0u);
}

// A save that fails when a level is solved (the folder went away for a moment) is tried again as
// soon as the next level opens, not only at the next background or quit.
TEST_F(GMGameTest, ASaveThatFailedAtACompletionIsTriedAgainWhenTheNextLevelOpens) {
    engine::LogCapture log;
    Start(0, 0);
    ASSERT_TRUE(engine::FileUtils::Get().WriteDataToFile({'x'}, _writable.Path() + "file"));
    engine::FileUtils::Get().SetWritablePath(_writable.Path() + "file/");
    SolveByDrags();
    ASSERT_EQ(Game()->GetState(), GS_COMPLETED);
    // The kept board's save at the first bridge, then the completion's.
    EXPECT_EQ(log.CountContaining("could not create save " + _writable.Path() + "file/save"), 2);
    EXPECT_TRUE(_save->IsSavePending());
    engine::FileUtils::Get().SetWritablePath(_writable.Path());
    EXPECT_FALSE(SaveWritten());
    Frames(125);
    Press("mb:next");
    ASSERT_EQ(GMGame::_id_level, 1);
    EXPECT_TRUE(SaveWritten());
    EXPECT_FALSE(_save->IsSavePending());
    SaveLegacy back(false);
    back.LoadGame();
    EXPECT_EQ(back.levelStates[0][0], 2);
}

// The developer console's board commands: the hint says where and marks the level as helped, a
// solve replaces wrong bridges with the solution and completes the level as the last move does.
TEST_F(GMGameTest, ConsoleHintSolveAndLevelCommands) {
    engine::LogCapture log;
    Start(0, 0);
    ASSERT_NE(kvConsole::Get, nullptr);
    AddBoardCommands(*kvConsole::Get);  // as SpanGame::Init does
    const std::vector<SolutionMove> moves = G().GetSolutionMoves();
    ASSERT_FALSE(moves.empty());
    // A bridge the solution does not have, between two aligned islands.
    bool wrong = false;
    for (const SolutionMove& m : moves) {
        const int count = Count(m.from, m.to);
        for (int k = 0; k < 3 && Count(m.from, m.to) == count; ++k) DragCells(m.from, m.to);
        if (Count(m.from, m.to) != m.count) {
            wrong = true;
            break;
        }
    }
    ASSERT_TRUE(wrong);
    std::string hint = kvConsole::Get->Execute("hint");
    EXPECT_TRUE(hint.rfind("a mistake", 0) == 0 || hint.rfind("island ", 0) == 0) << hint;
    EXPECT_TRUE(Game()->IsHintUsed());
    EXPECT_EQ(kvConsole::Get->Execute("solve"), "solved");
    Frames(2);
    EXPECT_EQ(Game()->GetState(), GS_COMPLETED);
    EXPECT_EQ(Stored(0, 0), 1);  // solved with a hint
    EXPECT_EQ(kvConsole::Get->Execute("solve"), "no level being played");

    EXPECT_EQ(kvConsole::Get->Execute("level 0 99999"), "no level 99999 in pack 0");
    EXPECT_EQ(kvConsole::Get->Execute("level 18:0"), "no pack 18");
    EXPECT_EQ(kvConsole::Get->Execute("level x"), "usage: level PACK LEVEL (both from 0)");
    EXPECT_EQ(kvConsole::Get->Execute("level 0:1"), "opening level 1 of pack 0");
    Frames(5);
    EXPECT_EQ(GMGame::_id_level, 1);
    EXPECT_EQ(Game()->GetState(), GS_PLAYING);
    EXPECT_FALSE(G().IsCompleted());
}

TEST_F(GMGameTest, DragsCycleEachPairThroughItsCountsAndNeverCross) {
    struct Case {
        int pack;  // 0: two bridges per pair, 2: three
        std::vector<int> counts;
    } cases[] = {{0, {1, 2, 0}}, {2, {1, 2, 3, 0}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pack);
        OwnBoard(c.pack, XY(5, 5), CROSS);
        Start(c.pack, 0);
        for (int expected : c.counts) {
            DragCells(XY(2, 0), XY(2, 4));
            EXPECT_EQ(Count(XY(2, 0), XY(2, 4)), expected);
            EXPECT_EQ(Count(XY(2, 4), XY(2, 0)), expected);
        }
        DragCells(XY(2, 4), XY(2, 0));  // from either end
        EXPECT_EQ(Count(XY(2, 0), XY(2, 4)), 1);
        DragCells(XY(0, 2), XY(4, 2));
        EXPECT_EQ(Count(XY(0, 2), XY(4, 2)), 0);  // refused: it would cross
        BoardFixture::TearDown();
    }
}

TEST_F(GMGameTest, TapsAndShortOrReturningDragsDoNothingAndADiagonalTieTakesTheFirstDirection) {
    OwnBoard(0, XY(3, 3), RING);
    Start(0, 0);
    const engine::Vec2 a = At(XY(0, 0));
    Tap(a);
    Drag(a, a + engine::Vec2(12, 0));  // within the 15 units of a wobble
    // Out past 15 units towards (0,2), and back over the island before lifting.
    Down(a);
    Frame();
    Move(a + engine::Vec2(0, 40));
    Frame();
    EXPECT_EQ(PreviewStrips(), 1);
    Move(a + engine::Vec2(1, 2));
    Frame();
    EXPECT_EQ(PreviewStrips(), 0);
    Up(a + engine::Vec2(1, 2));
    Frame();
    EXPECT_EQ(Count(XY(0, 0), XY(2, 0)), 0);
    EXPECT_EQ(Count(XY(0, 0), XY(0, 2)), 0);
    EXPECT_EQ(BridgeSounds(), 0);
    // Exactly diagonal on a four-direction grid: right and up tie, and the first direction wins.
    Drag(a, a + engine::Vec2(40, 40));
    EXPECT_EQ(Count(XY(0, 0), XY(2, 0)), 1);
    EXPECT_EQ(Count(XY(0, 0), XY(0, 2)), 0);
}

TEST_F(GMGameTest, WaterTapsToggleTheNearestPairOrTheBridgeCrossingThatWater) {
    OwnBoard(0, XY(5, 5), CROSS);
    Start(0, 0);
    const engine::Vec2 centre = At(XY(2, 2));
    const XY bottom(2, 0), top(2, 4), left(0, 2), right(4, 2);
    Tap(centre + engine::Vec2(0, 8));  // on the vertical line, 8 above the horizontal one
    EXPECT_EQ(Count(bottom, top), 1);
    EXPECT_EQ(Count(left, right), 0);
    // Now on the horizontal line: but the vertical bridge crosses this water, so it goes on.
    Tap(centre + engine::Vec2(8, 0));
    EXPECT_EQ(Count(bottom, top), 2);
    Tap(centre + engine::Vec2(8, 0));
    EXPECT_EQ(Count(bottom, top), 0);
    Tap(centre + engine::Vec2(8, 0));
    EXPECT_EQ(Count(left, right), 1);
    // Water with no island on either side does nothing.
    Tap(At(XY(1, 1)));
    EXPECT_EQ(Count(left, right), 1);
    EXPECT_EQ(Count(bottom, top), 0);
}

TEST_F(GMGameTest, PreviewFollowsTheHeldFingerInEveryDirection) {
    // 8 directions: (2,0) and (0,2) on a falling diagonal, (0,0) and (2,2) on the rising one.
    OwnBoard(4, XY(3, 3), {2, 0, 0, 2, 1, 0, 0, 2, 2, 1});
    Start(4, 0);
    struct Case {
        XY from, to;
    } cases[] = {{XY(2, 0), XY(0, 2)}, {XY(0, 2), XY(2, 0)}, {XY(0, 0), XY(2, 2)}, {XY(2, 2), XY(0, 0)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.from.x * 10 + c.from.y);
        DragCells(c.from, c.to, false);
        EXPECT_EQ(PreviewStrips(), 1);
        EXPECT_EQ(Count(c.from, c.to), 0);
        // Held still, the preview is left as it is, not rebuilt every frame.
        engine::Node* strip = R().GetBridgesNode()->GetChildren().front();
        Frame();
        EXPECT_EQ(R().GetBridgesNode()->GetChildren().front(), strip);
        // Sliding off the grid keeps the start: the preview stays; lifting toggles.
        Up(At(c.to));
        Frame();
        EXPECT_EQ(PreviewStrips(), 0);
        EXPECT_EQ(Count(c.from, c.to), 1);
        DragCells(c.from, c.to, true);
        DragCells(c.from, c.to, true);
        EXPECT_EQ(Count(c.from, c.to), 0);
    }
}

TEST_F(GMGameTest, ClosingOffASatisfiedGroupHighlightsIt) {
    // (0,0) and (2,0) are 1s, each joined upwards in the solution.
    OwnBoard(0, XY(3, 3), {0, 0, 0, 2, 1, 2, 0, 2, 2, 1, 0, 2, 2, 2, 1});
    Start(0, 0);
    // Joining them to each other satisfies both and closes them off from the rest.
    DragCells(XY(0, 0), XY(2, 0));
    std::vector<XY> isolated;
    for (const BlinkingInfo& info : R().GetBlinkingInfos()) {
        if (info.type == BLINK_ISOLATED) isolated.push_back(info.island);
    }
    std::sort(isolated.begin(), isolated.end(), [](XY a, XY b) { return Bridge::Key(a) < Bridge::Key(b); });
    EXPECT_EQ(isolated, (std::vector<XY>{XY(0, 0), XY(2, 0)}));
    for (const BlinkingInfo& info : R().GetBlinkingInfos()) EXPECT_EQ(info.color, GridRenderer::ISOLATED_COLOR);
    // Undoing it clears the highlight.
    Send("undo");
    EXPECT_TRUE(R().GetBlinkingInfos().empty());
}

TEST_F(GMGameTest, HintsBlinkTheMistakeOrTheSolversStepAndCountAgainstThePerfectResult) {
    OwnBoard(0, XY(3, 3), RING);
    Start(0, 0);
    // A single bridge where the solution has two is not a mistake; a bridge the solution lacks
    // would be, but the ring has none; so first the solver's step.
    Press("hint");
    ASSERT_FALSE(R().GetBlinkingInfos().empty());
    for (const BlinkingInfo& info : R().GetBlinkingInfos()) {
        EXPECT_EQ(info.color, engine::Color3B(25, 174, 255));
        EXPECT_EQ(info.mark, MARK_DOTS);
    }
    EXPECT_TRUE(Game()->IsHintUsed());
    // The sentence of the step's rule, in the game's language.
    const engine::Label* reason = Game()->GetChildByTag<engine::Label>(HINT_REASON_TAG);
    ASSERT_NE(reason, nullptr);
    std::set<std::string> sentences;
    for (int rule = HINT_RULE_NONE + 1; rule < HINT_RULE_COUNT; ++rule) {
        sentences.insert(HintReasonText(EHintRule(rule)));
        EXPECT_NE(HintReasonText(EHintRule(rule)), HintRuleTextId(EHintRule(rule)));
    }
    EXPECT_EQ(sentences.count(reason->GetString()), 1u) << reason->GetString();
    // Three bridges between (0,0) and (2,0) cannot be: two then wrap... use the solver's step to
    // reach a wrong count instead: (0,0)-(0,2) doubled holds more than the solution's one.
    DragCells(XY(0, 0), XY(0, 2));
    DragCells(XY(0, 0), XY(0, 2));
    Send("hint");
    std::vector<XY> red;
    for (const BlinkingInfo& info : R().GetBlinkingInfos()) {
        EXPECT_EQ(info.color, engine::Color3B(255, 65, 65));
        EXPECT_EQ(info.mark, MARK_CROSS);
        red.push_back(info.island);
    }
    EXPECT_EQ(red, (std::vector<XY>{XY(0, 0), XY(0, 2)}));
    EXPECT_EQ(Game()->GetChildByTag(HINT_REASON_TAG), nullptr) << "a mistake has no sentence";
    // A toggle clears the hint. Finished after a hint, the level records 1.
    DragCells(XY(0, 0), XY(0, 2));
    EXPECT_TRUE(R().GetBlinkingInfos().empty());
    DragCells(XY(0, 0), XY(0, 2));
    DragCells(XY(0, 0), XY(2, 0));
    DragCells(XY(0, 0), XY(2, 0));
    DragCells(XY(2, 0), XY(2, 2));
    DragCells(XY(0, 2), XY(2, 2));
    DragCells(XY(0, 2), XY(2, 2));
    EXPECT_EQ(Game()->GetState(), GS_COMPLETED);
    EXPECT_EQ(Stored(0, 0), 1);
}

TEST_F(GMGameTest, ResultsOnlyImprove) {
    struct Case {
        uint8_t stored;
        bool hint;
        uint8_t expected;
    } cases[] = {{0, true, 1}, {1, false, 2}, {2, true, 2}, {0, false, 2}};
    OwnBoard(0, XY(3, 1), {0, 0, 2, 0, 1}, 4);
    for (int level = 0; level < 4; ++level) Packs::_packs[0]->GetSave()[level] = cases[level].stored;
    Start(0, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(GMGame::_id_level);
        if (c.hint) Press("hint");
        DragCells(XY(0, 0), XY(2, 0));
        EXPECT_EQ(Game()->GetState(), GS_COMPLETED);
        EXPECT_EQ(Stored(0, GMGame::_id_level), c.expected);
        Frames(125);
        Send("mb:next");
    }
}

TEST_F(GMGameTest, UndoAndRedoWalkTheTogglesAndStopAtACompletion) {
    OwnBoard(0, XY(3, 3), RING);
    Start(0, 0);
    DragCells(XY(0, 0), XY(2, 0));
    DragCells(XY(0, 0), XY(2, 0));
    DragCells(XY(0, 0), XY(0, 2));
    const int soundsBefore = BridgeSounds();
    Press("undo");
    EXPECT_EQ(Count(XY(0, 0), XY(0, 2)), 0);
    Send("undo");
    EXPECT_EQ(Count(XY(0, 0), XY(2, 0)), 1);
    EXPECT_EQ(BridgeSounds(), soundsBefore + 2);
    // The strip follows: one strip now, drawn once.
    EXPECT_EQ(R().GetBridgesNode()->GetChildrenCount(), 1u);
    Press("redo");
    EXPECT_EQ(Count(XY(0, 0), XY(2, 0)), 2);
    // Ctrl+Z and Ctrl+Shift+Z on the keyboard.
    const int ctrl = engine::KEY_MOD_CTRL, ctrlShift = engine::KEY_MOD_CTRL | engine::KEY_MOD_SHIFT;
    _backend->InjectKey(engine::EKeyCode::KEY_Z, true, ctrl);
    _backend->InjectKey(engine::EKeyCode::KEY_Z, false, ctrl);
    Frame();
    EXPECT_EQ(Count(XY(0, 0), XY(2, 0)), 1);
    _backend->InjectKey(engine::EKeyCode::KEY_Z, true, ctrlShift);
    _backend->InjectKey(engine::EKeyCode::KEY_Z, false, ctrlShift);
    Frame();
    EXPECT_EQ(Count(XY(0, 0), XY(2, 0)), 2);
    // A new toggle drops the redo list.
    Send("undo");
    DragCells(XY(2, 0), XY(2, 2));
    EXPECT_EQ(Game()->GetRedoCount(), 0u);
    Send("redo");
    EXPECT_EQ(Count(XY(0, 0), XY(2, 0)), 1);

    // Finish by undo and redo: completion still records a perfect result, and once complete the
    // buttons do nothing.
    DragCells(XY(0, 0), XY(2, 0));
    DragCells(XY(0, 0), XY(0, 2));
    DragCells(XY(0, 2), XY(2, 2));
    Send("undo");
    Send("redo");
    DragCells(XY(0, 2), XY(2, 2));
    EXPECT_EQ(Game()->GetState(), GS_COMPLETED);
    EXPECT_EQ(Stored(0, 0), 2);
    for (const char* message : {"undo", "hint", "retry"}) Send(message);
    EXPECT_TRUE(G().IsCompleted());
    EXPECT_FALSE(Game()->IsHintUsed());
    EXPECT_EQ(Game()->GetState(), GS_COMPLETED);
    EXPECT_NE(Game()->GetEOLAnim().GetLabel(), nullptr);
    // Retry and a new level start with no history.
    Frames(125);
    Send("mb:next");
    EXPECT_EQ(Game()->GetUndoCount(), 0u);
    Send("undo");
    EXPECT_EQ(Game()->GetState(), GS_PLAYING);
}

// A level whose line in its pack file is damaged is never played: the board stays empty under a
// message whose button leads back to the menu.
TEST_F(GMGameTest, ADamagedLevelIsRefusedWithAMessage) {
    Packs::_packs[0]->damage[3] = "not a number";
    engine::LogCapture log;
    Start(0, 3);
    Frames(30);
    EXPECT_EQ(log.Count("level 3 of pack 0 is damaged: not played"), 1);
    EXPECT_EQ(G().GetNbCells(), 0);
    kvUIPopup* popup = kvUIPopup::FindOpenedPopupByName("level_damaged");
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->params.text, kvLoc::Get->GetText(TextIds::LEVEL_DAMAGED));
    Send("quit");
    Frames(3);
    EXPECT_EQ(_game->GetCurGameModeId(), SpanGame::GAMEMODE_MAINMENU);
}

TEST_F(GMGameTest, NextAfterThePacksLastLevelGoesBackToTheMenu) {
    const int last = Packs::_packs[0]->nbLevels - 1;
    Packs::_packs[0]->levels[size_t(last)] = {0, 0, 2, 0, 1};
    Packs::_packs[0]->sizes = {XY(3, 1)};
    Start(0, last);
    DragCells(XY(0, 0), XY(2, 0));
    Frames(125);
    ASSERT_EQ(Game()->GetState(), GS_LEVEL_POPUP);
    Send("mb:next");
    Frames(3);
    EXPECT_EQ(_game->GetCurGameModeId(), SpanGame::GAMEMODE_MAINMENU);
}

TEST_F(GMGameTest, OnlyLevelsOfTheCatalogueAreRecorded) {
    engine::LogCapture log;
    struct Case {
        int pack, level;
    } cases[] = {{0, -1}, {-1, 0}, {18, 0}, {0, 40}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pack * 100 + c.level);
        Start(c.pack, c.level);
        Frames(5);
        EXPECT_NE(Game()->GetState(), GS_COMPLETED);
        EXPECT_FALSE(SaveWritten());
        BoardFixture::TearDown();
    }
    EXPECT_TRUE(log.Contains("invalid getPack id 18"));
    for (const auto& pack : Packs::_packs) {
        for (int l = 0; l < pack->nbLevels; ++l) ASSERT_EQ(pack->GetSave()[l], 0);
    }
}

TEST_F(GMGameTest, AnInterstitialThatFailsStallsOrClosesAlwaysLeadsToNext) {
    OwnBoard(0, XY(3, 1), {0, 0, 2, 0, 1}, 6);
    engine::LogCapture log;
    std::vector<std::function<void()>> closers;
    bool showing = true, shows = true;
    GMGame::interstitial.wantToPlay = [] { return true; };
    GMGame::interstitial.playIfAvailable = [&](std::function<void()> closed) {
        closers.push_back(closed);
        return shows;
    };
    GMGame::interstitial.isShowing = [&] { return showing; };
    Start(0, 0);
    auto finish = [&] {
        DragCells(XY(0, 0), XY(2, 0));
        Frames(125);
    };
    // Refused at once: straight to the box.
    shows = false;
    finish();
    EXPECT_TRUE(log.Contains("no ad available"));
    EXPECT_EQ(Game()->GetState(), GS_LEVEL_POPUP);
    Send("mb:next");
    // Shown, then closed.
    shows = true;
    finish();
    EXPECT_EQ(Game()->GetState(), GS_AD_SHOWING);
    closers.back()();
    EXPECT_EQ(Game()->GetState(), GS_LEVEL_POPUP);
    closers.back()();  // a second close changes nothing
    EXPECT_TRUE(Game()->IsMessageBoxOpen());
    Send("mb:next");
    // A close arriving late, while the next level is being played, does nothing to it.
    closers.back()();
    EXPECT_EQ(Game()->GetState(), GS_PLAYING);
    // Failed on screen.
    finish();
    showing = false;
    Frame();
    EXPECT_EQ(Game()->GetState(), GS_LEVEL_POPUP);
    Send("mb:next");
    // Never heard of again: given up after a while.
    showing = true;
    finish();
    Frames(int(GMGame::AD_GIVE_UP_SECONDS) + 2, 1.0f);
    EXPECT_EQ(Game()->GetState(), GS_LEVEL_POPUP);
    EXPECT_TRUE(Game()->IsMessageBoxOpen());
}

TEST_F(GMGameTest, MessageBoxGatesTheButtonsBehindItButNotTheWayOut) {
    OwnBoard(0, XY(3, 1), {0, 0, 2, 0, 1}, 3);
    Start(0, 0);
    Send("mb:next");  // no box open: ignored
    EXPECT_EQ(GMGame::_id_level, 0);
    DragCells(XY(0, 0), XY(2, 0));
    Frames(125);
    ASSERT_TRUE(Game()->IsMessageBoxOpen());
    Send("hint");
    EXPECT_FALSE(Game()->IsHintUsed());
    EXPECT_TRUE(Game()->UICallback("mb:next"));
    EXPECT_EQ(GMGame::_id_level, 1);
    // A developer jump back during the letters starts a clean level: no letters left over it.
    DragCells(XY(0, 0), XY(2, 0));
    ASSERT_NE(Game()->GetEOLAnim().GetLabel(), nullptr);
    Send("prevlevel");
    EXPECT_EQ(GMGame::_id_level, 0);
    EXPECT_EQ(Game()->GetEOLAnim().GetLabel(), nullptr);
    EXPECT_EQ(Game()->GetState(), GS_PLAYING);
    // The back key leaves the level, box or no box.
    DragCells(XY(0, 0), XY(2, 0));
    Frames(125);
    ASSERT_TRUE(Game()->IsMessageBoxOpen());
    _backend->InjectKey(engine::EKeyCode::KEY_BACK, true);
    _backend->InjectKey(engine::EKeyCode::KEY_BACK, false);
    Frames(3);
    EXPECT_EQ(_game->GetCurGameModeId(), SpanGame::GAMEMODE_MAINMENU);
}

TEST_F(GMGameTest, AFingerHeldAcrossALaunchActsOnlyAfterItIsLifted) {
    OwnBoard(0, XY(3, 1), {0, 0, 2, 0, 1}, 3);
    Start(0, 0);
    DragCells(XY(0, 0), XY(2, 0));
    Frames(125);
    Down(At(XY(0, 0)));  // a second finger rests on the grid while Next is pressed
    Frame();
    Press("mb:next");
    ASSERT_EQ(GMGame::_id_level, 1);
    Move(At(XY(2, 0)));
    Frame();
    Up(At(XY(2, 0)));
    Frame();
    EXPECT_EQ(Count(XY(0, 0), XY(2, 0)), 0);
    Frame();  // a frame with no finger down ends the wait
    DragCells(XY(0, 0), XY(2, 0));
    EXPECT_EQ(Game()->GetState(), GS_COMPLETED);
}

TEST_F(GMGameTest, ResizeKeepsTheLevelAndItsBridges) {
    OwnBoard(0, XY(3, 3), RING);
    Start(0, 0);
    DragCells(XY(0, 0), XY(2, 0));
    const float before = R()._GetCellSize();
    _backend->SetFrameSize(960, 540);
    Frames(3);
    EXPECT_NE(R()._GetCellSize(), before);
    EXPECT_EQ(Count(XY(0, 0), XY(2, 0)), 1);
    EXPECT_EQ(R().GetBridgesNode()->GetChildrenCount(), 1u);
    // Touches follow the new layout.
    DragCells(XY(0, 0), XY(2, 0));
    EXPECT_EQ(Count(XY(0, 0), XY(2, 0)), 2);
}

}  // namespace

namespace {

TEST_F(GMGameTest, BadgeShowsTheRulesAndTheLettersDropInRandomOrderThenFade) {
    engine::SpriteFrameCache::Get().AddSpriteFramesWithFile("1_0.plist");
    struct Case {
        int pack;
        const char* bridges;
        const char* diagonals;
    } cases[] = {{0, "img/2_bridges.png", "img/no_diago.png"},
                 {2, "img/3_bridges.png", "img/no_diago.png"},
                 {4, "img/2_bridges.png", "img/diago.png"},
                 {6, "img/3_bridges.png", "img/diago.png"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pack);
        Start(c.pack, 0);
        engine::Node* badge = Game()->GetLayer()->GetChildByTag(GMGame::LEVEL_STATUS_TAG);
        ASSERT_NE(badge, nullptr);
        EXPECT_NE(badge->GetChildByName(c.bridges), nullptr);
        EXPECT_NE(badge->GetChildByName(c.diagonals), nullptr);
        EXPECT_NE(badge->GetChildByName("state_0"), nullptr);
        BoardFixture::TearDown();
    }

    // The letters: each waits its own random share of half a second, drops 300 units into place,
    // turns green, and is gone within about three seconds.
    OwnBoard(0, XY(3, 1), {0, 0, 2, 0, 1});
    Start(0, 0);
    kvRandom::Global->Seed(7);
    const int eol = Sounds("eol");
    DragCells(XY(0, 0), XY(2, 0));
    EXPECT_EQ(Sounds("eol"), eol + 1);
    engine::Label* label = Game()->GetEOLAnim().GetLabel();
    ASSERT_NE(label, nullptr);
    std::vector<engine::Sprite*> letters;
    std::vector<engine::Vec2> places;
    for (int i = 0; i < label->GetStringLength(); ++i) {
        if (engine::Sprite* letter = label->GetLetter(i)) {
            letters.push_back(letter);
            places.push_back(letter->GetPosition() - engine::Vec2(0, 300));
        }
    }
    ASSERT_GE(letters.size(), 4u);
    Frames(15);  // 0.25 s: some letters have started, some not yet
    int started = 0;
    for (engine::Sprite* letter : letters) started += letter->GetOpacity() > 0;
    EXPECT_GT(started, 0);
    EXPECT_LT(started, int(letters.size()));
    Frames(72);  // 1.45 s: all in place and green
    for (size_t i = 0; i < letters.size(); ++i) {
        engine::Sprite* letter = letters[i];
        EXPECT_NEAR(letter->GetPositionY(), places[i].y, 0.01f);
        EXPECT_EQ(letter->GetOpacity(), 255);
        EXPECT_FLOAT_EQ(letter->GetScale(), 1.0f);
        EXPECT_EQ(letter->GetColor(), engine::Color3B(154, 222, 0));
    }
    Frames(114);  // 3.35 s: faded
    for (engine::Sprite* letter : letters) EXPECT_EQ(letter->GetOpacity(), 0);
}

}  // namespace

namespace {

TEST_F(GMGameTest, LaunchLevelOpensThePlayModeOrRelaunchesTheLiveOne) {
    firstMode = 1;
    Start(0, 0);
    ASSERT_EQ(Game(), nullptr);
    GMGame::LaunchLevel(0, 2);
    Frames(3);
    ASSERT_NE(Game(), nullptr);
    EXPECT_EQ(GMGame::_id_level, 2);
    EXPECT_EQ(G().GetConfig(), Packs::_packs[0]->GetConfig(2));
    GMGame* live = Game();
    GMGame::LaunchLevel(4, 0);  // at once, on the same mode
    EXPECT_EQ(Game(), live);
    EXPECT_EQ(G().GetConfig().nbDirections, 8);
    EXPECT_EQ(Game()->GetState(), GS_PLAYING);
}

}  // namespace

namespace {

TEST_F(GMGameTest, RetryClearsTheBoardAsOneUndoableStepAndTheHintStillCounts) {
    OwnBoard(0, XY(3, 3), RING);
    Start(0, 0);
    DragCells(XY(0, 0), XY(2, 0));
    DragCells(XY(0, 0), XY(2, 0));
    DragCells(XY(0, 0), XY(0, 2));
    Press("hint");
    ASSERT_TRUE(Game()->IsHintUsed());
    Press("retry");
    EXPECT_EQ(Count(XY(0, 0), XY(2, 0)), 0);
    EXPECT_EQ(Count(XY(0, 0), XY(0, 2)), 0);
    EXPECT_EQ(R().GetBridgesNode()->GetChildrenCount(), 0u);
    EXPECT_TRUE(R().GetBlinkingInfos().empty());
    EXPECT_TRUE(Game()->IsHintUsed());
    EXPECT_EQ(Game()->GetUndoCount(), 4u);
    Press("undo");
    EXPECT_EQ(Count(XY(0, 0), XY(2, 0)), 2);
    EXPECT_EQ(Count(XY(0, 0), XY(0, 2)), 1);
    Press("redo");
    EXPECT_EQ(Count(XY(0, 0), XY(2, 0)), 0);
    Send("undo");
    Send("undo");  // the toggle before the retry
    EXPECT_EQ(Count(XY(0, 0), XY(0, 2)), 0);
    EXPECT_EQ(Count(XY(0, 0), XY(2, 0)), 2);
    // A retry of an empty board adds no step.
    Send("retry");
    Send("retry");
    EXPECT_EQ(Game()->GetUndoCount(), 3u);
    // Hint, retry, solve: solved with a hint.
    Send("retry");
    SolveByDrags();
    EXPECT_EQ(Game()->GetState(), GS_COMPLETED);
    EXPECT_EQ(Stored(0, 0), LEVEL_SOLVED);
}

// The bridges of an unfinished level come back when it opens again (the player left with Back),
// with the hint it took, until it is finished or restarted; the file holds them meanwhile.
TEST_F(GMGameTest, LeavingAnUnfinishedLevelKeepsItsBoardUntilItIsFinishedOrRestarted) {
    OwnBoard(0, XY(3, 3), RING, 2);
    Start(0, 0);
    auto reopen = [&]() {
        Press("quit");
        for (int i = 0; i < 300 && _game->GetCurGameModeId() != SpanGame::GAMEMODE_MAINMENU; ++i) Frame();
        Frames(3);
        ASSERT_EQ(Game(), nullptr);
        _game->SetGameModeId(SpanGame::GAMEMODE_GAME);
        for (int i = 0; i < 300 && Game() == nullptr; ++i) Frame();
        Frames(3);
    };
    auto onDisk = [&]() {
        SaveLegacy read(false);
        read.LoadGame();
        auto it = read.keptBoards.find({0, 0});
        return it == read.keptBoards.end() ? std::string("none") : (it->second.hintUsed ? "hint " : "") + it->second.bridges;
    };
    DragCells(XY(0, 0), XY(2, 0));
    DragCells(XY(0, 0), XY(2, 0));
    Send("hint");
    DragCells(XY(2, 0), XY(2, 2));
    reopen();
    ASSERT_NE(Game(), nullptr);
    EXPECT_EQ(Count(XY(0, 0), XY(2, 0)), 2);
    EXPECT_EQ(Count(XY(2, 0), XY(2, 2)), 1);
    EXPECT_EQ(Count(XY(0, 0), XY(0, 2)), 0);
    EXPECT_TRUE(Game()->IsHintUsed());
    EXPECT_EQ(R().GetBridgesNode()->GetChildrenCount(), 3u);  // one strip per single bridge
    // (0,0): 2 to the right; (2,0): 1 down.
    EXPECT_EQ(onDisk(), "hint 2400");
    // Another level has its own board (none).
    Send("next");
    EXPECT_EQ(Count(XY(0, 0), XY(2, 0)), 0);
    Send("prevlevel");
    EXPECT_EQ(Count(XY(0, 0), XY(2, 0)), 2);

    Send("retry");
    reopen();
    EXPECT_EQ(Count(XY(0, 0), XY(2, 0)), 0);
    EXPECT_EQ(onDisk(), "hint 0000");
    SolveByDrags();
    ASSERT_EQ(Game()->GetState(), GS_COMPLETED);
    EXPECT_EQ(Stored(0, 0), LEVEL_SOLVED);
    EXPECT_EQ(onDisk(), "none");
    Frames(125);
    Send("mb:next");
    Send("prevlevel");
    EXPECT_EQ(Count(XY(0, 0), XY(2, 0)), 0);
    EXPECT_FALSE(Game()->IsHintUsed());
}

// A kept board that does not fit its level is a warning and an empty board, never a crash, and
// is dropped.
TEST_F(GMGameTest, ADamagedKeptBoardIsAWarningAndAnEmptyBoard) {
    // RING's islands in scan order: (0,0), (2,0), (0,2), (2,2); CROSS's six, of which (2,0) down
    // and (0,2) right would cross.
    struct Case {
        const std::vector<int>* level;
        XY size;
        const char* text;
        const char* why;
    } cases[] = {
        {&RING, XY(3, 3), "100", "it holds 3 digits for 4 islands"},
        {&RING, XY(3, 3), "1x00", "it holds a character that is not a digit"},
        {&RING, XY(3, 3), "3000", "a bridge of island 0,0 does not fit the level"},
        {&RING, XY(3, 3), "0100", "a bridge of island 2,0 does not fit the level"},
        {&CROSS, XY(5, 5), "041000", "two of its bridges cross"},
    };
    for (const Case& c : cases) {
        OwnBoard(0, c.size, *c.level);
        _save->keptBoards[{0, 0}] = KeptBoard{true, c.text};
        engine::LogCapture log;
        Start(0, 0);
        EXPECT_EQ(log.Count(std::string("kept board of level 0 of pack 0 is damaged (") + c.why + "): it starts empty"), 1)
            << c.text;
        for (int i = 0; i < G().GetNbCells(); ++i) EXPECT_TRUE(G().GetIsland(i)->currentBridges.empty()) << c.text;
        EXPECT_FALSE(Game()->IsHintUsed());
        EXPECT_EQ(_save->keptBoards.count({0, 0}), 0u);
        EXPECT_EQ(Game()->GetState(), GS_PLAYING);
        BoardFixture::TearDown();
    }
}

}  // namespace

namespace {

TEST(DistancePointSegmentTest, NearestPointOfTheSegmentOrNothingOutsideWhenAsked) {
    const engine::Vec2 a(0, 0), b(10, 0);
    struct Case {
        engine::Vec2 p;
        bool failOutside;
        float distance;
        bool onSegment;
    } cases[] = {{{5, 3}, false, 3, true}, {{-3, 4}, false, 5, false}, {{13, 4}, false, 5, false},
                 {{-3, 4}, true, -1, false}, {{13, 4}, true, -1, false}, {{10, 0}, true, 0, true}};
    for (const Case& c : cases) {
        bool on = !c.onSegment;
        EXPECT_FLOAT_EQ(DistancePointSegment(c.p, a, b, &on, c.failOutside), c.distance) << c.p.x << "," << c.p.y;
        EXPECT_EQ(on, c.onSegment);
    }
    engine::LogCapture log;
    EXPECT_FLOAT_EQ(DistancePointSegment(engine::Vec2(3, 4), a, a, false), 5.0f);
    EXPECT_TRUE(log.Contains("kvmath::distpointseg"));
}

}  // namespace

// A level at rest draws nothing; its hint blinks, so every frame is drawn until a move clears it.
TEST_F(GMGameTest, ARestingBoardDrawsNothingWhileAHintBlinksEveryFrame) {
    OwnBoard(0, XY(3, 3), RING);
    Start(0, 0);
    Frames(300);
    int drawn = _backend->GetFramesDrawn();
    Frames(300);
    EXPECT_EQ(_backend->GetFramesDrawn(), drawn) << "five resting seconds";
    Press("hint");
    ASSERT_FALSE(R().GetBlinkingInfos().empty());
    drawn = _backend->GetFramesDrawn();
    Frames(120);
    EXPECT_EQ(_backend->GetFramesDrawn(), drawn + 120) << "two seconds of blinking";
    DragCells(XY(0, 0), XY(0, 2));
    ASSERT_TRUE(R().GetBlinkingInfos().empty());
    Frames(300);
    drawn = _backend->GetFramesDrawn();
    Frames(300);
    EXPECT_EQ(_backend->GetFramesDrawn(), drawn) << "at rest again";
}

// The preview under a held finger is drawn as it appears, and the bridge once the finger lifts.
TEST_F(GMGameTest, APreviewAndTheBridgeItLeavesAreDrawn) {
    OwnBoard(0, XY(3, 3), RING);
    Start(0, 0);
    Frames(300);
    int drawn = _backend->GetFramesDrawn();
    Down(At(XY(0, 0)));
    Frames(2);
    Move(At(XY(0, 2)));
    Frames(2);
    ASSERT_GT(PreviewStrips(), 0);
    EXPECT_GT(_backend->GetFramesDrawn(), drawn) << "the preview";
    drawn = _backend->GetFramesDrawn();
    Up(At(XY(0, 2)));
    Frames(2);
    EXPECT_EQ(Count(XY(0, 0), XY(0, 2)), 1);
    EXPECT_GT(_backend->GetFramesDrawn(), drawn) << "the bridge";
}

namespace {

using engine::EKeyCode;

// A press and a release with the modifiers held, then a frame.
void Key(engine::HeadlessBackend& backend, EKeyCode key, int modifiers = engine::KEY_MOD_NONE) {
    backend.InjectKey(key, true, modifiers);
    backend.InjectKey(key, false, modifiers);
}

}  // namespace

TEST_F(GMGameTest, TheKeyboardMovesACursorLaysBridgesFromItAndAsksBeforeARestart) {
    OwnBoard(0, XY(3, 3), RING, 2);
    Start(0, 0);
    auto key = [&](EKeyCode k, int modifiers = engine::KEY_MOD_NONE) {
        Key(*_backend, k, modifiers);
        Frame();
    };
    EXPECT_FALSE(R().IsCursorShown());
    // The first arrow shows the cursor on the top-left island; the next ones move it.
    key(EKeyCode::KEY_RIGHT_ARROW);
    ASSERT_TRUE(R().IsCursorShown());
    EXPECT_EQ(R().GetCursor(), XY(0, 2));
    EXPECT_TRUE(R().GetRootNode()->GetChildByName("cursor")->IsVisible());
    key(EKeyCode::KEY_DOWN_ARROW);
    EXPECT_EQ(R().GetCursor(), XY(0, 0));
    key(EKeyCode::KEY_LEFT_ARROW);  // nothing that way: it stays
    EXPECT_EQ(R().GetCursor(), XY(0, 0));
    // Ctrl+arrow, or Enter then the arrow, cycles the pair as a drag does.
    key(EKeyCode::KEY_RIGHT_ARROW, engine::KEY_MOD_CTRL);
    EXPECT_EQ(Count(XY(0, 0), XY(2, 0)), 1);
    key(EKeyCode::KEY_ENTER);
    key(EKeyCode::KEY_RIGHT_ARROW);
    EXPECT_EQ(Count(XY(0, 0), XY(2, 0)), 2);
    EXPECT_EQ(R().GetCursor(), XY(0, 0));
    key(EKeyCode::KEY_RIGHT_ARROW, engine::KEY_MOD_CTRL);
    EXPECT_EQ(Count(XY(0, 0), XY(2, 0)), 0);
    // Z and Y walk the history; H takes a hint.
    key(EKeyCode::KEY_Z);
    EXPECT_EQ(Count(XY(0, 0), XY(2, 0)), 2);
    key(EKeyCode::KEY_Y, engine::KEY_MOD_CTRL);
    EXPECT_EQ(Count(XY(0, 0), XY(2, 0)), 0);
    key(EKeyCode::KEY_Z);
    key(EKeyCode::KEY_H);
    EXPECT_TRUE(Game()->IsHintUsed());
    // R asks; the back key says no and stays on the level, Enter says yes.
    key(EKeyCode::KEY_R);
    ASSERT_TRUE(Game()->IsMessageBoxOpen());
    key(EKeyCode::KEY_BACK);
    Frames(20);
    EXPECT_FALSE(Game()->IsMessageBoxOpen());
    EXPECT_EQ(_game->GetCurGameModeId(), SpanGame::GAMEMODE_GAME);
    EXPECT_EQ(Count(XY(0, 0), XY(2, 0)), 2);
    key(EKeyCode::KEY_R);
    Frames(20);  // the box rests before its button takes a key
    key(EKeyCode::KEY_ENTER);
    Frames(20);
    EXPECT_FALSE(Game()->IsMessageBoxOpen());
    EXPECT_EQ(Count(XY(0, 0), XY(2, 0)), 0);
    // The whole ring by keys, then N for the next level, where the cursor waits on its first island.
    key(EKeyCode::KEY_RIGHT_ARROW, engine::KEY_MOD_CTRL);
    key(EKeyCode::KEY_RIGHT_ARROW, engine::KEY_MOD_CTRL);
    key(EKeyCode::KEY_UP_ARROW, engine::KEY_MOD_CTRL);
    key(EKeyCode::KEY_UP_ARROW);
    key(EKeyCode::KEY_RIGHT_ARROW, engine::KEY_MOD_CTRL);
    key(EKeyCode::KEY_RIGHT_ARROW, engine::KEY_MOD_CTRL);
    key(EKeyCode::KEY_RIGHT_ARROW);
    key(EKeyCode::KEY_DOWN_ARROW, engine::KEY_MOD_CTRL);
    EXPECT_EQ(Game()->GetState(), GS_COMPLETED);
    key(EKeyCode::KEY_N);  // the box is not up yet: nothing
    EXPECT_EQ(GMGame::_id_level, 0);
    Frames(140);
    ASSERT_TRUE(Game()->IsMessageBoxOpen());
    key(EKeyCode::KEY_N);
    EXPECT_EQ(GMGame::_id_level, 1);
    EXPECT_TRUE(R().IsCursorShown());
    EXPECT_EQ(R().GetCursor(), XY(0, 2));
    // A drag by mouse or finger puts the cursor away.
    DragCells(XY(0, 0), XY(2, 0));
    EXPECT_FALSE(R().IsCursorShown());
}

namespace {

// Wherever the board reaches under the row of buttons (as it did on tall tablets), a press on a
// button is the button's alone, whether the button is lit or dimmed.
class GMGameTabletTest : public GMGameTest, public ::testing::WithParamInterface<std::pair<int, int>> {
protected:
    engine::MenuItem* Item(const std::string& name) {
        engine::MenuItem* item = nullptr;
        Game()->GetLayer()->GetChildByTag(GMGame::BUTTONS_TAG)->Enumerate([&](engine::Node* n) {
            if (item == nullptr && n->GetName() == name) item = dynamic_cast<engine::MenuItem*>(n);
        });
        EXPECT_NE(item, nullptr) << name;
        return item;
    }
    // The point a fifth of the way up a button's touch area, over its middle.
    engine::Vec2 LowOn(const std::string& name) {
        engine::MenuItem* item = Item(name);
        if (item == nullptr) return engine::Vec2::ZERO;
        const engine::Rect r = item->GetTouchRect();
        return item->GetParent()->ConvertToWorldSpace(engine::Vec2(r.GetMidX(), r.GetMinY() + 0.2f * r.size.height));
    }
    bool OnBoard(const engine::Vec2& world) {
        return R().GetIslandFromPosition(R().GetRootNode()->ConvertToNodeSpace(world)) != nullptr;
    }
    // The row of buttons lowered until their lower parts lie over the board's top row.
    void LowerButtonsOver(const XY& cell) {
        engine::Node* row = Game()->GetLayer()->GetChildByTag(GMGame::BUTTONS_TAG);
        const float by = LowOn("hint").y - At(cell).y;
        row->SetPositionY(row->GetPositionY() - by / row->GetParent()->GetNodeToWorldTransform().d);
    }
};

TEST_P(GMGameTabletTest, APressOnAButtonsLowerPartNeverReachesTheBoard) {
    // 9 rows, the top one a pair of islands across the whole width, the water between them under
    // the buttons.
    OwnBoard(0, XY(7, 9), {0, 8, 6, 8, 2, 0, 0, 6, 0, 2});
    Start(0, 0, GetParam().first, GetParam().second);
    LowerButtonsOver(XY(3, 8));
    for (const char* name : {"hint", "retry", "undo", "redo"}) {
        SCOPED_TRACE(name);
        const engine::Vec2 at = LowOn(name);
        ASSERT_TRUE(OnBoard(at)) << at.x << "," << at.y;
        Frames(30);
        Tap(at, 5);
        Frames(3);
        EXPECT_EQ(Count(XY(0, 8), XY(6, 8)), 0);
    }
    // The hint's highlight is not wiped by the same press.
    Press("hint");
    Frames(2);
    EXPECT_TRUE(Game()->IsHintUsed());
    bool blinking = false;
    for (const BlinkingInfo& info : R().GetBlinkingInfos()) blinking = blinking || info.type == BLINK_HINT;
    EXPECT_TRUE(blinking);
    // Undo, lit after a bridge below, takes the press alone: the bridge goes and none is laid above.
    DragCells(XY(0, 0), XY(6, 0));
    ASSERT_EQ(Count(XY(0, 0), XY(6, 0)), 1);
    Frames(2);
    Tap(LowOn("undo"), 5);
    Frames(3);
    EXPECT_EQ(Count(XY(0, 0), XY(6, 0)), 0);
    EXPECT_EQ(Count(XY(0, 8), XY(6, 8)), 0);
}

INSTANTIATE_TEST_SUITE_P(TallTablets, GMGameTabletTest,
                         ::testing::Values(std::make_pair(1536, 2048), std::make_pair(1200, 1600)));

}  // namespace

namespace {

TEST_F(GMGameTest, AResizeUnderAHeldFingerDropsItsTouch) {
    OwnBoard(0, XY(5, 5), CROSS);
    Start(0, 0);
    // Pressed on water by (4,0), where no pair lies; turned, the same point of the window is the
    // water between (2,0) and (2,4).
    const engine::Vec2 pressed = At(XY(4, 0));
    Down(pressed);
    Frame();
    _backend->SetFrameSize(960, 540);
    Frames(2);
    EXPECT_EQ(PreviewStrips(), 0);
    Up(pressed);
    Frames(2);
    EXPECT_EQ(Count(XY(2, 0), XY(2, 4)), 0);
    EXPECT_EQ(Game()->GetUndoCount(), 0u);
    // The next touch plays on the new layout.
    Tap(Between(XY(2, 0), XY(2, 2)));
    Frames(2);
    EXPECT_EQ(Count(XY(2, 0), XY(2, 4)), 1);
}

TEST_F(GMGameTest, TheBackKeyInTheFrameAnInterstitialWouldStartLeavesWithoutIt) {
    OwnBoard(0, XY(3, 1), {0, 0, 2, 0, 1}, 3);
    int shown = 0;
    GMGame::interstitial.wantToPlay = [] { return true; };
    GMGame::interstitial.playIfAvailable = [&](std::function<void()>) { return ++shown > 0; };
    GMGame::interstitial.isShowing = [] { return true; };
    Start(0, 0);
    DragCells(XY(0, 0), XY(2, 0));
    for (int i = 0; i < 300 && Game()->GetState() != GS_AD; ++i) Frame();
    ASSERT_EQ(Game()->GetState(), GS_AD);
    _backend->InjectKey(engine::EKeyCode::KEY_BACK, true);
    _backend->InjectKey(engine::EKeyCode::KEY_BACK, false);
    Frames(3);
    EXPECT_EQ(_game->GetCurGameModeId(), SpanGame::GAMEMODE_MAINMENU);
    EXPECT_EQ(shown, 0);
}

TEST_F(GMGameTest, ButtonsThatWouldDoNothingAreDimmed) {
    OwnBoard(0, XY(3, 1), {0, 0, 2, 0, 2}, 2);
    Start(0, 0);
    auto lit = [&](const char* name) {
        engine::MenuItem* item = nullptr;
        Game()->GetLayer()->GetChildByTag(GMGame::BUTTONS_TAG)->Enumerate([&](engine::Node* n) {
            if (item == nullptr && n->GetName() == name) item = dynamic_cast<engine::MenuItem*>(n);
        });
        EXPECT_NE(item, nullptr) << name;
        if (item == nullptr) return std::string("?");
        const bool full = item->GetParent()->GetParent()->GetOpacity() == 255;
        EXPECT_EQ(full, item->IsEnabled()) << name;
        return std::string(item->IsEnabled() ? "lit" : "dim");
    };
    auto row = [&] { return lit("quit") + " " + lit("hint") + " " + lit("retry") + " " + lit("undo") + " " + lit("redo"); };
    auto ctrl = [&](engine::EKeyCode key) {
        _backend->InjectKey(key, true, engine::KEY_MOD_CTRL);
        _backend->InjectKey(key, false, engine::KEY_MOD_CTRL);
        Frame();
    };
    Frame();
    EXPECT_EQ(row(), "lit lit lit dim dim");
    DragCells(XY(0, 0), XY(2, 0));
    Frame();
    EXPECT_EQ(row(), "lit lit lit lit dim");
    ctrl(engine::EKeyCode::KEY_Z);
    EXPECT_EQ(Count(XY(0, 0), XY(2, 0)), 0);
    EXPECT_EQ(row(), "lit lit lit dim lit");
    ctrl(engine::EKeyCode::KEY_Y);
    EXPECT_EQ(Count(XY(0, 0), XY(2, 0)), 1);
    EXPECT_EQ(row(), "lit lit lit lit dim");
    // The letters: only the way out stays lit; a press on the rest does nothing either way.
    DragCells(XY(0, 0), XY(2, 0));
    ASSERT_EQ(Game()->GetState(), GS_COMPLETED);
    Frame();
    EXPECT_EQ(row(), "lit dim dim dim dim");
    // The next level lights them again.
    Frames(125);
    Send("mb:next");
    Frame();
    EXPECT_EQ(row(), "lit lit lit dim dim");
}

}  // namespace


TEST_F(GMGameTest, ANoBridgeMarkBlocksItsLineUntilTakenAwayTheSameWayAndIsUndoable) {
    OwnBoard(0, XY(3, 3), RING);
    Start(0, 0);
    auto key = [&](EKeyCode k, int modifiers = engine::KEY_MOD_NONE) {
        Key(*_backend, k, modifiers);
        Frame();
    };
    auto marks = [&] { return R().GetRootNode()->GetChildByName("nobridge")->GetChildrenCount(); };
    key(EKeyCode::KEY_DOWN_ARROW);  // the cursor shows on (0,2)
    key(EKeyCode::KEY_DOWN_ARROW);  // and goes to (0,0)
    key(EKeyCode::KEY_RIGHT_ARROW, engine::KEY_MOD_SHIFT);
    EXPECT_TRUE(Game()->IsMarked(XY(0, 0), XY(2, 0)));
    EXPECT_TRUE(Game()->IsMarked(XY(2, 0), XY(0, 0)));
    EXPECT_EQ(marks(), 1u);
    // Neither the keys nor a drag lay a bridge there now.
    key(EKeyCode::KEY_RIGHT_ARROW, engine::KEY_MOD_CTRL);
    DragCells(XY(2, 0), XY(0, 0));
    EXPECT_EQ(Count(XY(0, 0), XY(2, 0)), 0);
    // Undone and redone like a bridge, and taken away the way it was put.
    key(EKeyCode::KEY_Z);
    EXPECT_FALSE(Game()->IsMarked(XY(0, 0), XY(2, 0)));
    EXPECT_EQ(marks(), 0u);
    key(EKeyCode::KEY_Y);
    EXPECT_TRUE(Game()->IsMarked(XY(0, 0), XY(2, 0)));
    key(EKeyCode::KEY_RIGHT_ARROW, engine::KEY_MOD_SHIFT);
    EXPECT_FALSE(Game()->IsMarked(XY(0, 0), XY(2, 0)));
    key(EKeyCode::KEY_RIGHT_ARROW, engine::KEY_MOD_CTRL);
    EXPECT_EQ(Count(XY(0, 0), XY(2, 0)), 1);
    // A line with a bridge takes no mark; a right-button drag marks another.
    key(EKeyCode::KEY_RIGHT_ARROW, engine::KEY_MOD_SHIFT);
    EXPECT_FALSE(Game()->IsMarked(XY(0, 0), XY(2, 0)));
    engine::View* view = engine::Director::Get().GetView();
    const engine::Vec2 a = _run.ToWindow(At(XY(0, 0))), b = _run.ToWindow(At(XY(0, 2)));
    view->HandleMouseButton(a.x, a.y, engine::EventMouse::EMouseButton::RIGHT, true);
    view->HandleMouseButton(b.x, b.y, engine::EventMouse::EMouseButton::RIGHT, false);
    Frame();
    EXPECT_TRUE(Game()->IsMarked(XY(0, 0), XY(0, 2)));
    EXPECT_EQ(marks(), 1u);
}
