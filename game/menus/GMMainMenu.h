#pragma once
// SpanGame::GAMEMODE_MAINMENU: everything outside a level. Three pages, one shown at a time as a
// child of the "main" node: the main menu (100), the scrolling pack list (101, PackListPage) and
// the pack view (102, PackViewPage), a horizontally paged grid of level tiles. Pages rise in from
// below and leave upwards. The pages read the gestures for the pack list (vertical scroll with
// inertia, tap to open a pack) and the pack view (paging, tap to start a level) each frame; the
// buttons send UI messages.
#include <string>

#include "engine/base/Types.h"
#include "framework/core/kvGameMode.h"
#include "framework/ui/kvKeyFocus.h"
#include "game/online/GPGUI.h"
#include "game/menus/PackListPage.h"
#include "game/menus/PackViewPage.h"
#include "game/menus/RandomPuzzlePage.h"
#include "game/board/GMGame.h"
#include "game/progress/ProgressView.h"

namespace engine {
class Node;
}  // namespace engine

class GMMainMenu : public kvGameMode, public ProgressView {
public:
    static constexpr int PAGE_MAIN_MENU = 100;
    static constexpr int PAGE_PACK_LIST = 101;
    static constexpr int PAGE_PACK_VIEW = 102;
    static constexpr int PAGE_RANDOM = 109;
    static constexpr int PUZZLE_PROGRESS_TAG = 110;
    // A puzzle still being made after this long shows the progress line.
    static constexpr float PROGRESS_AFTER_SECONDS = 0.2f;
    static constexpr int TILES_TAG = 103;
    static constexpr int MOVING_NODE_TAG = 104;
    static constexpr int MNC_TAG = 105;
    static constexpr int SBN_TAG = 107;
    static constexpr int TEXT_TAG = 108;
    static constexpr int LEVELS_PER_PAGE = 20;
    static constexpr float PAGE_WIDTH = 567.0f;
    static constexpr float TILE_STEP = 126.0f;
    // A gesture that never moved further than this from its start is a tap.
    static constexpr float TAP_DISTANCE = 32.0f;
    static constexpr float SCROLL_MINIMUM = PackListPage::SCROLL_MINIMUM;
    static constexpr float PAGE_SECONDS = 0.25f;
    // Speed (screen units a second) one wheel notch gives the pack list.
    static constexpr float WHEEL_SPEED = 600.0f;

    GMMainMenu();
    ~GMMainMenu() override;

    void Install() override;
    void Uninstall() override;
    void Update(float dt) override;
    bool UICallback(const std::string& message) override;
    // The page shown is rebuilt in place for the new screen.
    void OnResolutionChange() override;
    // A cloud copy merged in: the page shown is rebuilt with the new marks.
    void OnProgressChanged() override;

    void _SetupMainMenu();
    void _SetupPackList(int packToCentre);
    void _SetupPack(int pack, int levelPage);
    static engine::Node* AddBackButton(engine::Node* parent, const char* message, bool withLayout);
    void _PackSelected(int pack);
    void _LevelSelected(int level);
    void _StartTuto();
    void _SetupRandom();
    // Makes the puzzle on the worker thread; it opens in the play mode once made.
    void _MakePuzzle(const PuzzleRequest& request, EPuzzleKind kind, int day);
    bool IsMakingPuzzle() const { return _job.IsRunning() || _job.IsDone(); }
    void _Show(int tag);
    void _Hide(int tag);
    void _AddSocialButtons(const engine::Vec2& position, engine::Node* parent, bool inMessageBox);
    void _ApplySoundState();
    static int _GetXPositionFromPage(int page) { return PackViewPage::XPositionOfPage(page); }
    // The pack "openpacklist" centres: the one opened before, else the first in menu order that
    // is between 10% and 80% solved, else the first under 10%, else none (-1).
    int _PackToCentre() const;
    // The keyboard's targets besides the buttons: the pack list's rows and the pack view's tiles.
    void _AddKeyTargets(std::vector<kvFocusTarget>& targets);
    void _OnPageKey(engine::EKeyCode key);

    int GetCurrentPage() const { return _currentPage; }
    int GetCurrentPack() const { return _packView.GetPack(); }
    int GetLevelPage() const { return _packView.GetLevelPage(); }
    int GetHighlightedLevel() const { return _packView.GetHighlightedLevel(); }
    float GetScrollMinimum() const { return _packList.GetScrollMinimum(); }
    float GetScrollMaximum() const { return _packList.GetScrollMaximum(); }
    float GetScrollSpeed() const { return _packList.GetScrollSpeed(); }
    engine::Node* GetMainNode() const { return _main; }
    // The node that moves on the page shown (the pack list's or the pack view's), or null.
    engine::Node* GetMovingNode() const;
    GPGUI& GetCloudButton() { return _gpgui; }
    kvKeyFocus& GetKeyFocus() { return _keyFocus; }

    static GMMainMenu* Get;

private:
    // Rebuilds the page shown where it stands, without its slide.
    void _Rebuild();
    // The first pack (menu order) after `pack`, or the last pack of the menu.
    static int _NextPackInMenuOrder(int pack);

    // UICallback's parts. The gate: false when the message is dropped (a box's message with no
    // box open, or any other while one is), else `message` is what is left to act on.
    static bool _PassBoxGate(const std::string& original, bool boxOpen, std::string& message);
    bool _OnBack(bool boxOpen);
    // Each: true when it knew the message.
    bool _OnNavigation(const std::string& message);
    bool _OnLinks(const std::string& message);
    bool _OnSettings(const std::string& message);

    engine::Node* _main = nullptr;
    int _currentPage = -1;
    int _pageOfLastFrame = -1;
    PackListPage _packList;
    PackViewPage _packView;
    RandomPuzzlePage _randomPage;
    PuzzleJob _job;
    EPuzzleKind _jobKind = PUZZLE_RANDOM;
    int _jobDay = 0;
    float _jobSeconds = 0;
    // The job's frame: the progress line once it takes more than a moment, the puzzle once made.
    void _UpdatePuzzleJob(float dt);
    engine::Node* _soundOffButton = nullptr;
    engine::Node* _soundOnButton = nullptr;
    GPGUI _gpgui;
    kvKeyFocus _keyFocus;
    float _wheel = 0;
};
