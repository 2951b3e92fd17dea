/*
 * Runs the front menu as pages under one node, _main, each found by its tag, with _currentPage
 * naming the one that takes input. A page change builds the new page, slides it in and slides the
 * old one out under another tag. Buttons and the back key arrive as text in UICallback, which
 * passes them through the message box's gate and then along a chain of handlers; taps on rows and
 * tiles are polled in Update. Update also watches the worker that makes puzzles and launches its
 * result. _main is null before Install and after Uninstall, so the page methods check it first.
 */
#include "game/menus/GMMainMenu.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <cmath>
#include <cstdio>

#include "engine/actions/ActionEase.h"
#include "engine/actions/ActionInterval.h"
#include "engine/platform/Director.h"
#include "engine/base/Log.h"
#include "engine/scene/Sprite.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/TextureCache.h"
#include "framework/core/kvGame.h"
#include "framework/core/kvGenerics.h"
#include "framework/core/kvGraphics.h"
#include "framework/core/kvInput.h"
#include "framework/core/kvLoc.h"
#include "framework/ui/kvLabel.h"
#include "framework/ui/kvStage2d.h"
#include "framework/ui/kvUILayout.h"
#include "game/online/Ads.h"
#include "game/SpanGame.h"
#include "game/menus/kvInterface.h"
#include "game/board/GMGame.h"
#include "game/GameTexts.h"
#include "game/GlobalsCommon.h"
#include "game/menus/MenuPage.h"
#include "game/menus/MenuWidgets.h"
#include "game/menus/MsgBox.h"
#include "game/menus/NodeAnim.h"
#include "game/progress/Packs.h"
#include "game/progress/SaveLegacy.h"
#include "game/Sounds.h"
#include "game/TextIds.h"

namespace {

constexpr const char* kTag = MenuPage::TAG;
// The maker's pages on the two social networks.
constexpr const char* FACEBOOK_URL = "https://www.facebook.com/kelvaragames";
constexpr const char* TWITTER_URL = "https://twitter.com/kelvaragames";
// Hidden pages keep sliding out under this tag, so that the page of the same tag built meanwhile
// is the one found.
constexpr int LEAVING_TAG = -2;

}  // namespace

using namespace MenuPage;

GMMainMenu* GMMainMenu::Get = nullptr;

// Wires the cloud dialog and the keyboard focus to this mode. A second instance is logged and
// takes over Get.
GMMainMenu::GMMainMenu() {
    if (Get != nullptr) KV_LOG(kTag, "already existing singleton");
    Get = this;
    // A signed-in player's cloud button opens the dialog of what the cloud can do.
    _gpgui.openDialog = [] {
        if (auto* game = dynamic_cast<SpanGame*>(kvGame::Get)) game->_cloudUI.Open();
    };
    AddManager(&_keyFocus);
    _keyFocus.addTargets = [this](std::vector<kvFocusTarget>& targets) { _AddKeyTargets(targets); };
    _keyFocus.onPageKey = [this](engine::EKeyCode key) { _OnPageKey(key); };
    _keyFocus.modal = []() -> engine::Node* {
        // While a box is open its node is returned as the modal one; null means that none is.
        if (!MenuWidgets::IsBoxOpen() || kvGame::Get == nullptr || kvGame::Get->GetScene() == nullptr) return nullptr;
        return kvGame::Get->GetScene()->GetChildByName(MsgBox::NODE_NAME);
    };
    // Past the last row shown the list scrolls a row's height to show the next one.
    _keyFocus.onEdge = [this](int, int dy) {
        if (_currentPage != PAGE_PACK_LIST || dy == 0 || GetMovingNode() == nullptr) return;
        engine::Node* moving = GetMovingNode();
        // Moves the list against dy: a dy of -1 raises its y by 100, which brings later rows into
        // view. The last argument is the scroll speed, so any glide under way stops.
        _packList.KeepScroll(moving, moving->GetPositionY() - float(dy) * 100.0f, 0);
    };
}

// Lists what the keyboard can pick on the two scrolling pages. Nothing is offered while a box is
// open or a puzzle is being made, the same condition under which Update ignores taps.
void GMMainMenu::_AddKeyTargets(std::vector<kvFocusTarget>& targets) {
    if (MenuWidgets::IsBoxOpen() || IsMakingPuzzle()) return;
    if (_currentPage == PAGE_PACK_LIST) {
        for (engine::Node* row : PackListPage::RowsShown(GetMovingNode())) {
            const int tag = row->GetTag();
            // The action keeps the row's tag and not its node, so it does not depend on the node
            // still existing when it runs.
            targets.push_back({row, [this, tag] {
                                   PlayTapSound();
                                   _PackSelected(tag);
                               }});
        }
    } else if (_currentPage == PAGE_PACK_VIEW) {
        for (engine::Node* tile : _packView.TilesShown(GetMovingNode())) {
            const int level = tile->GetTag();
            targets.push_back({tile, [this, level] {
                                   PlayTapSound();
                                   _LevelSelected(level);
                               }});
        }
    }
}

// Page Up, Page Down, Home and End. On the pack view any other key would count as End, while on
// the list it would leave the scroll where it is.
void GMMainMenu::_OnPageKey(engine::EKeyCode key) {
    engine::Node* moving = GetMovingNode();
    if (moving == nullptr || MenuWidgets::IsBoxOpen()) return;
    if (_currentPage == PAGE_PACK_VIEW) {
        const int page = _packView.GetLevelPage();
        const int last = _packView.NbLevelPages() - 1;
        _packView.TurnTo(moving, key == engine::EKeyCode::KEY_PG_UP     ? page - 1
                                 : key == engine::EKeyCode::KEY_PG_DOWN ? page + 1
                                 : key == engine::EKeyCode::KEY_HOME    ? 0
                                                                        : last);
        // The focus goes along, to the new page's first tile.
        const std::vector<engine::Node*> tiles = _packView.TilesShown(moving);
        if (!tiles.empty()) _keyFocus.SetFocused(tiles.front());
    } else if (_currentPage == PAGE_PACK_LIST) {
        // A page is most of the window, so a row seen at its bottom is still seen at its top.
        const float step = 0.7f * engine::Director::Get().GetVisibleSize().height;
        // The list's y grows as it scrolls down, so Home is the minimum and End the maximum. In a
        // window 1000 high a page is 700, which keeps 300 of the previous view in sight.
        float y = moving->GetPositionY();
        if (key == engine::EKeyCode::KEY_PG_UP) y -= step;
        if (key == engine::EKeyCode::KEY_PG_DOWN) y += step;
        if (key == engine::EKeyCode::KEY_HOME) y = _packList.GetScrollMinimum();
        if (key == engine::EKeyCode::KEY_END) y = _packList.GetScrollMaximum();
        _packList.KeepScroll(moving, y, 0);
        // The focus goes along, to the first row now shown.
        const std::vector<engine::Node*> rows = PackListPage::RowsShown(moving);
        if (!rows.empty()) _keyFocus.SetFocused(rows.front());
    }
}

GMMainMenu::~GMMainMenu() {
    // A later instance may have taken Get over; it is cleared only if it still points here.
    if (Get == this) Get = nullptr;
}

// ---- life cycle ----

void GMMainMenu::Install() {
    // Decides from GMGame's static fields which page to open, since they still tell what was
    // played last: a puzzle outside the packs, a pack's level, or nothing that has a pack.
    kvGameMode::Install();
    GlobalsCommon::AddBackground(this, true);
    _main = PlainNode("main");
    AddChild(_main);
    const int pack = GMGame::_id_pack;
    if (pack == GMGame::OUTSIDE_PACK) {
        // Back from a puzzle outside the packs: where another one is asked for.
        if (GMGame::_outside.kind == PUZZLE_RANDOM) {
            _SetupRandom();
        } else {
            _SetupPackList(-1);
        }
        return;
    }
    // Negative ids and ids without a pack both end as null, which opens the main menu.
    Pack* played = pack >= 0 ? Packs::GetPack(pack) : nullptr;
    if (played == nullptr) {
        _SetupMainMenu();
        return;
    }
    bool perfect = false;
    // Finishing a pack leads to the list, centred on the pack that follows. A pack that was
    // already solved when the level was launched is only being replayed, so the player returns to
    // its levels.
    if (played->GetNbCompletedLevels(perfect) >= played->nbLevels && !GMGame::_packSolvedAtLaunch) {
        _SetupPackList(_NextPackInMenuOrder(pack));
    } else {
        // Integer division gives the page that holds the level: with 20 levels to a page, level 45
        // would be on page 2, counted from 0.
        _SetupPack(pack, GMGame::_id_level / LEVELS_PER_PAGE);
    }
}

void GMMainMenu::Uninstall() {
    // Cancelled first, so that a puzzle still being made cannot launch a game after the menu has
    // gone.
    _job.Cancel();
    kvGameMode::Uninstall();
    _gpgui.ClearNodePointers();
    _gpgui._signInAsked = false;  // its answer would come over another screen
    _soundOffButton = _soundOnButton = nullptr;
    // From here on the page methods find null and do nothing.
    _main = nullptr;
}

// Returns a pack id, though the search goes by menu order, which is a separate number. With five
// packs, order 2 gives the id of the pack at order 3, and order 4 gives its own id. -1 means no
// pack to centre on.
int GMMainMenu::_NextPackInMenuOrder(int pack) {
    Pack* current = Packs::GetPack(pack);
    const int last = int(Packs::_packs.size()) - 1;
    if (current == nullptr || last < 0) return -1;
    // The last pack of the menu has no next one: the list stays on it.
    if (current->menuOrder >= last) return current->id;
    Pack* next = Packs::GetPackByMenuOrder(current->menuOrder + 1);
    return next != nullptr ? next->id : -1;
}

// ---- pages ----

void GMMainMenu::_Show(int tag) {
    // Set even when there is no page to slide in. Input, GetMovingNode and _Rebuild all follow
    // this value.
    _currentPage = tag;
    if (_main == nullptr) return;
    if (engine::Node* page = _main->GetChildByTag(tag)) {
        NodeAnim::Show(page, engine::Vec2(0, -Visible().height), engine::Vec2::ZERO, true, PAGE_SECONDS, 0);
    }
}

// Does nothing for a page that is not there, so callers may hide several without asking which one
// is shown. Pages enter from below and leave upwards.
void GMMainMenu::_Hide(int tag) {
    if (_main == nullptr) return;
    engine::Node* page = _main->GetChildByTag(tag);
    if (page == nullptr) return;
    // The page lives on only for its slide, so the pointers to its buttons are dropped now, before
    // they can dangle.
    if (tag == PAGE_MAIN_MENU) {
        _gpgui.ClearNodePointers();
        _soundOffButton = _soundOnButton = nullptr;
    }
    page->SetTag(LEAVING_TAG);
    NodeAnim::Hide(page, engine::Vec2(0, Visible().height), PAGE_SECONDS);
}

void GMMainMenu::_SetupMainMenu() {
    if (_main == nullptr) return;
    const float W = Visible().width;
    // On a rebuild the old page is removed at once, without a slide. The pointers into it go
    // first, because the nodes they point to are destroyed with it.
    if (_main->GetChildByTag(PAGE_MAIN_MENU) != nullptr) {
        _gpgui.ClearNodePointers();
        _main->RemoveChildByTag(PAGE_MAIN_MENU, true);
    }
    engine::Node* page = PlainNode("mainmenu", PAGE_MAIN_MENU);
    _main->AddChild(page);

    auto* logo = kvUILayoutableNode::create("logo_node");
    logo->SetCascadeOpacityEnabled(true);
    logo->AddChild(FrameSprite("img/game_logo.png"));
    const std::string title = "text_" + kvLoc::GetLanguageAsString(kvLoc::Get != nullptr ? kvLoc::Get->GetLanguage() : 0) + ".png";
    // The title picture is chosen by language; if it cannot be loaded the logo stands alone.
    if (engine::Sprite* text = engine::Sprite::Create(title)) {
        text->SetName("title");
        // Half of both heights plus 10 puts the title just under the logo: for a logo 300 high and
        // a title 100 high, y is -210, so the title's top is at -160 and the logo's bottom at
        // -150.
        text->SetPositionY(-0.5f * (FrameSprite("img/game_logo.png")->GetContentSize().height + text->GetContentSize().height) - 10);
        logo->AddChild(text);
    }
    page->AddChild(logo);
    AddOnscreenLayout(logo, engine::Vec2(0.5f, 0.8f), engine::Vec2(0.5f, 0.5f), engine::Size(1, -1),
                      engine::Size(-1, 0.27f));

    auto* buttons = kvUILayoutableNode::create("btn_node");
    buttons->SetCascadeOpacityEnabled(true);
    const std::string play = MenuWidgets::Text(TextIds::PLAY), how = MenuWidgets::Text(TextIds::HOW_TO_PLAY),
                      more = MenuWidgets::Text(TextIds::MORE_GAMES);
    MenuWidgets::Button("img/menu_button.png", "play", engine::Vec2(W / 2, 640), buttons, play.c_str());
    MenuWidgets::Button("img/menu_button.png", "howtoplay", engine::Vec2(W / 2, 540), buttons, how.c_str());
    MenuWidgets::Button("img/menu_button.png", "moregames", engine::Vec2(W / 2, 440), buttons, more.c_str());
    // Continues the column, whose rows stand 100 apart from 640 down to 440.
    _gpgui.CreateNodes(340, buttons, 0);
    page->AddChild(buttons);
    AddOnscreenLayout(buttons, engine::Vec2(0.5f, 0.3975f), engine::Vec2(0.5f, 0.5f), engine::Size(1, -1),
                      engine::Size(-1, 0.535f));

    auto* bottom = kvUILayoutableNode::create("bottom_node");
    bottom->SetCascadeOpacityEnabled(true);
    _AddSocialButtons(engine::Vec2(40, 40), bottom, false);
    // Two buttons share one place and _ApplySoundState shows one of them. The picture tells the
    // present state and the message the change: the "sound on" picture sends sound_off.
    _soundOffButton = MenuWidgets::Button("img/sound_on.png", "sound_off", engine::Vec2(292, 40), bottom);
    _soundOnButton = MenuWidgets::Button("img/sound_off.png", "sound_on", engine::Vec2(292, 40), bottom);
    _ApplySoundState();
    page->AddChild(bottom);
    AddOnscreenLayout(bottom, engine::Vec2(0, 0), engine::Vec2(0, 0), engine::Size(-1, 0.13f), engine::Size(0.5f, -1));

    _Show(PAGE_MAIN_MENU);
}

// Lays three buttons in a row, 84 apart. From x = 40 they stand at 40, 124 and 208, which is why
// the sound button beside them is at 292.
void GMMainMenu::_AddSocialButtons(const engine::Vec2& position, engine::Node* parent, bool inMessageBox) {
    const char* images[] = {"img/mail_button.png", "img/facebook.png", "img/twitter.png"};
    const char* messages[] = {"mail", "fb", "twitter"};
    const char* captions[] = {TextIds::SOCIAL_MAIL, TextIds::SOCIAL_FACEBOOK, TextIds::SOCIAL_TWITTER};
    for (int n = 0; n < 3; ++n) {
        // With a box open the gate drops plain messages. The "mbnc:" prefix gets these through and
        // leaves the box open, where "mb:" would close it.
        const std::string message = std::string(inMessageBox ? "mbnc:" : "") + messages[n];
        engine::Node* button = MenuWidgets::Button(images[n], message, position + engine::Vec2(84.0f * float(n), 0), parent);
        auto* stage = dynamic_cast<StageButton*>(button);
        // Without an item there is no icon to measure, so the button stays but gets no caption.
        if (stage == nullptr || stage->item == nullptr) continue;
        // The icons alone do not say where they lead: a small caption on the lower rim of each,
        // inside the icon so that the row keeps its size, and the button's text for the inspector.
        kvLabel* caption = kvLabel::create(MenuWidgets::Text(captions[n]), engine::ETextHAlignment::CENTER);
        if (caption == nullptr) continue;
        const engine::Size icon = stage->item->GetContentSize();
        caption->SetAnchorPoint(engine::Vec2(0.5f, 0));
        // The stage button's origin is the icon's middle, so the caption sits 6 % above the lower
        // rim: for an icon 100 high, at -44.
        caption->SetPosition(0, -icon.height * 0.5f + icon.height * 0.06f);
        caption->ScaleToFit(icon.width * 0.7f, -1, 0.26f);
        stage->AddChild(caption, 1, StageButton::CAPTION_TAG);
    }
}

void GMMainMenu::_ApplySoundState() {
    // Without a save the sound counts as on.
    const bool on = SaveLegacy::Get == nullptr || SaveLegacy::Get->sfx;
    if (_soundOffButton != nullptr) _soundOffButton->SetVisible(on);
    if (_soundOnButton != nullptr) _soundOnButton->SetVisible(!on);
}

// The pack is the one to bring to the middle of the list; callers pass -1 when there is none.
void GMMainMenu::_SetupPackList(int packToCentre) {
    if (_main == nullptr) return;
    _packList.Build(_main, packToCentre);
    _Show(PAGE_PACK_LIST);
}

void GMMainMenu::_SetupPack(int packId, int levelPage) {
    // The page is shown only if it could be built; otherwise _currentPage stays as it was.
    if (_main != nullptr && _packView.Build(_main, packId, levelPage)) _Show(PAGE_PACK_VIEW);
}

// Replaces any earlier back button of the parent, so repeated calls do not stack them. The
// returned node is the button inside its holder; the holder is what carries the position, and
// without a layout it is left where it was created.
engine::Node* GMMainMenu::AddBackButton(engine::Node* parent, const char* message, bool withLayout) {
    if (parent == nullptr) return nullptr;
    parent->RemoveChildByName("backbutton", true);
    auto* holder = kvUILayoutableNode::create("backbutton");
    holder->SetCascadeOpacityEnabled(true);
    engine::Node* button = MenuWidgets::Button("img/back_button.png", message, engine::Vec2::ZERO, holder);
    parent->AddChild(holder, 10);
    if (withLayout) {
        // Hung by its top edge: a pivot lower down would lift the button's top past the safe area.
        AddOnscreenLayout(holder, engine::Vec2(0, 1), engine::Vec2(0, 1), engine::Size(-1, 0.13f),
                          engine::Size(0.3f, -1));
    }
    return button;
}

// The node that scrolls or turns on the current page. Null on pages without one and when the page
// is not there, so callers check the result.
engine::Node* GMMainMenu::GetMovingNode() const {
    if (_main == nullptr) return nullptr;
    engine::Node* page = _main->GetChildByTag(_currentPage);
    if (page == nullptr) return nullptr;
    if (_currentPage == PAGE_PACK_LIST) return PackListPage::FindMovingNode(page);
    if (_currentPage == PAGE_PACK_VIEW) return PackViewPage::FindMovingNode(page);
    return nullptr;
}

// ---- selections ----

void GMMainMenu::_PackSelected(int pack) {
    // Two rows of the list are not packs and are told apart by their tags before the value is used
    // as a pack id.
    if (pack == PackListPage::RANDOM_ROW) {
        _SetupRandom();
        _Hide(PAGE_PACK_LIST);
        return;
    }
    if (pack == PackListPage::DAILY_ROW) {
        const int today = PackListPage::TodayNumber();
        // The list stays in place while the puzzle is made; _UpdatePuzzleJob hides it once there
        // is something to play.
        _MakePuzzle(RandomPuzzle::DailyOfDay(today), PUZZLE_DAILY, today);
        return;
    }
    _SetupPack(pack, -1);
    _Hide(PAGE_PACK_LIST);
}

void GMMainMenu::_SetupRandom() {
    if (_main == nullptr) return;
    _randomPage.Build(_main);
    _Show(PAGE_RANDOM);
}

void GMMainMenu::_MakePuzzle(const PuzzleRequest& request, EPuzzleKind kind, int day) {
    // One puzzle at a time: a second request is ignored while the first is under way.
    if (IsMakingPuzzle()) return;
    // The worker gets only the request, so the kind and the day are kept here until the result is
    // launched.
    _jobKind = kind;
    _jobDay = day;
    _jobSeconds = 0;
    KV_LOG(TAG, "making a %dx%d puzzle (%d bridges, %d directions, difficulty %d)", request.w, request.h,
           request.maxBridges, request.nbDirections, int(request.difficulty));
    _job.Start(request);
}

// Called every frame. While the worker runs it shows a progress line; once the worker has stopped
// it removes the line, takes the puzzle and launches it.
void GMMainMenu::_UpdatePuzzleJob(float dt) {
    if (!IsMakingPuzzle()) return;
    _jobSeconds += dt;
    engine::Node* line = _main != nullptr ? _main->GetChildByTag(PUZZLE_PROGRESS_TAG) : nullptr;
    if (_job.IsRunning()) {
        // A puzzle made quickly shows no progress line at all.
        if (_jobSeconds < PROGRESS_AFTER_SECONDS || _main == nullptr) return;
        // The dots run while the worker works: the screen is alive.
        const int dots = int(_jobSeconds * 3) % 4;
        std::string text = MenuWidgets::Text(TextIds::PUZZLE_MAKING);
        while (!text.empty() && text.back() == '.') text.pop_back();
        // The translated text's own trailing dots were stripped above, so the count runs cleanly
        // from 0 to 3: at 2.5 s int(7.5) % 4 gives three dots, at 2.7 s 8 % 4 gives none.
        text += std::string(size_t(dots), '.');
        // The label made on an earlier frame is found again by its tag and only gets new text;
        // otherwise one is created.
        if (auto* label = dynamic_cast<kvLabel*>(line)) {
            label->setString(text);
        } else if (kvLabel* made = Label(text, 0.4f, engine::Vec2(0.5f, 0.5f),
                                         engine::Vec2(Visible().width / 2, Visible().height * 0.12f))) {
            made->SetName("puzzle_progress");
            _main->AddChild(made, 20, PUZZLE_PROGRESS_TAG);
        }
        return;
    }
    if (line != nullptr) _main->RemoveChild(line, true);
    const PuzzleRequest request = _job.GetRequest();
    MadePuzzle made;
    // On failure the page stays as it is, so the player can ask again.
    if (!_job.Take(made)) {
        engine::LogLevelled(engine::LogLevel::Warning, TAG, "no puzzle could be made");
        return;
    }
    engine::LogLevelled(engine::LogLevel::Debug, TAG, "puzzle made in %.0f ms after %d tries", _jobSeconds * 1000.0f,
                        made.tries);
    OutsidePuzzle puzzle;
    puzzle.kind = _jobKind;
    puzzle.day = _jobDay;
    puzzle.config = LevelConfig(XY(request.w, request.h), request.maxBridges, request.nbDirections);
    puzzle.records = made.Records();
    // Kept aside, because _currentPage is reset before the page it named is hidden.
    const int page = _currentPage;
    _currentPage = 0;
    _Hide(page);
    GMGame::LaunchPuzzle(puzzle);
}

// _currentPage is reset first, so that the page sliding out takes no more input.
void GMMainMenu::_LevelSelected(int level) {
    _currentPage = 0;
    _Hide(PAGE_PACK_VIEW);
    GMGame::LaunchLevel(_packView.GetPack(), level);
}

void GMMainMenu::_StartTuto() {
    _currentPage = -1;
    _Hide(PAGE_MAIN_MENU);
    GMGame::LaunchLevel(Tutorial::LEVEL_ID, Tutorial::LEVEL_ID);
}

// Prefers the pack last opened in the pack view. Otherwise it goes through the menu order twice:
// first for a pack between 10 % and 80 % done, then for one under 10 %. With 38, 12 and 0 of 40
// levels done the second pack wins at 0.3; with 38, 2 and 0 the first pass finds none and the
// second takes the same pack at 0.05. -1 means that every pack is nearly done.
int GMMainMenu::_PackToCentre() const {
    if (_packView.GetPack() >= 0) return _packView.GetPack();
    const int n = int(Packs::_packs.size());
    for (int pass = 0; pass < 2; ++pass) {
        for (int order = 0; order < n; ++order) {
            Pack* pack = Packs::GetPackByMenuOrder(order);
            // Skips packs without levels, which would divide by zero below.
            if (pack == nullptr || pack->nbLevels <= 0) continue;
            bool perfect = false;
            const float ratio = float(pack->GetNbCompletedLevels(perfect)) / float(pack->nbLevels);
            if (pass == 0 && ratio >= 0.1f && ratio <= 0.8f) return pack->id;
            if (pass == 1 && ratio < 0.1f) return pack->id;
        }
    }
    return -1;
}

// ---- frames ----

void GMMainMenu::Update(float dt) {
    kvGameMode::Update(dt);
    _gpgui.UpdateVisibility();
    // The wheel turned since the last frame; taken here so that it does not pile up elsewhere.
    engine::Vec2 wheel;
    if (kvInput::Get != nullptr) {
        wheel = kvInput::Get->_mouseScroll;
        kvInput::Get->_mouseScroll = engine::Vec2::ZERO;
    }
    _wheel = wheel.y;
    _UpdatePuzzleJob(dt);
    // Taps belong to the box while one is open, and a puzzle about to launch must not compete with
    // another choice.
    if (!MenuWidgets::IsBoxOpen() && !IsMakingPuzzle()) {
        if (_currentPage == PAGE_PACK_VIEW) {
            const int level = _packView.Update(GetMovingNode());
            if (level >= 0) {
                PlayTapSound();
                _LevelSelected(level);
            }
        } else if (_currentPage == PAGE_PACK_LIST && _pageOfLastFrame == PAGE_PACK_LIST) {
            // Reached only if the list was already the current page at the end of the previous
            // frame, so the frame that opens it cannot also pick a row.
            const int pack = _packList.Update(GetMovingNode(), dt, _wheel);
            if (pack >= 0) {
                PlayTapSound();
                _PackSelected(pack);
            }
        }
    }
    _pageOfLastFrame = _currentPage;
}

// ---- messages ----

bool GMMainMenu::UICallback(const std::string& original) {
    // Read before the gate, which may close the box.
    const bool boxOpen = MenuWidgets::IsBoxOpen();
    std::string message;
    // A dropped message still returns true: it has been dealt with and nobody else should act on
    // it.
    if (!_PassBoxGate(original, boxOpen, message)) return true;
    // 14 is the length of "options:gpgui:", so only the part after it is passed on.
    if (message.rfind("options:gpgui:", 0) == 0) return _gpgui.UICallback(message.substr(14));
    if (message == "kvgame:back") return _OnBack(boxOpen);
    // The handlers are tried in turn until one knows the message; false means that none did.
    return _OnNavigation(message) || _OnLinks(message) || _OnSettings(message);
}

// Returns false to drop a message, else leaves it in message without its prefix. "mb:howtoplay"
// closes the box and becomes "howtoplay"; "mbnc:fb" becomes "fb" and the box stays. Both are
// dropped when no box is open, such as a second tap on a box already closed. Plain messages pass
// only without a box.
bool GMMainMenu::_PassBoxGate(const std::string& original, bool boxOpen, std::string& message) {
    message = original;
    // The gate reads the message as it came. The back key is never dropped: it is what closes an
    // open box.
    if (original.rfind("mb:", 0) == 0) {
        if (!boxOpen) return false;
        MenuWidgets::HideBox();
        message = original.substr(3);
    } else if (original.rfind("mbnc:", 0) == 0) {
        if (!boxOpen) return false;
        message = original.substr(5);
    } else if (boxOpen && original != "kvgame:back") {
        return false;
    }
    return true;
}

// Goes one level up: from the pack view and the random page to the list, from the list to the main
// menu, and from there to the question whether to quit.
bool GMMainMenu::_OnBack(bool boxOpen) {
    if (_currentPage == PAGE_PACK_VIEW || _currentPage == PAGE_RANDOM) return UICallback("openpacklist");
    if (_currentPage == PAGE_PACK_LIST) return UICallback("openmainmenu");
    if (_currentPage == PAGE_MAIN_MENU) {
        if (boxOpen) {
            MenuWidgets::HideBox();
        } else {
            const std::string quit = MenuWidgets::Text(TextIds::QUIT_MESSAGE), yes = MenuWidgets::Text(TextIds::YES),
                              no = MenuWidgets::Text(TextIds::NO);
            MenuWidgets::ShowBox(quit, yes.c_str(), "mb:quitgame", no.c_str(), "mb:close", false, true, 0);
        }
    } else if (boxOpen) {
        MenuWidgets::HideBox();
    }
    return true;
}

bool GMMainMenu::_OnNavigation(const std::string& message) {
    if (message == "quitgame") {
        if (kvGame::Get != nullptr) kvGame::Get->Quit();
        return true;
    }
    // Nothing is left to do: the gate has already closed the box when it stripped "mb:".
    if (message == "close") return true;
    if (message == "play") {
        const bool tutorialSeen = SaveLegacy::Get != nullptr && SaveLegacy::Get->tutorialDone;
        // The tutorial is offered only to a player with no completed level who has not finished
        // it. Without a save it counts as not finished.
        return UICallback(Packs::GetTotalCompletedLevels() == 0 && !tutorialSeen ? "askshowtuto" : "openpacklist");
    }
    if (message == "askshowtuto") {
        const std::string ask = MenuWidgets::Text(TextIds::ASK_SHOW_TUTO), yes = MenuWidgets::Text(TextIds::YES),
                          no = MenuWidgets::Text(TextIds::NO);
        MenuWidgets::ShowBox(ask, yes.c_str(), "mb:howtoplay", no.c_str(), "mb:openpacklist", false, true, 0);
        return true;
    }
    if (message == "rnd:make") {
        // Tested before the general "rnd:" case below, which would otherwise swallow it. Away from
        // the random page the message is consumed without effect.
        if (_currentPage == PAGE_RANDOM) {
            // A new puzzle each time: the clock's nanoseconds seed it.
            const uint64_t seed = uint64_t(std::chrono::steady_clock::now().time_since_epoch().count()) ^
                                  uint64_t(std::time(nullptr)) * 0x9E3779B97F4A7C15ull;
            _MakePuzzle(RandomPuzzlePage::Request(seed), PUZZLE_RANDOM, 0);
        }
        return true;
    }
    if (message.rfind("rnd:", 0) == 0) return _randomPage.Step(_main, message);
    if (message == "openpacklist") {
        // Going to the list gives up a puzzle still being made. The progress line must go here
        // too, because _UpdatePuzzleJob does nothing once the job is cancelled.
        _job.Cancel();
        if (engine::Node* line = _main != nullptr ? _main->GetChildByTag(PUZZLE_PROGRESS_TAG) : nullptr)
            _main->RemoveChild(line, true);
        // The list is built before the others are hidden, so one page slides in as the other
        // slides out. Of the three hidden below, those not present are skipped.
        _SetupPackList(_PackToCentre());
        _Hide(PAGE_RANDOM);
        _Hide(PAGE_PACK_VIEW);
        _Hide(PAGE_MAIN_MENU);
        return true;
    }
    // Matches the words anywhere in the message. It acts only from the list, and is consumed on
    // any other page.
    if (message.find("openmainmenu") != std::string::npos) {
        if (_currentPage == PAGE_PACK_LIST) {
            _SetupMainMenu();
            _Hide(PAGE_PACK_LIST);
        }
        return true;
    }
    if (message == "howtoplay") {
        _StartTuto();
        return true;
    }
    return false;
}

bool GMMainMenu::_OnLinks(const std::string& message) {
    if (message == "moregames") {
        kvGenerics::OpenURL(kvGenerics::MoreGamesURL());
        return true;
    }
    if (message == "mail") {
        kvGenerics::OpenURL(kvGenerics::MailURL());
        return true;
    }
    if (message == "fb" || message == "twitter") {
        kvGenerics::OpenURL(message == "fb" ? FACEBOOK_URL : TWITTER_URL);
        return true;
    }
    if (message == "rating") {
        kvGenerics::RateGame();
        return true;
    }
    if (message == "info") {
        const std::string info = MenuWidgets::Text(TextIds::KELVARA_GAMES), ok = MenuWidgets::Text(TextIds::OK);
        engine::Node* box = MenuWidgets::ShowBox(info, ok.c_str(), "mb:closeinfo", nullptr, nullptr, true, true, 0);
        const engine::Size visible = Visible();
        // Starting 84 left of the middle centres the row of three: on a screen 640 wide the
        // buttons stand at 236, 320 and 404.
        if (box != nullptr) _AddSocialButtons(engine::Vec2(visible.width / 2 - 84, visible.height - 150), box, true);
        return true;
    }
    if (message == "closeinfo") {
        MenuWidgets::HideBox();
        return true;
    }
    return false;
}

bool GMMainMenu::_OnSettings(const std::string& message) {
    if (message == "sound_on" || message == "sound_off") {
        if (SaveLegacy::Get != nullptr) SaveLegacy::Get->SetSFX(message == "sound_on");
        _ApplySoundState();
        return true;
    }
    // Messages starting with "promo:" are consumed without doing anything.
    return message.rfind("promo:", 0) == 0;
}

// ---- rebuilding ----

void GMMainMenu::_Rebuild() {
    // Builds the current page again where it stands, for a new screen size or new progress. What
    // the player would miss, the scroll position, its speed and the level page, is carried over.
    if (_main == nullptr) return;
    const int page = _currentPage;
    engine::Node* moving = GetMovingNode();
    // Read before the build, which replaces the moving node.
    const float y = moving != nullptr ? moving->GetPositionY() : 0.0f;
    if (page == PAGE_MAIN_MENU) {
        _SetupMainMenu();
    } else if (page == PAGE_PACK_LIST) {
        // Also read first, so that a list gliding during the rebuild glides on from the same
        // place.
        const float speed = _packList.GetScrollSpeed();
        _SetupPackList(-1);
        _packList.KeepScroll(GetMovingNode(), y, speed);
    } else if (page == PAGE_PACK_VIEW) {
        _SetupPack(_packView.GetPack(), _packView.GetLevelPage());
    } else if (page == PAGE_RANDOM) {
        _randomPage.Build(_main);
    } else {
        return;
    }
    // Showing a page starts its slide from below. A rebuild should look as if nothing moved, so
    // the slide is stopped and the page put at its end position, fully opaque.
    if (engine::Node* shown = _main->GetChildByTag(page)) {
        shown->StopAllActions();
        shown->SetPosition(engine::Vec2::ZERO);
        shown->SetOpacity(255);
    }
}

void GMMainMenu::OnResolutionChange() {
    // The background is cut to the frame: a turned screen needs it cut again.
    GlobalsCommon::AddBackground(this, true);
    _Rebuild();
}

// The main menu shows no progress: rebuilding it would only cut short a press under way.
void GMMainMenu::OnProgressChanged() {
    if (_currentPage == PAGE_PACK_LIST || _currentPage == PAGE_PACK_VIEW) _Rebuild();
}
