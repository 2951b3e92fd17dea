#include "game/menus/GMMainMenu.h"

#include <algorithm>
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
#include "game/board/GMGame.h"
#include "game/GameTexts.h"
#include "game/GlobalsCommon.h"
#include "game/menus/MenuWidgets.h"
#include "game/menus/NodeAnim.h"
#include "game/progress/Packs.h"
#include "game/progress/SaveLegacy.h"
#include "game/Sounds.h"
#include "game/TextIds.h"

namespace {

constexpr const char* kTag = "GMMainMenu";
// The maker's pages on the two social networks.
constexpr const char* FACEBOOK_URL = "https://www.facebook.com/kelvaragames";
constexpr const char* TWITTER_URL = "https://twitter.com/kelvaragames";
// Hidden pages keep sliding out under this tag, so that the page of the same tag built meanwhile
// is the one found.
constexpr int LEAVING_TAG = -2;

engine::Size Visible() { return engine::Director::Get().GetVisibleSize(); }

engine::Sprite* FrameSprite(const char* name) {
    if (!engine::SpriteFrameCache::Get().HasSpriteFrame(name)) {
        KV_LOG(kTag, "missing image %s", name);
        return engine::Sprite::Create();
    }
    return engine::Sprite::CreateWithSpriteFrameName(name);
}

kvLabel* Label(const std::string& text, float scale, const engine::Vec2& anchor, const engine::Vec2& position) {
    kvLabel* label = kvLabel::create(text);
    if (label == nullptr) return nullptr;
    label->SetScale(scale);
    label->SetAnchorPoint(anchor);
    label->SetPosition(position);
    label->SetCascadeOpacityEnabled(true);
    return label;
}

engine::Color3B TowardsWhite(const engine::Color3B& c, float t) {
    auto mix = [t](uint8_t v) { return uint8_t(std::lround(float(v) + (255.0f - float(v)) * t)); };
    return engine::Color3B(mix(c.r), mix(c.g), mix(c.b));
}

engine::Color3B PackColor(Pack& pack) { return pack.GetLevelColor(0); }

void PlayTapSound() {
    if (Sounds::Get != nullptr) Sounds::Get->Play(SOUND_BTN_ADVANCE);
}

void AddOnscreenLayout(kvUILayoutable* node, const engine::Vec2& pos, const engine::Vec2& pivot,
                       const engine::Size& ideal, const engine::Size& max) {
    node->AddLayout(kvUILayout::create("onscreen", pos, pivot, ideal, max), KVORIENTATION_BOTH);
}

engine::Node* PlainNode(const std::string& name, int tag = engine::Node::INVALID_TAG) {
    engine::Node* node = engine::Node::Create();
    node->SetName(name);
    node->SetTag(tag);
    node->SetCascadeOpacityEnabled(true);
    return node;
}

}  // namespace

GMMainMenu* GMMainMenu::Get = nullptr;

GMMainMenu::GMMainMenu() {
    if (Get != nullptr) KV_LOG(kTag, "already existing singleton");
    Get = this;
}

GMMainMenu::~GMMainMenu() {
    if (Get == this) Get = nullptr;
}

// ---- life cycle ----

void GMMainMenu::Install() {
    kvGameMode::Install();
    GlobalsCommon::AddBackground(this, true);
    _main = PlainNode("main");
    AddChild(_main);
    const int pack = GMGame::_id_pack;
    Pack* played = pack >= 0 ? Packs::GetPack(pack) : nullptr;
    if (played == nullptr) {
        _SetupMainMenu();
        return;
    }
    bool perfect = false;
    if (played->GetNbCompletedLevels(perfect) >= played->nbLevels) {
        _SetupPackList(_NextPackInMenuOrder(pack));
    } else {
        _SetupPack(pack, GMGame::_id_level / LEVELS_PER_PAGE);
    }
}

void GMMainMenu::Uninstall() {
    kvGameMode::Uninstall();
    _gpgui.ClearNodePointers();
    _soundOffButton = _soundOnButton = nullptr;
    _main = nullptr;
}

int GMMainMenu::_NextPackInMenuOrder(int pack) {
    Pack* current = Packs::GetPack(pack);
    const int last = int(Packs::_packs.size()) - 1;
    if (current == nullptr || last < 0) return -1;
    Pack* next = Packs::GetPackByMenuOrder(current->menuOrder + 1);
    if (current->menuOrder + 1 > last || next == nullptr) next = Packs::GetPackByMenuOrder(last);
    return next != nullptr ? next->id : -1;
}

// ---- pages ----

void GMMainMenu::_Show(int tag) {
    _currentPage = tag;
    if (_main == nullptr) return;
    if (engine::Node* page = _main->GetChildByTag(tag)) {
        NodeAnim::Show(page, engine::Vec2(0, -Visible().height), engine::Vec2::ZERO, true, PAGE_SECONDS, 0);
    }
}

void GMMainMenu::_Hide(int tag) {
    if (_main == nullptr) return;
    engine::Node* page = _main->GetChildByTag(tag);
    if (page == nullptr) return;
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
    if (engine::Sprite* text = engine::Sprite::Create(title)) {
        text->SetName("title");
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
    _gpgui.CreateNodes(340, buttons, 0);
    page->AddChild(buttons);
    AddOnscreenLayout(buttons, engine::Vec2(0.5f, 0.3975f), engine::Vec2(0.5f, 0.5f), engine::Size(1, -1),
                      engine::Size(-1, 0.535f));

    auto* bottom = kvUILayoutableNode::create("bottom_node");
    bottom->SetCascadeOpacityEnabled(true);
    _AddSocialButtons(engine::Vec2(40, 40), bottom, false);
    _soundOffButton = MenuWidgets::Button("img/sound_on.png", "sound_off", engine::Vec2(292, 40), bottom);
    _soundOnButton = MenuWidgets::Button("img/sound_off.png", "sound_on", engine::Vec2(292, 40), bottom);
    _ApplySoundState();
    page->AddChild(bottom);
    AddOnscreenLayout(bottom, engine::Vec2(0, 0), engine::Vec2(0, 0), engine::Size(-1, 0.13f), engine::Size(0.5f, -1));

    _Show(PAGE_MAIN_MENU);
}

void GMMainMenu::_AddSocialButtons(const engine::Vec2& position, engine::Node* parent, bool inMessageBox) {
    const char* images[] = {"img/mail_button.png", "img/facebook.png", "img/twitter.png"};
    const char* messages[] = {"mail", "fb", "twitter"};
    for (int n = 0; n < 3; ++n) {
        const std::string message = std::string(inMessageBox ? "mbnc:" : "") + messages[n];
        MenuWidgets::Button(images[n], message, position + engine::Vec2(84.0f * float(n), 0), parent);
    }
}

void GMMainMenu::_ApplySoundState() {
    const bool on = SaveLegacy::Get == nullptr || SaveLegacy::Get->sfx;
    if (_soundOffButton != nullptr) _soundOffButton->SetVisible(on);
    if (_soundOnButton != nullptr) _soundOnButton->SetVisible(!on);
}

float GMMainMenu::_GetPackTextSize() {
    const std::string code = kvLoc::GetLanguageAsString(kvLoc::Get != nullptr ? kvLoc::Get->GetLanguage() : 0);
    if (code == "ru") return 0.406f;
    if (code == "ja") return 0.377f;
    return 0.435f;
}

void GMMainMenu::_SetupPackList(int packToCentre) {
    if (_main == nullptr) return;
    const engine::Size visible = Visible();
    const float W = visible.width, H = visible.height;
    _scrollSpeed = 0;
    _main->RemoveChildByTag(PAGE_PACK_LIST, true);
    engine::Node* page = PlainNode("hey_packlist", PAGE_PACK_LIST);
    _main->AddChild(page);
    auto* list = kvUILayoutableNode::create("packlist");
    list->SetCascadeOpacityEnabled(true);
    page->AddChild(list);
    engine::Node* moving = PlainNode("moving_node", MOVING_NODE_TAG);
    list->AddChild(moving);
    engine::Node* sbn = PlainNode("sbn", SBN_TAG);
    engine::Node* text = PlainNode("text", TEXT_TAG);
    moving->AddChild(sbn);
    moving->AddChild(text, 1);

    struct Group {
        int first, count;
    } const groups[] = {{0, 5}, {5, 5}, {10, 4}, {14, 4}};
    const float top = float(int(H - 60)) - 30;
    float y = top;
    float bottom = y;
    float centreY = 0;
    bool centre = false;
    for (size_t g = 0; g < 4; ++g) {
        Pack* first = Packs::GetPackByMenuOrder(groups[g].first);
        if (first == nullptr) continue;
        engine::Sprite* header = FrameSprite("img/pack_bg.png");
        header->SetPosition(W / 2, y);
        header->SetAnchorPoint(engine::Vec2(0.5f, 1));
        header->SetScaleY(g < 2 ? 1.15f : 1.0f);
        header->SetColor(TowardsWhite(PackColor(*first), 0.75f));
        sbn->AddChild(header);
        if (kvLabel* name = Label(first->config.GetName(), _GetPackTextSize(), engine::Vec2(0.5f, 0.5f),
                                  engine::Vec2(W / 2, y - 36))) {
            text->AddChild(name);
        }
        const bool three = first->config.maxBridges == 3, eight = first->config.nbDirections == 8;
        const float iconY = y - 106;
        engine::Sprite* bridges = FrameSprite(three ? "img/3_bridges.png" : "img/2_bridges.png");
        bridges->SetPosition(W / 2 - 280, iconY);
        sbn->AddChild(bridges);
        if (kvLabel* label = Label(MenuWidgets::Text(three ? TextIds::BRIDGES_3 : TextIds::BRIDGES_2), 0.29f,
                                   engine::Vec2(0, 0.5f), engine::Vec2(W / 2 - 280 + 50, iconY))) {
            text->AddChild(label);
        }
        engine::Sprite* diago = FrameSprite(eight ? "img/diago.png" : "img/no_diago.png");
        diago->SetPosition(W / 2 + 20, iconY);
        sbn->AddChild(diago);
        if (kvLabel* label = Label(MenuWidgets::Text(eight ? TextIds::DIAGONALS : TextIds::NO_DIAGONALS), 0.29f,
                                   engine::Vec2(0, 0.5f), engine::Vec2(W / 2 + 20 + 50, iconY))) {
            text->AddChild(label);
        }
        y -= 240;
        for (int i = 0; i < groups[g].count; ++i) {
            Pack* pack = Packs::GetPackByMenuOrder(groups[g].first + i);
            if (pack == nullptr) continue;
            _ShowPackItem(*pack, engine::Vec2(W / 2, y + 40), sbn, text);
            if (pack->id == packToCentre) {
                centre = true;
                centreY = y + 40;
            }
            bottom = y + 40 - 44;  // half a row button below its centre
            y -= 100;
        }
    }

    AddOnscreenLayout(list, engine::Vec2(0.5f, 1), engine::Vec2(0.5f, 1), engine::Size(1, -1), engine::Size(-1, -1));
    const float scale = list->GetScaleY() > 0 ? list->GetScaleY() : 1.0f;
    // The whole list can be brought on screen: its last row rises to the bottom margin.
    const float length = top - bottom;
    const float margin = 40 + (Ads::Get != nullptr ? Ads::Get->GetBannerTopAsRatio() : 0.0f) * H;
    _scrollMin = SCROLL_MINIMUM;
    _scrollMax = std::max(0.0f, length - (H - margin) / scale);
    const float target = centre ? (top - centreY) - H / (2 * scale) : 0.0f;
    // Centring never opens the gap above the first group that a finger may pull.
    moving->SetPositionY(std::min(std::max(target, 0.0f), _scrollMax));
    _scrollStart = moving->GetPositionY();
    _highlightedPack = -1;

    AddBackButton(page, "openmainmenu", true);
    _Show(PAGE_PACK_LIST);
}

void GMMainMenu::_ShowPackItem(Pack& pack, const engine::Vec2& p, engine::Node* buttons, engine::Node* labels) {
    std::string name = pack.GenerateFullName();
    if (pack.id >= 8) name += " 2";
    const engine::Color3B c = PackColor(pack);
    auto add = [&](engine::Node* parent, engine::Node* node) {
        if (node == nullptr) return;
        node->SetTag(pack.id);
        parent->AddChild(node);
    };
    engine::Sprite* button = FrameSprite("img/menu_button.png");
    button->SetColor(c);
    button->SetPosition(p);
    add(buttons, button);
    add(labels, Label(name, _GetPackTextSize(), engine::Vec2(0, 0.5f),
                      engine::Vec2(p.x - 0.34f * button->GetContentSize().width, p.y)));

    if (!pack.sizes.empty()) {
        const XY from = pack.sizes.front(), to = pack.sizes.back();
        add(labels, Label(GameTexts::FormatInts(MenuWidgets::Text(TextIds::SIZE_FROM), {from.x, from.y}), 0.29f,
                          engine::Vec2(1, 0.5f), engine::Vec2(p.x + 218, p.y + 16)));
        add(labels, Label(GameTexts::FormatInts(MenuWidgets::Text(TextIds::SIZE_TO), {to.x, to.y}), 0.29f,
                          engine::Vec2(1, 0.5f), engine::Vec2(p.x + 218, p.y - 16)));
    }

    const float m = Visible().width / 2 - 270;
    engine::Sprite* completion = FrameSprite("img/completion.png");
    completion->SetColor(c);
    completion->SetPosition(m, p.y);
    add(buttons, completion);
    bool perfect = false;
    const int solved = pack.GetNbCompletedLevels(perfect);
    add(labels, Label(std::to_string(solved), 0.348f, engine::Vec2(0.5f, 0.5f), engine::Vec2(m + 4, p.y + 16)));
    add(labels, Label(std::to_string(pack.nbLevels), 0.348f, engine::Vec2(0.5f, 0.5f), engine::Vec2(m + 4, p.y - 16)));
    if (perfect && solved == pack.nbLevels) {
        engine::Sprite* star = FrameSprite("img/level_star.png");
        star->SetScale(0.75f);
        star->SetPosition(m - 8, p.y + 12);
        star->SetName("pack_star");
        add(buttons, star);
    }

    engine::Sprite* playBg = FrameSprite("img/btn_bg.png");
    playBg->SetColor(c);
    playBg->SetPosition(Visible().width - m, p.y);
    add(buttons, playBg);
    engine::Sprite* play = FrameSprite("img/play.png");
    play->SetPosition(Visible().width - m, p.y);
    add(buttons, play);
}

void GMMainMenu::CreateLevelSprites(int level, PackCommon& pack, ELevelState state, engine::Sprite*& tile,
                                    engine::Sprite*& star, engine::Sprite*& done, kvLabel*& number) {
    tile = FrameSprite("img/level_button.png");
    tile->SetColor(pack.GetLevelColor(level));
    done = state > LEVEL_NOT_SOLVED ? FrameSprite("img/level_done.png") : nullptr;
    star = state > LEVEL_SOLVED ? FrameSprite("img/level_star.png") : nullptr;
    char text[16];
    std::snprintf(text, sizeof text, "%02d", level + 1);
    number = kvLabel::createWithBMFont("numbers.fnt", text);
    if (number != nullptr) {
        number->SetAnchorPoint(engine::Vec2(1, 0));
        number->SetPosition(46, -56);
        number->SetScale(0.58f);
    }
}

void GMMainMenu::_SetupPack(int packId, int levelPage) {
    if (_main == nullptr) return;
    Pack* pack = Packs::GetPack(packId);
    if (pack == nullptr) {
        if (Packs::_packs.empty()) return;
        pack = Packs::_packs.front().get();
    }
    const engine::Size visible = Visible();
    const float W = visible.width, H = visible.height;
    _levelPage = std::max(levelPage, 0);
    _main->RemoveChildByTag(PAGE_PACK_VIEW, true);
    _currentPack = pack->id;
    _highlightedLevel = -1;
    engine::Node* page = PlainNode("packview", PAGE_PACK_VIEW);
    _main->AddChild(page);

    auto* title = kvUILayoutableNode::create("pack_title");
    title->SetCascadeOpacityEnabled(true);
    std::string name = pack->GenerateFullName();
    if (pack->id >= 8) name += " 2";
    kvLabel* full = Label(name, 1, engine::Vec2(0.5f, 0.5f), engine::Vec2::ZERO);
    if (full != nullptr) title->AddChild(full);
    if (kvLabel* variant = Label(pack->config.GetName(), 0.7f, engine::Vec2(0.5f, 0.5f), engine::Vec2::ZERO)) {
        variant->SetPositionY(-(full != nullptr ? full->GetContentSize().height : 0.0f));
        title->AddChild(variant);
    }
    page->AddChild(title);
    AddOnscreenLayout(title, engine::Vec2(0.5f, 0.87f), engine::Vec2(0.5f, 1), engine::Size(0.8f, -1),
                      engine::Size(-1, 0.1f));

    auto* icons = kvUILayoutableNode::create("pack_title");
    icons->SetCascadeOpacityEnabled(true);
    icons->AddChild(FrameSprite(pack->config.maxBridges == 3 ? "img/3_bridges.png" : "img/2_bridges.png"));
    engine::Sprite* diago = FrameSprite(pack->config.nbDirections == 8 ? "img/diago.png" : "img/no_diago.png");
    diago->SetPositionX(-76);
    icons->AddChild(diago);
    page->AddChild(icons);
    AddOnscreenLayout(icons, engine::Vec2(1, 1), engine::Vec2(1, 0.85f), engine::Size(-1, 0.13f), engine::Size(-1, -1));

    engine::Node* mnc = PlainNode("mnc", MNC_TAG);
    page->AddChild(mnc);
    engine::Node* moving = PlainNode("moving_node", MOVING_NODE_TAG);
    moving->SetPositionX(-float(_GetXPositionFromPage(_levelPage)));
    mnc->AddChild(moving);
    const float b = Ads::Get != nullptr ? Ads::Get->GetBannerTopAsRatio() : 0.0f;
    const float s = std::min(W * 0.8f / PAGE_WIDTH, (0.77f - b) * H / 630.0f);
    mnc->SetScale(s);
    mnc->SetPosition(W / 2 - 189 * s, 315 * s + (b + 0.77f) * H / 2);

    const uint8_t* save = pack->GetSave();
    const int pages = pack->nbLevels > 19 ? pack->nbLevels / LEVELS_PER_PAGE : 0;
    for (int i = 0; i < pages; ++i) {
        engine::Node* levels = PlainNode("page", i);
        levels->SetPositionX(float(_GetXPositionFromPage(i)));
        moving->AddChild(levels);
        const XY size = pack->GetConfig(LEVELS_PER_PAGE * i).size;
        char sizeText[32];
        std::snprintf(sizeText, sizeof sizeText, "%dx%d", size.x, size.y);
        if (kvLabel* label = Label(sizeText, 0.435f, engine::Vec2(0.5f, 0.5f), engine::Vec2(189, 126))) {
            label->SetName("size");
            levels->AddChild(label);
        }
        engine::Node* tiles = PlainNode("tiles", TILES_TAG);
        levels->AddChild(tiles);
        engine::Node* numbers = PlainNode("num", TEXT_TAG);
        levels->AddChild(numbers, 1);
        for (int j = 0; j < 5; ++j) {
            for (int k = 0; k < 4; ++k) {
                const int level = LEVELS_PER_PAGE * i + 4 * j + k;
                const ELevelState state = save != nullptr ? ELevelState(save[level]) : LEVEL_NOT_SOLVED;
                engine::Sprite *tile = nullptr, *star = nullptr, *done = nullptr;
                kvLabel* number = nullptr;
                CreateLevelSprites(level, *pack, state, tile, star, done, number);
                const engine::Vec2 at(TILE_STEP * float(k), -TILE_STEP * float(j));
                tile->SetPosition(at);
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
                    number->SetPosition(number->GetPosition() + at);
                    numbers->AddChild(number, 0, level);
                }
            }
        }
    }
    AddBackButton(page, "openpacklist", true);
    _Show(PAGE_PACK_VIEW);
}

engine::Node* GMMainMenu::AddBackButton(engine::Node* parent, const char* message, bool withLayout) {
    if (parent == nullptr) return nullptr;
    parent->RemoveChildByName("backbutton", true);
    auto* holder = kvUILayoutableNode::create("backbutton");
    holder->SetCascadeOpacityEnabled(true);
    engine::Node* button = MenuWidgets::Button("img/back_button.png", message, engine::Vec2::ZERO, holder);
    parent->AddChild(holder, 10);
    if (withLayout) {
        AddOnscreenLayout(holder, engine::Vec2(0, 1), engine::Vec2(0, 0.85f), engine::Size(-1, 0.13f),
                          engine::Size(0.3f, -1));
    }
    return button;
}

engine::Node* GMMainMenu::GetMovingNode() const {
    if (_main == nullptr) return nullptr;
    engine::Node* page = _main->GetChildByTag(_currentPage);
    if (page == nullptr) return nullptr;
    if (_currentPage == PAGE_PACK_LIST) {
        engine::Node* list = page->GetChildByName("packlist");
        return list != nullptr ? list->GetChildByTag(MOVING_NODE_TAG) : nullptr;
    }
    if (_currentPage == PAGE_PACK_VIEW) {
        engine::Node* mnc = page->GetChildByTag(MNC_TAG);
        return mnc != nullptr ? mnc->GetChildByTag(MOVING_NODE_TAG) : nullptr;
    }
    return nullptr;
}

// ---- selections ----

void GMMainMenu::_PackSelected(int pack) {
    _SetupPack(pack, -1);
    _Hide(PAGE_PACK_LIST);
}

void GMMainMenu::_LevelSelected(int level) {
    _currentPage = 0;
    _Hide(PAGE_PACK_VIEW);
    GMGame::LaunchLevel(_currentPack, level);
}

void GMMainMenu::_StartTuto() {
    _currentPage = -1;
    _Hide(PAGE_MAIN_MENU);
    GMGame::LaunchLevel(Tutorial::LEVEL_ID, Tutorial::LEVEL_ID);
}

int GMMainMenu::_NbLevelPages() const {
    Pack* pack = Packs::GetPack(_currentPack);
    return pack != nullptr ? pack->nbLevels / LEVELS_PER_PAGE : 0;
}

void GMMainMenu::_AnimateToNewPage(float speed) {
    engine::Node* moving = GetMovingNode();
    if (moving == nullptr) return;
    const float target = -float(_GetXPositionFromPage(_levelPage));
    const float duration = std::min(std::max(std::fabs(target - moving->GetPositionX()) / speed, 0.2f), 2.0f);
    moving->StopAllActions();
    moving->RunAction(engine::EaseExponentialOut::Create(
        engine::MoveTo::Create(duration, engine::Vec2(target, moving->GetPositionY()))));
}

int GMMainMenu::_PackToCentre() const {
    if (_currentPack >= 0) return _currentPack;
    const int n = int(Packs::_packs.size());
    for (int pass = 0; pass < 2; ++pass) {
        for (int order = 0; order < n; ++order) {
            Pack* pack = Packs::GetPackByMenuOrder(order);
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
    if (!MenuWidgets::IsBoxOpen()) {
        if (_currentPage == PAGE_PACK_VIEW) {
            _UpdatePackView();
        } else if (_currentPage == PAGE_PACK_LIST && _pageOfLastFrame == PAGE_PACK_LIST) {
            _UpdatePackList(dt);
        }
    }
    _pageOfLastFrame = _currentPage;
}

void GMMainMenu::_UpdatePackView() {
    engine::Node* moving = GetMovingNode();
    if (moving == nullptr) {
        KV_LOG(kTag, "could not find moving node");
        return;
    }
    engine::Node* levels = moving->GetChildByTag(_levelPage);
    kvInput* input = kvInput::Get;
    const int n = input != nullptr ? input->GetGestureCount() : 0;
    const float W = Visible().width;
    const float scale = moving->GetParent() != nullptr && moving->GetParent()->GetScaleX() > 0
                            ? moving->GetParent()->GetScaleX()
                            : 1.0f;
    _highlightedLevel = -1;
    for (int i = 0; i < n; ++i) {
        kvGesture* gesture = input->GetGesture(i);
        if (gesture == nullptr) continue;
        const engine::Vec2 d = gesture->GetDistance();
        if (gesture->_maxDisplacement.Length() < TAP_DISTANCE) {
            engine::Node* tiles = levels != nullptr ? levels->GetChildByTag(TILES_TAG) : nullptr;
            engine::Node* tile =
                tiles != nullptr ? kvStage2d::FindChildrenContainingPoint(tiles, gesture->GetLastPosition(), true)
                                 : nullptr;
            // Empty space between or around the tiles starts nothing.
            if (tile == nullptr || tile->GetTag() < 0) continue;
            _highlightedLevel = tile->GetTag();
            if (gesture->_ended) {
                PlayTapSound();
                _LevelSelected(_highlightedLevel);
                return;
            }
        } else if (gesture->_ended) {
            const engine::Vec2 v = gesture->GetVelocity();
            const float speed = std::min(std::max(std::fabs(v.x), 100.0f), 10000.0f) / scale;
            if (d.x > 0.1f * W && _levelPage > 0) {
                --_levelPage;
            } else if (d.x < -0.1f * W && _levelPage < _NbLevelPages() - 1) {
                ++_levelPage;
            }
            _AnimateToNewPage(speed);
        } else if (gesture->_maxDisplacement.Length() > 0) {
            // The pages follow the finger, whatever scale they are drawn at.
            moving->StopAllActions();
            moving->SetPositionX(d.x / scale - float(_GetXPositionFromPage(_levelPage)));
        }
    }
    if (levels == nullptr) return;
    if (engine::Node* numbers = levels->GetChildByTag(TEXT_TAG)) {
        for (engine::Node* number : numbers->GetChildren()) {
            if (auto* label = dynamic_cast<kvLabel*>(number)) {
                label->setColor(number->GetTag() == _highlightedLevel ? GlobalsCommon::GetNiceColor(NICE_LIGHT_GREY)
                                                                       : engine::Color3B::WHITE);
            }
        }
    }
}

void GMMainMenu::_UpdatePackList(float dt) {
    engine::Node* moving = GetMovingNode();
    if (moving == nullptr) {
        KV_LOG(kTag, "could not find pack list?");
        return;
    }
    engine::Node* sbn = moving->GetChildByTag(SBN_TAG);
    engine::Node* text = moving->GetChildByTag(TEXT_TAG);
    if (sbn == nullptr || text == nullptr) {
        KV_LOG(kTag, "no sbn in packlist?");
        return;
    }
    const float scale = moving->GetParent() != nullptr && moving->GetParent()->GetScaleY() > 0
                            ? moving->GetParent()->GetScaleY()
                            : 1.0f;
    kvInput* input = kvInput::Get;
    const int n = input != nullptr ? input->GetGestureCount() : 0;
    _highlightedPack = -1;
    for (int i = 0; i < n; ++i) {
        kvGesture* gesture = input->GetGesture(i);
        if (gesture == nullptr) continue;
        if (gesture->_isNew && i == 0) _scrollStart = moving->GetPositionY();
        if (gesture->_maxDisplacement.Length() < TAP_DISTANCE) {
            engine::Node* row = kvStage2d::FindChildrenContainingPoint(sbn, gesture->GetLastPosition(), true);
            if (row == nullptr) continue;
            _highlightedPack = row->GetTag();
            if (gesture->_ended && row->GetTag() != -1) {
                PlayTapSound();
                _PackSelected(row->GetTag());
                return;
            }
        }
    }
    for (engine::Node* label : text->GetChildren()) {
        if (auto* l = dynamic_cast<kvLabel*>(label)) {
            l->setColor(label->GetTag() == _highlightedPack && _highlightedPack >= 0
                            ? GlobalsCommon::GetNiceColor(NICE_LIGHT_GREY)
                            : engine::Color3B::WHITE);
        }
    }
    float y = moving->GetPositionY();
    if (n > 0) {
        // The first finger drives the list, moving it as far as it moves on screen.
        kvGesture* gesture = input->GetGesture(0);
        y = std::min(std::max(_scrollStart + gesture->GetDistance().y / scale, _scrollMin), _scrollMax);
        _scrollSpeed = gesture->GetVelocity().y / scale;
    } else {
        // A wheel notch pushes the list as a short fling would; turning it towards the player
        // brings the lower rows up.
        if (_wheel != 0) _scrollSpeed -= _wheel * WHEEL_SPEED / scale;
        _scrollSpeed *= std::min(std::max(1 - 5 * dt, 0.0f), 1.0f);
        y = std::min(std::max(y + _scrollSpeed * dt, _scrollMin), _scrollMax);
        _scrollStart = y;
    }
    moving->SetPositionY(y);
}

// ---- messages ----

bool GMMainMenu::UICallback(const std::string& original) {
    const bool boxOpen = MenuWidgets::IsBoxOpen();
    std::string message = original;
    // The gate reads the message as it came. The back key is never dropped: it is what closes an
    // open box.
    if (original.rfind("mb:", 0) == 0) {
        if (!boxOpen) return true;
        MenuWidgets::HideBox();
        message = original.substr(3);
    } else if (original.rfind("mbnc:", 0) == 0) {
        if (!boxOpen) return true;
        message = original.substr(5);
    } else if (boxOpen && original != "kvgame:back") {
        return true;
    }
    if (message.rfind("options:gpgui:", 0) == 0) return _gpgui.UICallback(message.substr(14));

    if (message == "kvgame:back") {
        if (_currentPage == PAGE_PACK_VIEW) return UICallback("openpacklist");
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
    if (message == "quitgame") {
        if (kvGame::Get != nullptr) kvGame::Get->Quit();
        return true;
    }
    if (message == "close") return true;
    if (message == "play") {
        const bool tutorialSeen = SaveLegacy::Get != nullptr && SaveLegacy::Get->tutorialDone;
        return UICallback(Packs::GetTotalCompletedLevels() == 0 && !tutorialSeen ? "askshowtuto" : "openpacklist");
    }
    if (message == "askshowtuto") {
        const std::string ask = MenuWidgets::Text(TextIds::ASK_SHOW_TUTO), yes = MenuWidgets::Text(TextIds::YES),
                          no = MenuWidgets::Text(TextIds::NO);
        MenuWidgets::ShowBox(ask, yes.c_str(), "mb:howtoplay", no.c_str(), "mb:openpacklist", false, true, 0);
        return true;
    }
    if (message == "openpacklist") {
        _SetupPackList(_PackToCentre());
        _Hide(PAGE_PACK_VIEW);
        _Hide(PAGE_MAIN_MENU);
        return true;
    }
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
        if (box != nullptr) _AddSocialButtons(engine::Vec2(visible.width / 2 - 84, visible.height - 150), box, true);
        return true;
    }
    if (message == "closeinfo") {
        MenuWidgets::HideBox();
        return true;
    }
    if (message == "sound_on" || message == "sound_off") {
        if (SaveLegacy::Get != nullptr) SaveLegacy::Get->SetSFX(message == "sound_on");
        _ApplySoundState();
        return true;
    }
    if (message.rfind("promo:", 0) == 0) return true;
    return false;
}

// ---- rebuilding ----

void GMMainMenu::_Rebuild() {
    if (_main == nullptr) return;
    const int page = _currentPage;
    engine::Node* moving = GetMovingNode();
    const float y = moving != nullptr ? moving->GetPositionY() : 0.0f;
    if (page == PAGE_MAIN_MENU) {
        _SetupMainMenu();
    } else if (page == PAGE_PACK_LIST) {
        const float speed = _scrollSpeed;
        _SetupPackList(-1);
        if (engine::Node* list = GetMovingNode()) list->SetPositionY(std::min(std::max(y, _scrollMin), _scrollMax));
        _scrollStart = y;
        _scrollSpeed = speed;
    } else if (page == PAGE_PACK_VIEW) {
        _SetupPack(_currentPack, _levelPage);
    } else {
        return;
    }
    if (engine::Node* shown = _main->GetChildByTag(page)) {
        shown->StopAllActions();
        shown->SetPosition(engine::Vec2::ZERO);
        shown->SetOpacity(255);
    }
}

void GMMainMenu::OnResolutionChange() { _Rebuild(); }

// The main menu shows no progress: rebuilding it would only cut short a press under way.
void GMMainMenu::OnProgressChanged() {
    if (_currentPage == PAGE_PACK_LIST || _currentPage == PAGE_PACK_VIEW) _Rebuild();
}
