/*
 * Builds the level pages of one pack as a node tree and then drives them from gestures. Build adds
 * title, icons, the fixed holder (MNC_TAG) and, inside it, the moving node with one child per
 * level page, then scales the holder to fit what was added. Afterwards Update, TurnTo and
 * TilesShown work on that moving node, which FindMovingNode looks up by tag, so the tags are the
 * link between building and running. _levelPage is the state they share: the moving node rests at
 * minus that page's x, which brings the page to x 0 of the holder.
 */
#include "game/menus/PackViewPage.h"

#include <algorithm>
#include <vector>
#include <cmath>
#include <cstdio>

#include "engine/actions/ActionEase.h"
#include "engine/actions/ActionInterval.h"
#include "engine/base/Log.h"
#include "engine/scene/Sprite.h"
#include "framework/core/kvInput.h"
#include "framework/ui/kvLabel.h"
#include "framework/ui/kvStage2d.h"
#include "framework/ui/kvUILayout.h"
#include "game/GlobalsCommon.h"
#include "game/menus/GMMainMenu.h"
#include "game/menus/MenuPage.h"
#include "game/online/Ads.h"

using namespace MenuPage;

namespace {

// The product of the two must equal GMMainMenu::LEVELS_PER_PAGE: _AddLevelPage starts each page at
// a multiple of that constant, so a smaller grid would skip levels and a larger one would repeat
// them.
constexpr int ROWS = 5;
constexpr int COLUMNS = 4;

}  // namespace

// Unscaled units of the moving node, not screen units; callers negate it to bring a page into
// view.
int PackViewPage::XPositionOfPage(int page) { return int(float(page) * GMMainMenu::PAGE_WIDTH); }

void PackViewPage::CreateLevelSprites(int level, PackCommon& pack, ELevelState state, engine::Sprite*& tile,
                                      engine::Sprite*& star, engine::Sprite*& done, kvLabel*& number) {
    tile = FrameSprite("img/level_button.png");
    tile->SetColor(pack.GetLevelColor(level));
    // Both comparisons rely on the order of ELevelState: not solved, then solved, then the states
    // above it. A state above LEVEL_SOLVED therefore gets the tick as well as the star.
    done = state > LEVEL_NOT_SOLVED ? FrameSprite("img/level_done.png") : nullptr;
    star = state > LEVEL_SOLVED ? FrameSprite("img/level_star.png") : nullptr;
    char text[16];
    // Levels count from 0 in the code and from 1 on screen, with at least two digits: level 0
    // shows "01" and level 99 shows "100".
    std::snprintf(text, sizeof text, "%02d", level + 1);
    number = kvLabel::createWithBMFont("numbers.fnt", text);
    if (number != nullptr) {
        // Anchored at its bottom right corner, so a longer number grows to the left and keeps its
        // right edge at x 46 of the tile.
        number->SetAnchorPoint(engine::Vec2(1, 0));
        number->SetPosition(46, -56);
        number->SetScale(0.58f);
    }
}

bool PackViewPage::Build(engine::Node* main, int packId, int levelPage) {
    Pack* pack = Packs::GetPack(packId);
    if (pack == nullptr) {
        if (Packs::_packs.empty()) return false;
        pack = Packs::_packs.front().get();
    }
    // Must be set before _AddPagesHolder, which places the moving node by it.
    _levelPage = std::max(levelPage, 0);
    main->RemoveChildByTag(GMMainMenu::PAGE_PACK_VIEW, true);
    // The id found, not the one asked for: after the fallback to the first pack the two differ,
    // and _NbLevelPages looks the pack up by this one.
    _pack = pack->id;
    _highlightedLevel = -1;
    engine::Node* page = PlainNode("packview", GMMainMenu::PAGE_PACK_VIEW);
    main->AddChild(page);
    _AddTitle(*pack, page);
    _AddIcons(*pack, page);
    engine::Node* moving = _AddPagesHolder(page);
    // A pack has whole pages of levels; one short of a page shows none.
    const int pages = pack->nbLevels > 19 ? pack->nbLevels / GMMainMenu::LEVELS_PER_PAGE : 0;
    for (int i = 0; i < pages; ++i) _AddLevelPage(*pack, i, moving);
    // Comes after the title and the level pages because it measures both.
    _FitPages(page);
    GMMainMenu::AddBackButton(page, "openpacklist", true);
    return true;
}

// Each early return leaves the holder as _AddPagesHolder placed it, so a page without levels or
// with nothing measurable still has a valid scale and position.
void PackViewPage::_FitPages(engine::Node* page) {
    engine::Node* mnc = page->GetChildByTag(GMMainMenu::MNC_TAG);
    engine::Node* moving = mnc != nullptr ? mnc->GetChildByTag(GMMainMenu::MOVING_NODE_TAG) : nullptr;
    engine::Node* first = moving != nullptr ? moving->GetChildByTag(0) : nullptr;
    engine::Node* title = page->GetChildByName("pack_title");
    if (first == nullptr || title == nullptr) return;
    // The first page stands for all of them. It is measured in its own space, so its offset in the
    // moving node doesn't count, and since the page shown always rests at x 0 of the holder,
    // centring this box centres whichever page is open.
    const engine::Rect content = BoxIn(first, first);
    const engine::Rect heading = BoxIn(title, page);
    if (content.size.height <= 0 || heading.size.height <= 0) return;
    const engine::Size visible = Visible();
    const float W = visible.width, H = visible.height;
    const float b = Ads::Get != nullptr ? Ads::Get->GetBannerTopAsRatio() : 0.0f;
    const float margin = 0.02f * H;
    // With H 1000 and a banner up to 0.1 the margin is 20 and the bottom 120; a title reaching
    // down to 800 gives a top of 780. Content 600 high may then be scaled by at most 660 / 600 =
    // 1.1.
    const float bottom = b * H + margin, top = heading.GetMinY() - margin;
    if (top <= bottom) return;
    // The look of old where it fits: 80 % of the width for a page, no more.
    const float s = std::min(W * 0.8f / GMMainMenu::PAGE_WIDTH, (top - bottom) / content.size.height);
    mnc->SetScale(s);
    // The holder's origin isn't the middle of its content, so the scaled centre of the content is
    // subtracted from the centre of the room.
    mnc->SetPosition(W / 2 - s * (content.GetMinX() + content.size.width / 2),
                     (top + bottom) / 2 - s * (content.GetMinY() + content.size.height / 2));
}

void PackViewPage::_AddTitle(Pack& pack, engine::Node* page) {
    auto* title = kvUILayoutableNode::create("pack_title");
    title->SetCascadeOpacityEnabled(true);
    kvLabel* full = Label(PackTitle(pack), 1, engine::Vec2(0.5f, 0.5f), engine::Vec2::ZERO);
    if (full != nullptr) title->AddChild(full);
    if (kvLabel* variant = Label(pack.config.GetName(), 0.7f, engine::Vec2(0.5f, 0.5f), engine::Vec2::ZERO)) {
        // Moves the variant's name down by the height of the full title, so it sits underneath;
        // without a title label it takes the title's place.
        variant->SetPositionY(-(full != nullptr ? full->GetContentSize().height : 0.0f));
        title->AddChild(variant);
    }
    page->AddChild(title);
    AddOnscreenLayout(title, engine::Vec2(0.5f, 0.87f), engine::Vec2(0.5f, 1), engine::Size(0.8f, -1),
                      engine::Size(-1, 0.1f));
}

void PackViewPage::_AddIcons(Pack& pack, engine::Node* page) {
    auto* icons = kvUILayoutableNode::create("pack_title");
    icons->SetCascadeOpacityEnabled(true);
    // Any bridge limit other than 3 shows the two-bridge icon, and any direction count other than
    // 8 shows the one without diagonals.
    icons->AddChild(FrameSprite(pack.config.maxBridges == 3 ? "img/3_bridges.png" : "img/2_bridges.png"));
    engine::Sprite* diago = FrameSprite(pack.config.nbDirections == 8 ? "img/diago.png" : "img/no_diago.png");
    diago->SetPositionX(-76);
    icons->AddChild(diago);
    page->AddChild(icons);
    AddOnscreenLayout(icons, engine::Vec2(1, 1), engine::Vec2(1, 1), engine::Size(-1, 0.13f), engine::Size(-1, -1));
}

engine::Node* PackViewPage::_AddPagesHolder(engine::Node* page) const {
    const engine::Size visible = Visible();
    const float W = visible.width, H = visible.height;
    engine::Node* mnc = PlainNode("mnc", GMMainMenu::MNC_TAG);
    page->AddChild(mnc);
    engine::Node* moving = PlainNode("moving_node", GMMainMenu::MOVING_NODE_TAG);
    // Starts on the requested page at once, without an animation.
    moving->SetPositionX(-float(XPositionOfPage(_levelPage)));
    mnc->AddChild(moving);
    const float b = Ads::Get != nullptr ? Ads::Get->GetBannerTopAsRatio() : 0.0f;
    const float s = std::min(W * 0.8f / GMMainMenu::PAGE_WIDTH, (0.77f - b) * H / 630.0f);
    mnc->SetScale(s);
    // Puts the holder's point (189, -315) in the middle of the width and halfway between the
    // banner and 0.77 of the height. With H 1000 and a banner up to 0.1 that is y 435. _FitPages
    // replaces this scale and position once it can measure the real content.
    mnc->SetPosition(W / 2 - 189 * s, 315 * s + (b + 0.77f) * H / 2);
    return moving;
}

void PackViewPage::_AddLevelPage(Pack& pack, int i, engine::Node* moving) {
    const uint8_t* save = pack.GetSave();
    // The page's index is its tag, by which Update and TilesShown find the page for _levelPage.
    engine::Node* levels = PlainNode("page", i);
    levels->SetPositionX(float(XPositionOfPage(i)));
    moving->AddChild(levels);
    // The label gives the size of the page's first level only, and stands for the whole page.
    const XY size = pack.GetConfig(GMMainMenu::LEVELS_PER_PAGE * i).size;
    char sizeText[32];
    std::snprintf(sizeText, sizeof sizeText, "%dx%d", size.x, size.y);
    if (kvLabel* label = Label(sizeText, 0.435f, engine::Vec2(0.5f, 0.5f), engine::Vec2(189, 126))) {
        label->SetName("size");
        levels->AddChild(label);
    }
    engine::Node* tiles = PlainNode("tiles", GMMainMenu::TILES_TAG);
    levels->AddChild(tiles);
    // The numbers have a node of their own above the tiles, so that no tile or mark covers them
    // and _HighlightNumbers can walk them alone.
    engine::Node* numbers = PlainNode("num", GMMainMenu::TEXT_TAG);
    levels->AddChild(numbers, 1);
    for (int j = 0; j < ROWS; ++j) {
        for (int k = 0; k < COLUMNS; ++k) {
            // Row by row from the top left: page 1, row 2, column 3 is 20 + 8 + 3 = level 31,
            // shown as "32". The same index reads the save, which holds one byte a level; a pack
            // without a save shows every level as unsolved.
            const int level = GMMainMenu::LEVELS_PER_PAGE * i + COLUMNS * j + k;
            const ELevelState state = save != nullptr ? ELevelState(save[level]) : LEVEL_NOT_SOLVED;
            engine::Sprite *tile = nullptr, *star = nullptr, *done = nullptr;
            kvLabel* number = nullptr;
            CreateLevelSprites(level, pack, state, tile, star, done, number);
            const engine::Vec2 at(GMMainMenu::TILE_STEP * float(k), -GMMainMenu::TILE_STEP * float(j));
            tile->SetPosition(at);
            // The tag is the level itself: Update returns it as the level tapped. The number below
            // carries the same tag, so that it lights up together with its tile.
            tiles->AddChild(tile, 0, level);
            if (done != nullptr) {
                done->SetPosition(at);
                done->SetName("done");
                tiles->AddChild(done, 1);
            }
            if (star != nullptr) {
                star->SetPosition(at);
                star->SetName("star");
                tiles->AddChild(star, 2);
            }
            if (number != nullptr) {
                // Added to the offset CreateLevelSprites gave the number within its tile; setting
                // `at` alone would lose that offset.
                number->SetPosition(number->GetPosition() + at);
                numbers->AddChild(number, 0, level);
            }
        }
    }
}

engine::Node* PackViewPage::FindMovingNode(engine::Node* page) {
    engine::Node* mnc = page != nullptr ? page->GetChildByTag(GMMainMenu::MNC_TAG) : nullptr;
    return mnc != nullptr ? mnc->GetChildByTag(GMMainMenu::MOVING_NODE_TAG) : nullptr;
}

int PackViewPage::_NbLevelPages() const {
    // Looked up by id on each call, so no pointer to the pack is kept. The division drops a part
    // page, as Build does: 39 levels make one page.
    Pack* pack = Packs::GetPack(_pack);
    return pack != nullptr ? pack->nbLevels / GMMainMenu::LEVELS_PER_PAGE : 0;
}

void PackViewPage::TurnTo(engine::Node* moving, int page) {
    if (moving == nullptr) return;
    // The outer max has the last word: without pages the upper bound is -1 and the result is still
    // 0. With three pages, page 7 becomes 2.
    _levelPage = std::max(0, std::min(page, _NbLevelPages() - 1));
    _AnimateToNewPage(moving, 2000.0f);
}

std::vector<engine::Node*> PackViewPage::TilesShown(engine::Node* moving) const {
    std::vector<engine::Node*> out;
    engine::Node* levels = moving != nullptr ? moving->GetChildByTag(_levelPage) : nullptr;
    engine::Node* tiles = levels != nullptr ? levels->GetChildByTag(GMMainMenu::TILES_TAG) : nullptr;
    if (tiles == nullptr) return out;
    // The tile is the first node of its level; its marks come after it with the same tag.
    int last = -1;
    for (engine::Node* child : tiles->GetChildren()) {
        if (child->GetTag() >= 0 && child->GetTag() != last) out.push_back(child);
        last = child->GetTag();
    }
    return out;
}

void PackViewPage::_AnimateToNewPage(engine::Node* moving, float speed) {
    const float target = -float(XPositionOfPage(_levelPage));
    // Distance over speed, held between 0.2 and 2 seconds: 500 units at 2000 take 0.25 s, while
    // 100 units would take 0.05 s and get 0.2 s. The speed must be above zero.
    const float duration = std::min(std::max(std::fabs(target - moving->GetPositionX()) / speed, 0.2f), 2.0f);
    // A glide still running would go on setting the position against the new one.
    moving->StopAllActions();
    moving->RunAction(engine::EaseExponentialOut::Create(
        engine::MoveTo::Create(duration, engine::Vec2(target, moving->GetPositionY()))));
}

int PackViewPage::Update(engine::Node* moving) {
    if (moving == nullptr) {
        KV_LOG(TAG, "could not find moving node");
        return -1;
    }
    engine::Node* levels = moving->GetChildByTag(_levelPage);
    kvInput* input = kvInput::Get;
    const int n = input != nullptr ? input->GetGestureCount() : 0;
    const float W = Visible().width;
    // The holder's scale turns screen distances into the moving node's units; 1 stands in when
    // there is no usable scale, so the divisions below hold.
    const float scale = moving->GetParent() != nullptr && moving->GetParent()->GetScaleX() > 0
                            ? moving->GetParent()->GetScaleX()
                            : 1.0f;
    // Cleared every frame, so a number goes dark again as soon as the finger leaves its tile or
    // turns into a swipe.
    _highlightedLevel = -1;
    for (int i = 0; i < n; ++i) {
        kvGesture* gesture = input->GetGesture(i);
        if (gesture == nullptr) continue;
        const engine::Vec2 d = gesture->GetDistance();
        // Judged by the furthest the finger ever got, not by where it is now: a swipe that comes
        // back to its start is no tap.
        if (gesture->_maxDisplacement.Length() < GMMainMenu::TAP_DISTANCE) {
            engine::Node* tiles = levels != nullptr ? levels->GetChildByTag(GMMainMenu::TILES_TAG) : nullptr;
            engine::Node* tile =
                tiles != nullptr ? kvStage2d::FindChildrenContainingPoint(tiles, gesture->GetLastPosition(), true)
                                 : nullptr;
            // Empty space between or around the tiles starts nothing.
            if (tile == nullptr || tile->GetTag() < 0) continue;
            _highlightedLevel = tile->GetTag();
            if (gesture->_ended) return _highlightedLevel;
        } else if (gesture->_ended) {
            const engine::Vec2 v = gesture->GetVelocity();
            const float speed = std::min(std::max(std::fabs(v.x), 100.0f), 10000.0f) / scale;
            // A page turns only after a drag of more than a tenth of the width: at W 800, 81 to
            // the right goes back one page, while 60 leaves _levelPage alone and the animation
            // below slides the same page back into place.
            if (d.x > 0.1f * W && _levelPage > 0) {
                --_levelPage;
            } else if (d.x < -0.1f * W && _levelPage < _NbLevelPages() - 1) {
                ++_levelPage;
            }
            _AnimateToNewPage(moving, speed);
        } else if (gesture->_maxDisplacement.Length() > 0) {
            // The pages follow the finger, whatever scale they are drawn at.
            moving->StopAllActions();
            // At scale 0.5 a finger 40 to the right moves the node by 80 of its own units, which
            // is 40 on screen.
            moving->SetPositionX(d.x / scale - float(XPositionOfPage(_levelPage)));
        }
    }
    if (levels != nullptr) _HighlightNumbers(levels);
    return -1;
}

void PackViewPage::_HighlightNumbers(engine::Node* levels) const {
    engine::Node* numbers = levels->GetChildByTag(GMMainMenu::TEXT_TAG);
    if (numbers == nullptr) return;
    for (engine::Node* number : numbers->GetChildren()) {
        if (auto* label = dynamic_cast<kvLabel*>(number)) {
            // Sets every number each frame, so the one lit before needs no separate reset. With
            // _highlightedLevel at -1 no level's number matches and all turn white.
            label->setColor(number->GetTag() == _highlightedLevel ? GlobalsCommon::GetNiceColor(NICE_LIGHT_GREY)
                                                                   : engine::Color3B::WHITE);
        }
    }
}
