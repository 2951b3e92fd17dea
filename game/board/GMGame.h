#pragma once
// The play mode (SpanGame::GAMEMODE_GAME): one level on the board. Turns gestures into bridge toggles with a
// live preview under the finger, highlights the smallest closed-off group, gives hints, undoes and
// redoes toggles, detects completion and records it in the progress record, plays the end-of-level
// letters, may show an interstitial, then offers the next level in a message box.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/RefPtr.h"
#include "engine/scene/Node.h"
#include "framework/core/kvFSM.h"
#include "framework/core/kvGameMode.h"
#include "game/model/Grid.h"
#include "game/board/GridRenderer.h"
#include "game/menus/kvInterface.h"
#include "game/progress/ProgressView.h"
#include "game/Sounds.h"
#include "game/board/Tutorial.h"
#include "game/board/BoardKeys.h"

namespace engine {
class EventListener;
class Label;
}
class kvGesture;

enum GameState {
    GS_NONE = 0,
    GS_PLAYING = 1,
    GS_COMPLETED = 2,
    GS_AD = 3,
    GS_AD_SHOWING = 4,
    GS_LEVEL_POPUP = 5,
};

float DistancePointSegment(const engine::Vec2& p, const engine::Vec2& a, const engine::Vec2& b, bool* onSegment,
                           bool failOutside);
float DistancePointSegment(const engine::Vec2& p, const engine::Vec2& a, const engine::Vec2& b, bool failOutside);

// The level-completed letters: they drop into place in random order, turn green and fade.
class EOLAnim {
public:
    void Show(engine::Node* parent);
    void Clear();
    engine::Label* GetLabel() const { return _label.Get(); }

private:
    engine::RefPtr<engine::Label> _label;  // held while shown
};

// What the play mode asks of the ad manager between levels, in place of the game's Ads (tests).
struct InterstitialHook {
    // An interstitial is ready and the pacing allows it now.
    std::function<bool()> wantToPlay;
    // Shows it when possible (true) and calls `onClosed` once it is gone; false when none shows.
    std::function<bool(std::function<void()> onClosed)> playIfAvailable;
    // Still on screen; false once it failed or closed.
    std::function<bool()> isShowing;
};

// A puzzle from outside the packs, played once: made on demand, the day's, or given by an ID.
enum EPuzzleKind { PUZZLE_RANDOM = 0, PUZZLE_DAILY = 1, PUZZLE_GIVEN = 2 };
struct OutsidePuzzle {
    EPuzzleKind kind = PUZZLE_RANDOM;
    LevelConfig config;
    std::vector<int> records;  // as a level line: x1, y1, x2, y2, count, ...
    int day = 0;               // the daily puzzle's day (RandomPuzzle::DayNumber)
};

class GMGame : public kvGameMode, public kvFSM<GameState>, public ProgressView {
public:
    // Child tags inside the layer.
    static constexpr int LEVEL_STATUS_TAG = 502;
    static constexpr int BUTTONS_TAG = 503;
    // An ad that neither closes nor says it failed is given up after this long.
    static constexpr float AD_GIVE_UP_SECONDS = 190.0f;
    // The finger must travel this far from an island before a drag counts.
    static constexpr float DRAG_THRESHOLD = 15.0f;
    // Kept boards are written at most this often while the player builds (each save also goes to
    // the cloud); leaving the level writes at once.
    static constexpr float KEEP_SAVE_INTERVAL = 1.0f;
    // A stage button that would do nothing now (hint and retry during the letters, undo and redo
    // with nothing to walk) is shown this faint, and is not pressable.
    static constexpr uint8_t DIMMED_OPACITY = 90;

    GMGame();
    ~GMGame() override;

    // Plays `level` of `pack`: on the live play mode at once, else by switching to the play mode.
    static void LaunchLevel(int pack, int level);
    // Plays a puzzle from outside the packs (_id_pack becomes OUTSIDE_PACK). Finishing it counts
    // in the progress record's puzzle figures, never in a pack.
    static void LaunchPuzzle(const OutsidePuzzle& puzzle);
    static constexpr int OUTSIDE_PACK = -3;
    static OutsidePuzzle _outside;
    bool _IsOutsidePuzzle() const { return _id_pack == OUTSIDE_PACK; }

    void Install() override;
    void Uninstall() override;
    void Update(float dt) override;
    bool UICallback(const std::string& message) override;
    void OnResolutionChange() override;
    // A cloud copy merged in: the badge shows the level's new result.
    void OnProgressChanged() override;

    void BeginState(GameState state) override;
    void EndState(GameState state) override;

    void SetInteractions(bool enabled);
    void ShowStageButtons(bool visible);

    Grid& GetGrid() { return _grid; }
    GridRenderer& GetRenderer() { return _renderer; }
    engine::Node* GetLayer() const { return _layer; }
    const EOLAnim& GetEOLAnim() const { return _eolAnim; }
    // Shrinks the board, its bottom kept, into the room below a box resting at the top (the
    // completion box, the tutorial's steps); nothing when it fits or when too little room is left.
    void MakeRoomBelow(engine::Node* box);
    bool IsHintUsed() const { return _hintUsed; }
    bool IsMessageBoxOpen() const;
    Tutorial& GetTutorial() { return _tutorial; }
    size_t GetUndoCount() const { return _undo.size(); }
    size_t GetRedoCount() const { return _redo.size(); }
    bool IsKeptBoardUnsaved() const { return _boardUnsaved; }
    bool IsMarked(const XY& a, const XY& b) const;

    // Developer commands: the player's bridges become the solution (completion follows in the next
    // frame, as after the last move); the hint is shown as the hint button shows it, and described.
    bool DEBUG_Solve();
    std::string DEBUG_Hint();

    void _LaunchLevel();
    void _ShowLevelStatus();
    // The level's line in its pack file is damaged: the player is told and led back.
    void _RefuseDamagedLevel();
    void _CheckInputs(float dt);
    void _DebugNextLevel(LevelConfig* config) { (void)config; }
    bool _IsTutorialLevel() const { return _id_pack == Tutorial::LEVEL_ID && _id_level == Tutorial::LEVEL_ID; }
    // A level of the catalogue that progress can be recorded for.
    static bool _IsRecordableLevel(int pack, int level);

    static GMGame* Get;
    // -1 until a level was played; the tutorial level is (Tutorial::LEVEL_ID, Tutorial::LEVEL_ID).
    static int _id_pack;
    static int _id_level;
    // Whether every level of the pack was solved when its level was launched: coming back, only
    // the solve that finishes the pack moves the menu on to the next pack.
    static bool _packSolvedAtLaunch;
    // When set, used instead of the game's ad manager.
    static InterstitialHook interstitial;

private:
    struct Toggle {
        XY a, b;
        int before = 0;
        int after = 0;
        // A no-bridge mark put (1) or taken away (0) rather than a bridge count.
        bool mark = false;
    };
    // One step of the undo history: a toggle, or every pair a restart cleared.
    using Move = std::vector<Toggle>;

    // The bridge a held finger would leave: drawn from `owner` one `step` at a time.
    struct Preview {
        bool shown = false;
        XY owner, step;
    };

    // _CheckInputs' parts. A drag from an island: the first island in the direction nearest the
    // drag's, or null for a tap.
    Island* _PairFromIsland(Island& from, kvGesture& gesture);
    // A touch on water: the pair already bridged across it, else the pair whose line passes
    // nearest; from and to stay null when there is none.
    void _PairFromWater(const XY& cell, const engine::Vec2& start, Island*& from, Island*& to);
    // A touch at this world point starts on one of the row's buttons (lit or dimmed).
    bool _OnStageButton(const engine::Vec2& world) const;
    static bool _TutorialAllows(const Island& from, const Island& to);
    static Preview _PreviewOf(const Island& from, const Island& to);
    void _ShowPreview(const Preview& preview);
    void _UpdateStageButtons();
    void _Toggle(Island* from, Island* to);
    // Cycles the pair's count from both ends; returns from's new count.
    int _CyclePair(Island* from, Island* to);
    void _AfterBridgeChange(Island* from, Island* to);
    void _SetPairCount(const XY& a, const XY& b, int count);
    void _Undo();
    void _Redo();
    // Retry on a level: the board is cleared as one undoable step; a hint taken still counts.
    void _Restart();
    // Sets several pairs at once and redraws the board once.
    void _ApplyMove(const Move& move, bool forward);
    // The level's board goes to the progress record as it is now; saved at once unless a save ran
    // less than KEEP_SAVE_INTERVAL ago (then from Update), or when `now`.
    void _KeepBoard();
    void _SaveKeptBoard(bool now);
    // The kept board of the level being opened, when it has one; a damaged one is dropped.
    void _RestoreKeptBoard();
    bool _KeepsBoard() const;
    void _Hint();
    void _Next();
    void _PreviousLevel();
    void _ShowCompletionBox();
    // The board frame back at full size, where the renderer places the board.
    void _RestoreBoardFrame();
    void _HideCompletionBox();
    void _CreateTopSection();
    void _PlaySound(SoundType type);
    void _RemoveKeys();
    void _OnKey(engine::EKeyCode key, bool pressed, int modifiers);
    void _CursorAction(const BoardKeyAction& action);
    // "Start this level again?" with yes and no.
    void _AskRestart();
    // The no-bridge marks (IsMarked): a pair marked takes no bridge until the mark is taken away the
    // same way (Shift+arrow, or a drag with the right mouse button); undoable.
    void _ToggleMark(Island* from, Island* to);
    void _SetMark(const XY& a, const XY& b, bool on);
    // A right-button drag from an island: the island the drag points at, else null.
    Island* _MouseDragTarget(const engine::Vec2& from, const engine::Vec2& to, Island*& start);
    void _OnAdClosed(unsigned serial);
    bool _HasIslands();
    bool _WantInterstitial();
    bool _PlayInterstitial(std::function<void()> onClosed);
    static ETutoState _TutorialState();

    EOLAnim _eolAnim;
    Tutorial _tutorial;
    engine::Node* _layer = nullptr;
    engine::Node* _boardFrame = nullptr;  // holds the renderer's root node
    Grid _grid;
    GridRenderer _renderer;
    bool _hintUsed = false;
    bool _interactionsEnabled = true;
    bool _waitForRelease = false;
    // The player asked to leave; the mode goes at the next frame.
    bool _leaving = false;
    std::vector<StageButton*> _stageButtons;
    engine::Node* _topSection = nullptr;
    // The stage buttons' maker, when the game has none of its own.
    std::unique_ptr<kvInterface> _interface;
    std::vector<Move> _undo;
    std::vector<Move> _redo;
    bool _boardUnsaved = false;
    float _sinceBoardSave = 1e9f;
    engine::RefPtr<engine::EventListener> _keys;
    BoardKeys _boardKeys;
    engine::RefPtr<engine::EventListener> _mouse;
    bool _rightDown = false;
    engine::Vec2 _rightStart;
    // Ordered pairs (the smaller key first).
    std::vector<std::pair<XY, XY>> _noBridge;
    // Tells an ad's close callback whether the play mode that asked for it is still the live one.
    unsigned _serial = 0;
    static unsigned _nextSerial;
};
