#pragma once
// The whole game on the headless backend, driven as a player drives it: touches and keys go in
// through the engine's input queue, and buttons are pressed by a touch at their centre.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "game/SpanGameFixture.h"
#include "engine/platform/Director.h"
#include "engine/platform/Event.h"
#include "engine/platform/View.h"
#include "engine/scene/MenuItem.h"
#include "engine/scene/Node.h"
#include "framework/core/kvLoc.h"
#include "framework/ui/kvLabel.h"
#include "game/board/GMGame.h"
#include "game/menus/GMMainMenu.h"
#include "game/menus/MenuWidgets.h"
#include "game/progress/Packs.h"
#include "game/progress/SaveLegacy.h"

namespace menutest {

class MenuFixture : public SpanGameFixture {
protected:
    void TearDown() override {
        SpanGameFixture::TearDown();
        unsetenv("LC_ALL");
    }
    // The game launched on the main menu, the first page settled. French with `french`.
    void Start(int width = 720, int height = 1280, bool french = false) {
        if (french) setenv("LC_ALL", "fr_FR.UTF-8", 1);
        Launch(width, height);
        ASSERT_TRUE(RunToGameMode());
        Settle();
    }
    // Past a page's slide (a quarter of a second).
    void Settle(int frames = 20) {
        for (int i = 0; i < frames; ++i) Frame();
    }
    GMMainMenu* MainMenu() const { return dynamic_cast<GMMainMenu*>(game->GetCurGameMode()); }
    GMGame* Play() const { return dynamic_cast<GMGame*>(game->GetCurGameMode()); }
    int Page() const { return MainMenu() != nullptr ? MainMenu()->GetCurrentPage() : -100; }
    // Frames until the game shows mode `id`; false when it did not come.
    bool RunToMode(int id, int maxFrames = 300) {
        for (int i = 0; i < maxFrames && (game->GetCurGameModeId() != id || game->GetCurGameMode() == nullptr); ++i)
            Frame();
        return game->GetCurGameModeId() == id && game->GetCurGameMode() != nullptr;
    }

    // Touches in design space (one unit per pixel, y up); the backend takes window pixels, y down.
    void Down(const engine::Vec2& at, int id = 1) { _run.Down(at, id); }
    void Move(const engine::Vec2& at, int id = 1) { _run.Move(at, id); }
    void Up(const engine::Vec2& at, int id = 1) { _run.Up(at, id); }
    void Tap(const engine::Vec2& at) { _run.Tap(at); }
    // A finger from `from` to `to` in `steps` frames, lifted (or not) at the end.
    void Drag(const engine::Vec2& from, const engine::Vec2& to, int steps = 6, bool lift = true) {
        _run.Drag(from, to, steps, lift);
    }
    void BackKey() {
        _run.Key(engine::EKeyCode::KEY_BACK, true);
        Frame();
        _run.Key(engine::EKeyCode::KEY_BACK, false);
        Frame();
    }

    static bool ShownOnScreen(engine::Node* node) {
        for (engine::Node* n = node; n != nullptr; n = n->GetParent()) {
            if (!n->IsVisible()) return false;
        }
        return true;
    }
    static engine::Vec2 WorldCentre(engine::Node* node) {
        const engine::Size s = node->GetContentSize();
        return node->ConvertToWorldSpace(engine::Vec2(s.width * 0.5f, s.height * 0.5f));
    }
    // The visible button that sends `message`, or null.
    engine::Node* FindButton(const std::string& message) const {
        engine::Node* found = nullptr;
        game->GetScene()->Enumerate([&](engine::Node* n) {
            if (found == nullptr && n->GetName() == message && dynamic_cast<engine::MenuItem*>(n) != nullptr &&
                ShownOnScreen(n)) {
                found = n;
            }
        });
        return found;
    }
    void Press(const std::string& message) {
        engine::Node* button = FindButton(message);
        ASSERT_NE(button, nullptr) << message;
        Tap(WorldCentre(button));
    }
    bool BoxOpen() const { return MenuWidgets::IsBoxOpen(); }
    // The text of the open box.
    std::string BoxText() const {
        engine::Node* box = game->GetScene()->GetChildByName(MenuWidgets::BOX_NAME);
        auto* label = box != nullptr ? box->GetChildByName<kvLabel>("label") : nullptr;
        return label != nullptr ? label->rawText : "";
    }
    static std::string Text(const char* id) { return kvLoc::Get->GetText(id); }

    engine::Node* PageNode(int tag) const { return MainMenu()->GetMainNode()->GetChildByTag(tag); }
    // A pack's row button in the pack list (the first node tagged with the pack).
    engine::Node* PackRow(int pack) const {
        engine::Node* moving = MainMenu()->GetMovingNode();
        engine::Node* sbn = moving != nullptr ? moving->GetChildByTag(GMMainMenu::SBN_TAG) : nullptr;
        return sbn != nullptr ? sbn->GetChildByTag(pack) : nullptr;
    }
    engine::Node* Tile(int level) const {
        engine::Node* moving = MainMenu()->GetMovingNode();
        engine::Node* page = moving != nullptr ? moving->GetChildByTag(level / GMMainMenu::LEVELS_PER_PAGE) : nullptr;
        engine::Node* tiles = page != nullptr ? page->GetChildByTag(GMMainMenu::TILES_TAG) : nullptr;
        return tiles != nullptr ? tiles->GetChildByTag(level) : nullptr;
    }
    // From the main menu to the pack list, answering "no" to the tutorial question if it comes.
    void OpenPackList() {
        Press("play");
        if (BoxOpen()) Press("mb:openpacklist");
        Settle();
        ASSERT_EQ(Page(), GMMainMenu::PAGE_PACK_LIST);
    }
    void OpenPack(int pack) {
        OpenPackList();
        engine::Node* row = PackRow(pack);
        ASSERT_NE(row, nullptr);
        ScrollTo(row);
        Tap(WorldCentre(PackRow(pack)));
        Settle();
        ASSERT_EQ(Page(), GMMainMenu::PAGE_PACK_VIEW);
        ASSERT_EQ(MainMenu()->GetCurrentPack(), pack);
    }
    // Drags the pack list until the row is in the middle third of the screen.
    void ScrollTo(engine::Node* row) {
        const float height = engine::Director::Get().GetView()->GetFrameSize().height;
        for (int guard = 0; guard < 20; ++guard) {
            const float y = WorldCentre(row).y;
            if (y > height / 3.0f && y < height * 2 / 3.0f) break;
            const float step = std::max(-300.0f, std::min(300.0f, height / 2.0f - y));
            const engine::Vec2 start(40, height / 2.0f - step / 2);
            Drag(start, start + engine::Vec2(0, step), 10);
            Settle(60);
        }
    }
    SaveLegacy& Progress() { return *game->_progress; }
};

}  // namespace menutest
