#pragma once
// The main menu's pack view: the pack's title and rule icons over its levels, twenty tiles (five
// rows of four) to a page, the pages side by side and paged horizontally by a swipe; each tile
// shows its number, a tick once solved and a star once solved without a hint. A tap on a tile
// starts its level.
#include <vector>

#include "game/progress/Packs.h"

namespace engine {
class Node;
class Sprite;
}  // namespace engine
class kvLabel;

class PackViewPage {
public:
    // Builds the page (tag GMMainMenu::PAGE_PACK_VIEW, replacing the one there) under `main` for
    // pack `packId` (the first pack when there is none of that id) at `levelPage` (0 below 0);
    // false without packs.
    bool Build(engine::Node* main, int packId, int levelPage);
    // One frame of gestures on the pages; the level tapped, else -1.
    int Update(engine::Node* moving);

    // The tiles' parts for `level` of `pack` in `state`; star and done are null when not earned,
    // number when the font is missing.
    static void CreateLevelSprites(int level, PackCommon& pack, ELevelState state, engine::Sprite*& tile,
                                   engine::Sprite*& star, engine::Sprite*& done, kvLabel*& number);
    // The pages' moving node inside the page, or null.
    static engine::Node* FindMovingNode(engine::Node* page);
    static int XPositionOfPage(int page);

    int GetPack() const { return _pack; }
    int GetLevelPage() const { return _levelPage; }
    int GetHighlightedLevel() const { return _highlightedLevel; }
    // Turns to `page` (kept within the pack's pages), as a swipe does.
    void TurnTo(engine::Node* moving, int page);
    // The tiles of the page shown, one node a level (tagged with it); empty without pages.
    std::vector<engine::Node*> TilesShown(engine::Node* moving) const;
    int NbLevelPages() const { return _NbLevelPages(); }

private:
    static void _AddTitle(Pack& pack, engine::Node* page);
    static void _AddIcons(Pack& pack, engine::Node* page);
    // The node the level pages slide in, scaled to the room above the banner.
    engine::Node* _AddPagesHolder(engine::Node* page) const;
    // Scales and places the pages of tiles (their size labels included) in the room between the
    // ad banner and the title, as measured.
    static void _FitPages(engine::Node* page);
    static void _AddLevelPage(Pack& pack, int index, engine::Node* moving);
    void _AnimateToNewPage(engine::Node* moving, float speed);
    int _NbLevelPages() const;
    // The numbers under a finger light up.
    void _HighlightNumbers(engine::Node* levels) const;

    int _pack = -1;
    int _levelPage = 0;
    int _highlightedLevel = -1;
};
