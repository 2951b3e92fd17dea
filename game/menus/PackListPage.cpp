/*
 * Builds and drives the scrolling list: two puzzle rows, then four groups of pack rows. Build
 * stacks the rows downwards in one moving node, sprites under one child and labels under another,
 * and _SetScrollBounds derives how far that node may travel. Update then turns gestures and the
 * wheel into the node's y and returns the tag of a tapped row. That tag, shared by the nodes of a
 * row, is what ties hit testing, highlighting and RowsShown together. The bounds, speed and drag
 * start are members that Build sets, so it has to run before Update.
 */
#include "game/menus/PackListPage.h"

#include <algorithm>
#include <ctime>

#include "engine/base/Log.h"
#include "engine/platform/Director.h"
#include "engine/scene/Sprite.h"
#include "framework/core/kvGraphics.h"
#include "framework/core/kvInput.h"
#include "framework/ui/kvLabel.h"
#include "framework/ui/kvStage2d.h"
#include "framework/ui/kvUILayout.h"
#include "game/GameTexts.h"
#include "game/GlobalsCommon.h"
#include "game/TextIds.h"
#include "game/menus/GMMainMenu.h"
#include "game/menus/MenuPage.h"
#include "game/menus/MenuWidgets.h"
#include "game/online/Ads.h"
#include "game/model/RandomPuzzle.h"
#include "game/progress/Packs.h"
#include "game/progress/SaveLegacy.h"

using namespace MenuPage;

void PackListPage::Build(engine::Node* main, int packToCentre) {
    const engine::Size visible = Visible();
    const float W = visible.width, H = visible.height;
    // A fling left over from an earlier list would carry the new one away.
    _scrollSpeed = 0;
    main->RemoveChildByTag(GMMainMenu::PAGE_PACK_LIST, true);
    engine::Node* page = PlainNode("hey_packlist", GMMainMenu::PAGE_PACK_LIST);
    main->AddChild(page);
    // The back button floats over the top of the list: the list scrolls in the window below its band.
    GMMainMenu::AddBackButton(page, "openmainmenu", true);
    // Needs the back button already in the page: _WindowArea looks it up by name to find the
    // window's top.
    const engine::Rect area = _WindowArea(page);
    // The height between the top of the safe area and the top of the window: with the safe top at
    // 1200 and the button's lower edge at 1100 it is 100.
    const float band = kvGraphics::Get != nullptr && kvGraphics::Get->_safeSize.height > 0
                           ? kvGraphics::Get->_safeOrigin.y + kvGraphics::Get->_safeSize.height - area.GetMaxY()
                           : 0.0f;
    // The callback holds a bare pointer to the page, the window's own parent, so the window must
    // not outlive the page.
    ScrollWindow* window = ScrollWindow::Create([page] { return _WindowArea(page); });
    page->AddChild(window);
    auto* list = kvUILayoutableNode::create("packlist");
    list->SetCascadeOpacityEnabled(true);
    window->AddChild(list);
    engine::Node* moving = PlainNode("moving_node", GMMainMenu::MOVING_NODE_TAG);
    list->AddChild(moving);
    engine::Node* sbn = PlainNode("sbn", GMMainMenu::SBN_TAG);
    engine::Node* text = PlainNode("text", GMMainMenu::TEXT_TAG);
    moving->AddChild(sbn);
    // Order 1 draws the labels over the buttons, which are in the sibling node.
    moving->AddChild(text, 1);

    // One group per rule variant, in menu order.
    struct Group {
        // `first` is a place in the menu order, not a pack id; each group starts where the one
        // before it ends (5 + 5 = 10, 10 + 4 = 14).
        int first, count;
    } const groups[] = {{0, 5}, {5, 5}, {10, 4}, {14, 4}};
    // The cast drops fractions, so the list starts on a whole unit: a height of 1136.5 gives 1076
    // - 30 = 1046.
    const float top = float(int(H - 60)) - 30;
    float y = top;
    // Stays at the top when no pack row is added; the length is then 0.
    float bottom = y;
    float centreY = 0;
    bool centre = false;
    {
        // The list's layout hangs it by the top of what it holds: this keeps that top where the
        // first group's header has it, above the puzzle rows.
        engine::Node* topMark = PlainNode("list_top");
        topMark->SetContentSize(engine::Size(1, 1));
        topMark->SetPosition(W / 2, top - 1);
        moving->AddChild(topMark);
        const SaveLegacy* progress = SaveLegacy::Get;
        const int solved = progress != nullptr ? progress->randomSolved : 0;
        const int streak = progress != nullptr ? progress->DailyStreakOn(TodayNumber()) : 0;
        _AddPuzzleRow(RANDOM_ROW, MenuWidgets::Text(TextIds::RANDOM_PUZZLE),
                      GameTexts::FormatInts(MenuWidgets::Text(TextIds::RANDOM_SOLVED), {solved}),
                      GlobalsCommon::GetNiceColor(NICE_LIGHT_GREY), engine::Vec2(W / 2, y - 50), sbn, text);
        _AddPuzzleRow(DAILY_ROW, MenuWidgets::Text(TextIds::DAILY_PUZZLE),
                      GameTexts::FormatInts(MenuWidgets::Text(TextIds::DAILY_STREAK), {streak}),
                      GlobalsCommon::GetNiceColor(NICE_YELLOW), engine::Vec2(W / 2, y - 150), sbn, text);
        // With the top at 1046 the puzzle rows are centred at 996 and 896, and the first header
        // starts at 826.
        y -= 220;
    }
    for (size_t g = 0; g < 4; ++g) {
        Pack* first = Packs::GetPackByMenuOrder(groups[g].first);
        // A group without its first pack is left out whole and takes up no height.
        if (first == nullptr) continue;
        _AddGroupHeader(*first, y, g < 2, sbn, text);
        // A header at 826 puts the first row's centre at 586 + 40 = 626, and the next ones 100
        // apart.
        y -= 240;
        for (int i = 0; i < groups[g].count; ++i) {
            Pack* pack = Packs::GetPackByMenuOrder(groups[g].first + i);
            // Skipped before y moves, so a missing pack leaves no gap.
            if (pack == nullptr) continue;
            _AddPackRow(*pack, engine::Vec2(W / 2, y + 40), sbn, text);
            if (pack->id == packToCentre) {
                centre = true;
                centreY = y + 40;
            }
            bottom = y + 40 - 44;  // half a row button below its centre
            y -= 100;
        }
    }
    _SetScrollBounds(list, moving, top, bottom, centre, centreY, band);
    _highlightedPack = -1;
}

// `y` is the header's top edge. The first pack speaks for its group: name, colour and rules are
// read from it. The nodes get no row tag, which keeps a tap on a header from opening anything.
void PackListPage::_AddGroupHeader(Pack& first, float y, bool tall, engine::Node* buttons, engine::Node* labels) {
    const float W = Visible().width;
    engine::Sprite* header = FrameSprite("img/pack_bg.png");
    header->SetPosition(W / 2, y);
    header->SetAnchorPoint(engine::Vec2(0.5f, 1));
    // The anchor is at the top, so the extra height of a tall header grows downwards.
    header->SetScaleY(tall ? 1.15f : 1.0f);
    header->SetColor(TowardsWhite(PackColor(first), 0.75f));
    buttons->AddChild(header);
    if (kvLabel* name = Label(first.config.GetName(), PackTextSize(), engine::Vec2(0.5f, 0.5f),
                              engine::Vec2(W / 2, y - 36))) {
        labels->AddChild(name);
    }
    // These are two-way choices: a limit other than 3 shows the two-bridge icon, and a direction
    // count other than 8 shows the one without diagonals.
    const bool three = first.config.maxBridges == 3, eight = first.config.nbDirections == 8;
    const float iconY = y - 106;
    engine::Sprite* bridges = FrameSprite(three ? "img/3_bridges.png" : "img/2_bridges.png");
    bridges->SetPosition(W / 2 - 280, iconY);
    buttons->AddChild(bridges);
    if (kvLabel* label = Label(MenuWidgets::Text(three ? TextIds::BRIDGES_3 : TextIds::BRIDGES_2), 0.29f,
                               engine::Vec2(0, 0.5f), engine::Vec2(W / 2 - 280 + 50, iconY))) {
        labels->AddChild(label);
    }
    engine::Sprite* diago = FrameSprite(eight ? "img/diago.png" : "img/no_diago.png");
    diago->SetPosition(W / 2 + 20, iconY);
    buttons->AddChild(diago);
    if (kvLabel* label = Label(MenuWidgets::Text(eight ? TextIds::DIAGONALS : TextIds::NO_DIAGONALS), 0.29f,
                               engine::Vec2(0, 0.5f), engine::Vec2(W / 2 + 20 + 50, iconY))) {
        labels->AddChild(label);
    }
}

// Uses the local calendar, so the number changes at the player's midnight. The tm fields count
// years from 1900 and months from 0, hence the two corrections.
int PackListPage::TodayNumber() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return RandomPuzzle::DayNumber(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
}

// The part common to puzzle and pack rows. All its nodes carry the tag, so a tap on the play
// sprites counts as a tap on the row.
void PackListPage::_AddRow(int tag, const std::string& title, const engine::Color3B& color, const engine::Vec2& p,
                           engine::Node* buttons, engine::Node* labels) {
    auto add = [&](engine::Node* parent, engine::Node* node) { _AddTagged(tag, parent, node); };
    engine::Sprite* button = FrameSprite("img/menu_button.png");
    button->SetColor(color);
    button->SetPosition(p);
    // Has to come before the row's other sprites: RowsShown takes the first child of a tag as the
    // button.
    add(buttons, button);
    add(labels, Label(title, PackTextSize(), engine::Vec2(0, 0.5f),
                      engine::Vec2(p.x - 0.34f * button->GetContentSize().width, p.y)));
    // The play sprites sit 270 right of the centre: at a width of 640 m is 50 and they stand at
    // 590.
    const float m = Visible().width / 2 - 270;
    engine::Sprite* playBg = FrameSprite("img/btn_bg.png");
    playBg->SetColor(color);
    playBg->SetPosition(Visible().width - m, p.y);
    add(buttons, playBg);
    engine::Sprite* play = FrameSprite("img/play.png");
    play->SetPosition(Visible().width - m, p.y);
    add(buttons, play);
}

// Accepts null because Label may return it; the row then goes without that text.
void PackListPage::_AddTagged(int tag, engine::Node* parent, engine::Node* node) {
    if (node == nullptr) return;
    node->SetTag(tag);
    parent->AddChild(node);
}

void PackListPage::_AddPuzzleRow(int tag, const std::string& title, const std::string& figures,
                                 const engine::Color3B& color, const engine::Vec2& p, engine::Node* buttons,
                                 engine::Node* labels) {
    _AddRow(tag, title, color, p, buttons, labels);
    _AddTagged(tag, labels, Label(figures, 0.29f, engine::Vec2(1, 0.5f), engine::Vec2(p.x + 218, p.y),
                                  engine::ETextHAlignment::RIGHT));
}

void PackListPage::_AddPackRow(Pack& pack, const engine::Vec2& p, engine::Node* buttons, engine::Node* labels) {
    const engine::Color3B c = PackColor(pack);
    // Every node of the row carries the pack's id: a tap finds the row by it.
    auto add = [&](engine::Node* parent, engine::Node* node) { _AddTagged(pack.id, parent, node); };
    _AddRow(pack.id, PackTitle(pack), c, p, buttons, labels);

    // front() and back() are undefined on an empty list. The range runs from the first stored size
    // to the last without comparing them, so their order matters.
    if (!pack.sizes.empty()) {
        const XY from = pack.sizes.front(), to = pack.sizes.back();
        const std::string range = GameTexts::FormatInts(MenuWidgets::Text(TextIds::SIZE_RANGE), {from.x, from.y, to.x, to.y});
        add(labels, Label(range, 0.29f, engine::Vec2(1, 0.5f), engine::Vec2(p.x + 218, p.y), engine::ETextHAlignment::RIGHT));
    }

    // Here m is itself the x, 270 left of the centre, mirroring the play sprites.
    const float m = Visible().width / 2 - 270;
    engine::Sprite* completion = FrameSprite("img/completion.png");
    completion->SetColor(c);
    completion->SetPosition(m, p.y);
    add(buttons, completion);
    bool perfect = false;
    const int solved = pack.GetNbCompletedLevels(perfect);
    add(labels, Label(std::to_string(solved), 0.348f, engine::Vec2(0.5f, 0.5f), engine::Vec2(m + 4, p.y + 16)));
    add(labels, Label(std::to_string(pack.nbLevels), 0.348f, engine::Vec2(0.5f, 0.5f), engine::Vec2(m + 4, p.y - 16)));
    // Both conditions are needed: 29 levels solved out of 30 give no star, whatever the flag says.
    if (perfect && solved == pack.nbLevels) {
        engine::Sprite* star = FrameSprite("img/level_star.png");
        star->SetScale(0.75f);
        star->SetPosition(m - 8, p.y + 12);
        star->SetName("pack_star");
        add(buttons, star);
    }
}

// Worked out afresh at each call, from the safe area and the back button as they stand. Without a
// page or a button the window reaches up to the safe top; without a usable safe area the visible
// size stands in.
engine::Rect PackListPage::_WindowArea(engine::Node* page) {
    const engine::Size visible = Visible();
    const engine::Rect safe = kvGraphics::Get != nullptr && kvGraphics::Get->_safeSize.width > 0
                                  ? engine::Rect(kvGraphics::Get->_safeOrigin, kvGraphics::Get->_safeSize)
                                  : engine::Rect(0, 0, visible.width, visible.height);
    engine::Node* back = page != nullptr ? page->GetChildByName("backbutton") : nullptr;
    const engine::Rect box = back != nullptr ? BoxIn(back, page) : engine::Rect();
    const float top = box.size.height > 0 ? std::min(safe.GetMaxY(), box.GetMinY()) : safe.GetMaxY();
    // Takes the full width rather than the safe one, so the side insets cut nothing off the rows.
    return engine::Rect(0, safe.GetMinY(), engine::Director::Get().GetWinSize().width, top - safe.GetMinY());
}

// `top`, `bottom` and `centreY` are in the list's units, while the band and screen height are in
// screen units and are divided by the scale before the two are mixed.
void PackListPage::_SetScrollBounds(kvUILayoutableNode* list, engine::Node* moving, float top, float bottom, bool centre,
                                    float centreY, float band) {
    const float H = Visible().height;
    const float safeHeight = kvGraphics::Get != nullptr && kvGraphics::Get->_safeSize.height > 0
                                 ? kvGraphics::Get->_safeSize.height
                                 : H;
    // The list hangs below the back button's band.
    AddOnscreenLayout(list, engine::Vec2(0.5f, 1 - band / safeHeight), engine::Vec2(0.5f, 1),
                      engine::Size(1, -1), engine::Size(-1, -1));
    // The scale is a divisor below, so 0 or less falls back to 1.
    const float scale = list->GetScaleY() > 0 ? list->GetScaleY() : 1.0f;
    // The whole list can be brought on screen: its last row rises to the bottom margin.
    const float length = top - bottom;
    // The banner's share is added to a fixed 40: a height of 1000 with a banner ratio of 0.1 gives
    // 140.
    const float margin = 40 + (Ads::Get != nullptr ? Ads::Get->GetBannerTopAsRatio() : 0.0f) * H;
    _scrollMin = SCROLL_MINIMUM;
    // For a length of 2000, height 1000, margin 140 and band 60 at scale 1, 800 units show and
    // 1200 remain to scroll. A list that fits gives 0.
    _scrollMax = std::max(0.0f, length - (H - margin - band) / scale);
    // Centred on the screen, as before the list hung below the band.
    const float target = centre ? (top - centreY) - H / (2 * scale) + band / scale : 0.0f;
    // Centring never opens the gap above the first group that a finger may pull.
    moving->SetPositionY(std::min(std::max(target, 0.0f), _scrollMax));
    _scrollStart = moving->GetPositionY();
}

// Puts a scroll state back into a list. Call it after Build, which resets the speed and sets the
// bounds that y is clamped to here. With a null node the start and speed are still stored.
void PackListPage::KeepScroll(engine::Node* moving, float y, float speed) {
    if (moving != nullptr) moving->SetPositionY(std::min(std::max(y, _scrollMin), _scrollMax));
    _scrollStart = y;
    _scrollSpeed = speed;
}

// Follows the names and tags given in Build, so a change to either must be made in both places.
// Null when a step is missing.
engine::Node* PackListPage::FindMovingNode(engine::Node* page) {
    engine::Node* window = page != nullptr ? page->GetChildByName(ScrollWindow::NAME) : nullptr;
    engine::Node* list = window != nullptr ? window->GetChildByName("packlist") : nullptr;
    return list != nullptr ? list->GetChildByTag(GMMainMenu::MOVING_NODE_TAG) : nullptr;
}

// Returns the tag of the row just tapped, otherwise -1. A tap returns at once, before highlighting
// and scrolling, so the list keeps its place in that call.
int PackListPage::Update(engine::Node* moving, float dt, float wheel) {
    if (moving == nullptr) {
        KV_LOG(TAG, "could not find pack list?");
        return -1;
    }
    engine::Node* sbn = moving->GetChildByTag(GMMainMenu::SBN_TAG);
    engine::Node* text = moving->GetChildByTag(GMMainMenu::TEXT_TAG);
    if (sbn == nullptr || text == nullptr) {
        KV_LOG(TAG, "no sbn in packlist?");
        return -1;
    }
    const float scale = moving->GetParent() != nullptr && moving->GetParent()->GetScaleY() > 0
                            ? moving->GetParent()->GetScaleY()
                            : 1.0f;
    kvInput* input = kvInput::Get;
    const int n = input != nullptr ? input->GetGestureCount() : 0;
    // Cleared at each call, so a highlight lasts no longer than the finger stays on the row.
    _highlightedPack = -1;
    // moving node < list < window < page
    engine::Node* window = moving->GetParent() != nullptr ? moving->GetParent()->GetParent() : nullptr;
    auto* scroll = dynamic_cast<ScrollWindow*>(window);
    // Without a scroll window the limit is set so high that it rules no finger out.
    const float windowTop = scroll != nullptr ? scroll->WorldArea().GetMaxY() : 1e9f;
    for (int i = 0; i < n; ++i) {
        kvGesture* gesture = input->GetGesture(i);
        if (gesture == nullptr) continue;
        // A drag is measured from where the list stood when the first finger came down, so
        // grabbing a moving list does not make it jump.
        if (gesture->_isNew && i == 0) _scrollStart = moving->GetPositionY();
        // A finger on the back button's band is on no row: the rows there are out of the window.
        if (gesture->_maxDisplacement.Length() < GMMainMenu::TAP_DISTANCE && gesture->GetLastPosition().y <= windowTop) {
            // A gesture that has reached TAP_DISTANCE is a drag and gets no further than the test
            // above: it neither highlights nor opens a row.
            engine::Node* row = kvStage2d::FindChildrenContainingPoint(sbn, gesture->GetLastPosition(), true);
            if (row == nullptr) continue;
            _highlightedPack = row->GetTag();
            if (gesture->_ended && row->GetTag() != -1) return row->GetTag();
        }
    }
    _HighlightRows(text);
    float y = moving->GetPositionY();
    if (n > 0) {
        // The first finger drives the list, moving it as far as it moves on screen.
        kvGesture* gesture = input->GetGesture(0);
        // At scale 2 a finger 100 up from its start moves a list that began at 300 to 350.
        y = std::min(std::max(_scrollStart + gesture->GetDistance().y / scale, _scrollMin), _scrollMax);
        // Stored while the finger is down, so the list glides on at this speed after release.
        _scrollSpeed = gesture->GetVelocity().y / scale;
    } else {
        // A wheel notch pushes the list as a short fling would; turning it towards the player
        // brings the lower rows up.
        if (wheel != 0) _scrollSpeed -= wheel * GMMainMenu::WHEEL_SPEED / scale;
        // Slows the glide: a step of 0.02 s keeps 0.9 of the speed. The clamp stops a step over
        // 0.2 s from turning the direction round.
        _scrollSpeed *= std::min(std::max(1 - 5 * dt, 0.0f), 1.0f);
        y = std::min(std::max(y + _scrollSpeed * dt, _scrollMin), _scrollMax);
        // Keeps the drag start level with the gliding list.
        _scrollStart = y;
    }
    moving->SetPositionY(y);
    return -1;
}

// Repaints all labels, which also returns the row left by the finger to white. The test for >= 0
// matters when nothing is highlighted: the headers' labels have tag -1 too and would match.
void PackListPage::_HighlightRows(engine::Node* labels) const {
    for (engine::Node* label : labels->GetChildren()) {
        if (auto* l = dynamic_cast<kvLabel*>(label)) {
            l->setColor(label->GetTag() == _highlightedPack && _highlightedPack >= 0
                            ? GlobalsCommon::GetNiceColor(NICE_LIGHT_GREY)
                            : engine::Color3B::WHITE);
        }
    }
}

// Lists the buttons of the rows whose centre lies within the window's height, in the order they
// were added; a row cut by the edge counts by its centre.
std::vector<engine::Node*> PackListPage::RowsShown(engine::Node* moving) {
    std::vector<engine::Node*> out;
    engine::Node* sbn = moving != nullptr ? moving->GetChildByTag(GMMainMenu::SBN_TAG) : nullptr;
    if (sbn == nullptr) return out;
    // Climbs to the page because _WindowArea measures in the page's space.
    engine::Node* page = moving;
    while (page != nullptr && page->GetTag() != GMMainMenu::PAGE_PACK_LIST) page = page->GetParent();
    const engine::Rect area = _WindowArea(page);
    // The row's button is the first node of its tag; the headers (tag -1) are no rows.
    int last = -1;
    for (engine::Node* child : sbn->GetChildren()) {
        const int tag = child->GetTag();
        // Compares with the previous tag alone, so it relies on a row's sprites being added one
        // after another.
        if (tag < 0 || tag == last) continue;
        // Set even for a row outside the window, or its play sprites would be tested as buttons
        // next.
        last = tag;
        engine::Vec2 at = sbn->ConvertToWorldSpace(child->GetPosition());
        if (page != nullptr) at = page->ConvertToNodeSpace(at);
        if (at.y >= area.GetMinY() && at.y <= area.GetMaxY()) out.push_back(child);
    }
    return out;
}
