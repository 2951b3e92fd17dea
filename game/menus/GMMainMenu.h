#pragma once
// Game mode 1: everything outside a level. Three pages, one shown at a time as a child of the
// "main" node: the main menu (100), the scrolling pack list (101) and the pack view (102), a
// horizontally paged grid of level tiles. Pages rise in from below and leave upwards. The mode
// reads the gestures itself for the pack list (vertical scroll with inertia, tap to open a pack)
// and the pack view (paging, tap to start a level); the buttons send UI messages.
#include <string>

#include "engine/base/Types.h"
#include "framework/core/kvGameMode.h"
#include "game/online/GPGUI.h"
#include "game/progress/Packs.h"
#include "game/progress/ProgressView.h"

namespace engine {
class Node;
class Sprite;
}  // namespace engine
class kvLabel;
class Pack;
class PackCommon;

class GMMainMenu : public kvGameMode, public ProgressView {
public:
    static constexpr int PAGE_MAIN_MENU = 100;
    static constexpr int PAGE_PACK_LIST = 101;
    static constexpr int PAGE_PACK_VIEW = 102;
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
    static constexpr float SCROLL_MINIMUM = -100.0f;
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
    void _ShowPackItem(Pack& pack, const engine::Vec2& position, engine::Node* buttons, engine::Node* labels);
    static void CreateLevelSprites(int level, PackCommon& pack, ELevelState state, engine::Sprite*& tile,
                                   engine::Sprite*& star, engine::Sprite*& done, kvLabel*& number);
    static engine::Node* AddBackButton(engine::Node* parent, const char* message, bool withLayout);
    void _PackSelected(int pack);
    void _LevelSelected(int level);
    void _AnimateToNewPage(float speed);
    void _StartTuto();
    void _Show(int tag);
    void _Hide(int tag);
    void _AddSocialButtons(const engine::Vec2& position, engine::Node* parent, bool inMessageBox);
    void _ApplySoundState();
    static float _GetPackTextSize();
    static int _GetXPositionFromPage(int page) { return int(float(page) * PAGE_WIDTH); }
    // The pack "openpacklist" centres: the one opened before, else the first in menu order that
    // is between 10% and 80% solved, else the first under 10%, else none (-1).
    int _PackToCentre() const;

    int GetCurrentPage() const { return _currentPage; }
    int GetCurrentPack() const { return _currentPack; }
    int GetLevelPage() const { return _levelPage; }
    int GetHighlightedLevel() const { return _highlightedLevel; }
    float GetScrollMinimum() const { return _scrollMin; }
    float GetScrollMaximum() const { return _scrollMax; }
    float GetScrollSpeed() const { return _scrollSpeed; }
    engine::Node* GetMainNode() const { return _main; }
    // The node that moves on the page shown (the pack list's or the pack view's), or null.
    engine::Node* GetMovingNode() const;
    GPGUI& GetCloudButton() { return _gpgui; }

    static GMMainMenu* Get;

private:
    // Rebuilds the page shown where it stands, without its slide.
    void _Rebuild();
    void _UpdatePackView();
    void _UpdatePackList(float dt);
    int _NbLevelPages() const;
    // The first pack (menu order) after `pack`, or the last pack of the menu.
    static int _NextPackInMenuOrder(int pack);

    int _currentPack = -1;
    engine::Node* _main = nullptr;
    int _currentPage = -1;
    int _pageOfLastFrame = -1;
    int _levelPage = 0;
    float _scrollStart = 0;
    float _scrollMin = SCROLL_MINIMUM;
    float _scrollMax = 0;
    float _scrollSpeed = 0;
    engine::Node* _soundOffButton = nullptr;
    engine::Node* _soundOnButton = nullptr;
    GPGUI _gpgui;
    int _highlightedLevel = -1;
    int _highlightedPack = -1;
    float _wheel = 0;
};
