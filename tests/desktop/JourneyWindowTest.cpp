// Journeys through the game in a real window, played only through events pushed into SDL's queue
// (mouse buttons and motion, keys, window resizes), each ending in a screenshot under
// $SPANWISE_JOURNEY_SHOTS (else the test's own folder) and a check of what the picture shows.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "GameWindowFixture.h"
#include "engine/platform/Director.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/Image.h"
#include "engine/scene/MenuItem.h"
#include "framework/core/kvLoc.h"
#include "framework/ui/kvLabel.h"
#include "game/board/GMGame.h"
#include "game/menus/GMMainMenu.h"
#include "game/menus/MsgBox.h"
#include "framework/online/kvAds.h"
#include "framework/online/kvAdsDesktop.h"
#include "framework/online/kvGPG.h"
#include "framework/online/kvGPGDesktop.h"
#include "game/progress/Packs.h"
#include "game/progress/SaveLegacy.h"
#include "game/board/Tutorial.h"

namespace {

class JourneyWindowTest : public GameWindowFixture {
protected:
    void BeforeStart(SpanGame& game) override { OnLevel(game, 0, 0); }
    void Key(SDL_Keycode sym, bool down) {
        SDL_Event e{};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.common.timestamp = SDL_GetTicks();
        e.key.windowID = Window();
        e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
        e.key.keysym.sym = sym;
        e.key.keysym.scancode = SDL_GetScancodeFromKey(sym);
        // The modifiers held ride on every key event, as SDL sends them.
        const Uint16 mod = sym == SDLK_LCTRL ? KMOD_LCTRL : sym == SDLK_LSHIFT ? KMOD_LSHIFT : 0;
        if (down) _mods = Uint16(_mods | mod);
        e.key.keysym.mod = _mods;
        if (!down) _mods = Uint16(_mods & ~mod);
        SDL_PushEvent(&e);
    }
    Uint16 _mods = 0;
    // Ctrl+Z, or Ctrl+Shift+Z.
    void CtrlZ(bool shift) {
        Key(SDLK_LCTRL, true);
        if (shift) Key(SDLK_LSHIFT, true);
        Key(SDLK_z, true);
        Frame();
        Key(SDLK_z, false);
        if (shift) Key(SDLK_LSHIFT, false);
        Key(SDLK_LCTRL, false);
        Frames(2);
    }
    // The window resized as a window manager would: the size changes, then SDL says so.
    void Resize(int width, int height) {
        backend->GetWindow().SetWindowSize(width, height);
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.windowID = Window();
        e.window.event = SDL_WINDOWEVENT_SIZE_CHANGED;
        e.window.data1 = width;
        e.window.data2 = height;
        SDL_PushEvent(&e);
        Frames(5);
    }
    // The play mode's stage button that sends `message`.
    engine::Node* StageButton(const std::string& message) {
        engine::Node* found = nullptr;
        Board()->GetLayer()->Enumerate([&](engine::Node* n) {
            if (found == nullptr && n->GetName() == message && dynamic_cast<engine::MenuItem*>(n)) found = n;
        });
        return found;
    }
    // Every bridge of the solution, or those for which `pick` says so, dragged at its full count.
    std::vector<SolutionMove> PlaySolution(bool (*pick)(int index) = nullptr) {
        const std::vector<SolutionMove> moves = Board()->GetGrid().GetSolutionMoves();
        for (size_t k = 0; k < moves.size(); ++k) {
            if (pick != nullptr && !pick(int(k))) continue;
            for (int n = 0; n < moves[k].count; ++n) DragMouse(moves[k].from, moves[k].to);
        }
        return moves;
    }
    // Every bridge on the board as (island index, island index, count).
    std::vector<std::vector<int>> Bridges() {
        Grid& grid = Board()->GetGrid();
        std::vector<std::vector<int>> out;
        for (int i = 0; i < grid.GetNbCells(); ++i) {
            Island* island = grid.GetIsland(i);
            for (const Bridge& b : island->currentBridges) {
                if (b.island1 == island) out.push_back({b.island1->pos.x, b.island1->pos.y, b.island2->pos.x, b.island2->pos.y, b.count});
            }
        }
        std::sort(out.begin(), out.end());
        return out;
    }
    // Draws one more frame, writes it as `name`.png and answers its pixels (rows top first).
    std::vector<uint8_t> Shot(const std::string& name, int& width, int& height) {
        backend->PollEvents();
        engine::Director::Get().DrawScene(0);
        std::vector<uint8_t> pixels;
        EXPECT_TRUE(backend->ReadPixels(pixels, width, height));
        const char* folder = std::getenv("SPANWISE_JOURNEY_SHOTS");
        const std::string path = (folder != nullptr && *folder ? std::string(folder) + "/" : _folder.Path()) + name + ".png";
        engine::Image image;
        EXPECT_TRUE(image.InitWithRawData(pixels.data(), width, height));
        EXPECT_TRUE(image.SaveToFile(path)) << path;
        return pixels;
    }
    std::vector<uint8_t> Shot(const std::string& name) {
        int w = 0, h = 0;
        return Shot(name, w, h);
    }
    // How many pixels of a square around window point `at` differ from the background of the
    // board (the colour at the window's centre-left edge, which no island or bridge covers).
    static int Drawn(const std::vector<uint8_t>& pixels, int width, SDL_Point at, int radius, const uint8_t* background) {
        int n = 0;
        for (int dy = -radius; dy <= radius; ++dy) {
            for (int dx = -radius; dx <= radius; ++dx) {
                const size_t i = (size_t(at.y + dy) * size_t(width) + size_t(at.x + dx)) * 4;
                int d = 0;
                for (int c = 0; c < 3; ++c) d += std::abs(int(pixels[i + c]) - int(background[c]));
                n += d > 60;
            }
        }
        return n;
    }
    // Pixels of a square around window point `at` light in every channel (bridges, not the board).
    static int Light(const std::vector<uint8_t>& pixels, int width, SDL_Point at, int radius) {
        int n = 0;
        for (int dy = -radius; dy <= radius; ++dy) {
            for (int dx = -radius; dx <= radius; ++dx) {
                const uint8_t* p = &pixels[(size_t(at.y + dy) * size_t(width) + size_t(at.x + dx)) * 4];
                n += p[0] > 150 && p[1] > 150 && p[2] > 150;
            }
        }
        return n;
    }
    uint8_t SaveOf(int level) const { return Packs::_packs[0]->GetSave()[level]; }
};

bool EveryOther(int index) { return index % 2 == 0; }

// A hint, then the level solved: it is recorded as solved with help (1), also on disk. On the
// next level two bridges are undone with Ctrl+Z and redone with Ctrl+Shift+Z, and retry clears it.
TEST_F(JourneyWindowTest, HintUndoRedoRetry) {
    SKIP_WITHOUT_DISPLAY(started);
    OpenBoard();
    Click(StageButton("hint"));
    EXPECT_TRUE(Board()->IsHintUsed()) << "the hint button did not answer the click";
    PlaySolution();
    EXPECT_EQ(Board()->GetState(), GS_COMPLETED);
    for (int i = 0; i < 300 && BoxButton() == nullptr; ++i) Frame();
    EXPECT_EQ(SaveOf(0), 1);
    Frames(30);
    Click(BoxButton());
    Frames(30);
    ASSERT_EQ(GMGame::_id_level, 1);
    ASSERT_EQ(Board()->GetState(), GS_PLAYING);

    PlaySolution(EveryOther);
    const std::vector<std::vector<int>> placed = Bridges();
    ASSERT_GE(Board()->GetUndoCount(), 2u);
    const size_t undo = Board()->GetUndoCount();
    CtrlZ(false);
    CtrlZ(false);
    EXPECT_EQ(Board()->GetUndoCount(), undo - 2);
    EXPECT_NE(Bridges(), placed);
    CtrlZ(true);
    CtrlZ(true);
    EXPECT_EQ(Bridges(), placed) << "redo did not bring back what undo took";
    int w = 0, h = 0;
    std::vector<uint8_t> mid = Shot("journey-c-redone", w, h);
    const bool hinted = Board()->IsHintUsed();
    Click(StageButton("retry"));
    EXPECT_TRUE(Bridges().empty()) << "retry left bridges on the board";
    // One more step to undo: the cleared board; a hint taken still counts.
    EXPECT_EQ(Board()->GetUndoCount(), undo + 1);
    EXPECT_EQ(Board()->IsHintUsed(), hinted);
    std::vector<uint8_t> cleared = Shot("journey-c-retried", w, h);
    // The light strips seen at the bridges' middles after the redo are gone after the retry (the
    // dark board and its faint guide lines are all that is left there).
    int lightBefore = 0, lightAfter = 0;
    for (const auto& b : placed) {
        const SDL_Point a = Pixel(XY(b[0], b[1])), c = Pixel(XY(b[2], b[3]));
        const SDL_Point middle{(a.x + c.x) / 2, (a.y + c.y) / 2};
        lightBefore += Light(mid, w, middle, 8);
        lightAfter += Light(cleared, w, middle, 8);
    }
    EXPECT_GT(lightBefore, 20 * int(placed.size()));
    EXPECT_EQ(lightAfter, 0);
    EXPECT_EQ(SaveOf(0), 1) << "the level solved with a hint lost its record";
}

// Portrait, landscape, portrait in the middle of a level: the bridges stay, every island is
// inside the window, and the board still answers the mouse.
TEST_F(JourneyWindowTest, ResizedMidLevel) {
    SKIP_WITHOUT_DISPLAY(started);
    OpenBoard();
    const std::vector<SolutionMove> all = PlaySolution(EveryOther);
    const std::vector<std::vector<int>> placed = Bridges();
    ASSERT_FALSE(placed.empty());
    struct Step {
        int width, height;
        const char* shot;
    } steps[] = {{960, 540, "journey-d-landscape"}, {540, 960, "journey-d-portrait"}};
    for (const Step& step : steps) {
        Resize(step.width, step.height);
        int w = 0, h = 0;
        std::vector<uint8_t> pixels = Shot(step.shot, w, h);
        ASSERT_EQ(w, step.width);
        ASSERT_EQ(h, step.height);
        EXPECT_EQ(Bridges(), placed) << step.shot;
        Grid& grid = Board()->GetGrid();
        const uint8_t* background = &pixels[(size_t(h / 2) * size_t(w)) * 4];
        for (int i = 0; i < grid.GetNbCells(); ++i) {
            Island* island = grid.GetIsland(i);
            if (!island->IsIsland()) continue;
            const SDL_Point p = Pixel(island->pos);
            ASSERT_TRUE(p.x >= 8 && p.x < w - 8 && p.y >= 8 && p.y < h - 8)
                << step.shot << ": island " << island->pos.x << "," << island->pos.y << " at " << p.x << "," << p.y;
            EXPECT_GT(Drawn(pixels, w, p, 6, background), 20) << step.shot << ": nothing drawn at an island";
        }
    }
    // The rest of the level is played in the window's last shape, and it completes.
    for (size_t k = 0; k < all.size(); ++k) {
        if (EveryOther(int(k))) continue;
        for (int n = 0; n < all[k].count; ++n) DragMouse(all[k].from, all[k].to);
    }
    EXPECT_EQ(Board()->GetState(), GS_COMPLETED);
}

// The game from its loading screen, in English or in French (the system's locale).
class MenuJourneyTest : public JourneyWindowTest, public ::testing::WithParamInterface<const char*> {
protected:
    void BeforeStart(SpanGame& game) override {
        (void)game;
        // As a fresh program: no level played before (the menu opens on the level last played).
        GMGame::_id_pack = -1;
        GMGame::_id_level = -1;
        setenv("LC_ALL", GetParam(), 1);
    }
    void TearDown() override {
        JourneyWindowTest::TearDown();
        unsetenv("LC_ALL");
    }
    GMMainMenu* Menu() const { return dynamic_cast<GMMainMenu*>(game->GetCurGameMode()); }
    static bool Shown(engine::Node* node) {
        for (engine::Node* n = node; n != nullptr; n = n->GetParent())
            if (!n->IsVisible()) return false;
        return true;
    }
    engine::Node* Button(const std::string& message) {
        engine::Node* found = nullptr;
        game->GetScene()->Enumerate([&](engine::Node* n) {
            if (found == nullptr && n->GetName() == message && dynamic_cast<engine::MenuItem*>(n) && Shown(n)) found = n;
        });
        return found;
    }
    // The main menu once it has come in, and a click on Play (which a new player answers with the
    // tutorial question).
    void PressPlayOnTheMainMenu() {
        ASSERT_TRUE(Until([&] { return Menu() != nullptr && Button("play") != nullptr; })) << "no main menu";
        Frames(30);
        Click(Button("play"));
        Frames(20);
    }
    engine::Node* Tiles() {
        engine::Node* moving = Menu() ? Menu()->GetMovingNode() : nullptr;
        engine::Node* page = moving ? moving->GetChildByTag(0) : nullptr;
        return page ? page->GetChildByTag(GMMainMenu::TILES_TAG) : nullptr;
    }
    // The sprite named `name` drawn over the tile of `level` on the pack view's first page.
    engine::Node* TileMark(int level, const std::string& name) {
        engine::Node* tiles = Tiles();
        engine::Node* tile = tiles ? tiles->GetChildByTag(level) : nullptr;
        if (tile == nullptr) return nullptr;
        for (engine::Node* n : tiles->GetChildren())
            if (n->GetName() == name && n->GetPosition().x == tile->GetPosition().x && n->GetPosition().y == tile->GetPosition().y) return n;
        return nullptr;
    }
    template <typename F>
    bool Until(F ready, int frames = 600) {
        for (int i = 0; i < frames && !ready(); ++i) Frame();
        return ready();
    }
};

// Play, no tutorial, the first pack in the list, its first level solved with the mouse, "Next",
// back: the pack view marks the level solved without a hint.
TEST_P(MenuJourneyTest, APackALevelSolvedNextAndThePackViewShowsIt) {
    SKIP_WITHOUT_DISPLAY(started);
    PressPlayOnTheMainMenu();
    if (HasFatalFailure()) return;
    ASSERT_NE(Button("mb:openpacklist"), nullptr) << "Play did not offer the tutorial to a new player";
    Click(Button("mb:openpacklist"));
    Frames(30);
    ASSERT_EQ(Menu()->GetCurrentPage(), GMMainMenu::PAGE_PACK_LIST);
    // The pack row nearest the top of the window.
    engine::Node* rows = Menu()->GetMovingNode()->GetChildByTag(GMMainMenu::SBN_TAG);
    ASSERT_NE(rows, nullptr);
    engine::Node* row = nullptr;
    for (engine::Node* n : rows->GetChildren()) {
        const SDL_Point at = ToWindow(n->ConvertToWorldSpace(engine::Vec2(n->GetContentSize().width / 2, n->GetContentSize().height / 2)));
        // Rows are tagged with their pack; the group headers are not packs, nor are the puzzle rows.
        if (n->GetTag() >= 0 && n->GetTag() < PackListPage::RANDOM_ROW && at.y > 150 && at.y < HEIGHT - 150 &&
            (row == nullptr || n->GetPosition().y > row->GetPosition().y))
            row = n;
    }
    ASSERT_NE(row, nullptr);
    const int pack = row->GetTag();
    Click(row);
    Frames(30);
    ASSERT_EQ(Menu()->GetCurrentPage(), GMMainMenu::PAGE_PACK_VIEW);
    ASSERT_EQ(Menu()->GetCurrentPack(), pack);
    EXPECT_EQ(TileMark(0, "star"), nullptr);
    Click(Tiles()->GetChildByTag(0));
    ASSERT_TRUE(Until([&] { return Board() != nullptr && Board()->GetState() == GS_PLAYING; })) << "the level did not open";
    EXPECT_EQ(GMGame::_id_pack, pack);
    EXPECT_EQ(GMGame::_id_level, 0);
    Frames(10);
    PlaySolution();
    ASSERT_EQ(Board()->GetState(), GS_COMPLETED);
    ASSERT_TRUE(Until([&] { return BoxButton() != nullptr; }));
    Frames(30);
    Shot(std::string("journey-") + (std::string(GetParam()).rfind("fr", 0) == 0 ? "f" : "b") + "-completed");
    // The box speaks the game's language.
    engine::Node* box = game->GetScene()->GetChildByName(MsgBox::NODE_NAME);
    bool saysNext = false;
    const std::string next = kvLoc::Get->GetText("Next");
    box->Enumerate([&](engine::Node* n) {
        if (auto* label = dynamic_cast<kvLabel*>(n)) saysNext = saysNext || label->rawText == next;
    });
    EXPECT_TRUE(saysNext) << next;
    if (std::string(GetParam()).rfind("fr", 0) == 0) {
        EXPECT_NE(next, "Next") << "French shows the English text";
    }
    Click(BoxButton());
    Frames(30);
    EXPECT_EQ(GMGame::_id_level, 1);
    Click(StageButton("quit"));
    ASSERT_TRUE(Until([&] { return Menu() != nullptr; }));
    Frames(40);
    ASSERT_EQ(Menu()->GetCurrentPage(), GMMainMenu::PAGE_PACK_VIEW);
    EXPECT_NE(TileMark(0, "star"), nullptr) << "the pack view does not show the level solved";
    EXPECT_EQ(TileMark(1, "done"), nullptr);
    int w = 0, h = 0;
    std::vector<uint8_t> pixels = Shot(std::string("journey-") + (std::string(GetParam()).rfind("fr", 0) == 0 ? "f" : "b") + "-packview", w, h);
    // The star is drawn: the tile of level 0 has warm (yellow) pixels, level 1's none.
    auto warm = [&](int level) {
        engine::Node* tile = Tiles()->GetChildByTag(level);
        const SDL_Point c = ToWindow(tile->ConvertToWorldSpace(engine::Vec2(tile->GetContentSize().width / 2, tile->GetContentSize().height / 2)));
        int n = 0;
        for (int dy = -40; dy <= 40; ++dy)
            for (int dx = -40; dx <= 40; ++dx) {
                const uint8_t* p = &pixels[(size_t(c.y + dy) * size_t(w) + size_t(c.x + dx)) * 4];
                n += p[0] > 180 && p[1] > 140 && p[2] < 100;
            }
        return n;
    };
    EXPECT_GT(warm(0), 30);
    EXPECT_LT(warm(1), warm(0) / 4);
}

INSTANTIATE_TEST_SUITE_P(Languages, MenuJourneyTest, ::testing::Values("C", "fr_FR.UTF-8"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             return std::string(info.param).rfind("fr", 0) == 0 ? "French" : "English";
                         });

// A first launch: the loading screen, the main menu, Play offering the tutorial, "yes", and the
// tutorial played to its end with the mouse, which leads to the first level.
TEST_P(MenuJourneyTest, FirstLaunchPlaysTheTutorialToTheEnd) {
    SKIP_WITHOUT_DISPLAY(started);
    Frame();
    EXPECT_EQ(Menu(), nullptr) << "no loading screen first";
    PressPlayOnTheMainMenu();
    if (HasFatalFailure()) return;
    ASSERT_NE(Button("mb:howtoplay"), nullptr) << "Play did not offer the tutorial to a new player";
    Click(Button("mb:howtoplay"));
    ASSERT_TRUE(Until([&] { return Board() != nullptr && Board()->GetTutorial().IsRunning(); }));
    auto next = [&](const char* message) {
        ASSERT_TRUE(Until([&] { return Button(message) != nullptr; }, 300)) << message;
        Frames(30);
        Click(Button(message));
        Frames(30);
    };
    auto drag = [&](XY a, XY b) {
        DragMouse(a, b);
        Frame();
    };
    for (int i = 0; i < 3; ++i) next("mb:tuto:next");
    ASSERT_EQ(Board()->GetTutorial().GetState(), TUTO_ACTION_EIGHT);
    for (XY other : {XY(0, 2), XY(2, 0), XY(4, 2), XY(2, 4)}) {
        drag(XY(2, 2), other);
        drag(other, XY(2, 2));
    }
    drag(XY(5, 6), XY(5, 4));
    drag(XY(5, 6), XY(2, 6));
    next("mb:tuto:next");
    drag(XY(6, 2), XY(4, 2));
    ASSERT_EQ(Board()->GetTutorial().GetState(), TUTO_GO_ON);
    next("mb:tuto:closegoon");
    drag(XY(2, 0), XY(6, 0));
    drag(XY(2, 4), XY(5, 4));
    drag(XY(2, 4), XY(5, 4));
    drag(XY(5, 4), XY(5, 6));
    ASSERT_EQ(Board()->GetTutorial().GetState(), TUTO_DONE);
    ASSERT_TRUE(Until([&] { return Button("mb:tuto:endoftuto") != nullptr; }, 400));
    Frames(60);
    Shot(std::string("journey-a-") + (std::string(GetParam()).rfind("fr", 0) == 0 ? "fr" : "en") + "-tutorial-done");
    Click(Button("mb:tuto:endoftuto"));
    ASSERT_TRUE(Until([&] { return Board() != nullptr && !Board()->GetTutorial().IsRunning() && Board()->GetState() == GS_PLAYING; }));
    EXPECT_EQ(GMGame::_id_pack, 0);
    EXPECT_EQ(GMGame::_id_level, 0);
    EXPECT_TRUE(SaveLegacy::Get != nullptr && SaveLegacy::Get->tutorialDone);
    Frames(10);
    int w = 0, h = 0;
    std::vector<uint8_t> pixels = Shot(std::string("journey-a-") + (std::string(GetParam()).rfind("fr", 0) == 0 ? "fr" : "en") + "-first-level", w, h);
    // The first level's islands are drawn where the renderer puts them.
    Grid& grid = Board()->GetGrid();
    const uint8_t* background = &pixels[(size_t(h / 2) * size_t(w)) * 4];
    int islands = 0;
    for (int i = 0; i < grid.GetNbCells(); ++i) {
        if (!grid.GetIsland(i)->IsIsland()) continue;
        ++islands;
        EXPECT_GT(Drawn(pixels, w, Pixel(grid.GetIsland(i)->pos), 6, background), 20);
    }
    EXPECT_GT(islands, 1);
}

// A level solved, the sound switched off on the main menu, Escape and "yes" to the quit question:
// the game ends, and started again on the same folder it has the level solved and the sound off.
class QuitJourneyTest : public MenuJourneyTest {
protected:
    void BeforeStart(SpanGame& game) override {
        MenuJourneyTest::BeforeStart(game);
        OnLevel(game, 0, 0);
    }
    void Restart() {
        Relaunch([](SpanGame&) { GMGame::_id_pack = GMGame::_id_level = -1; });
    }
};

TEST_P(QuitJourneyTest, EscapeQuitsAndARestartKeepsProgressAndSound) {
    SKIP_WITHOUT_DISPLAY(started);
    OpenBoard();
    PlaySolution();
    ASSERT_EQ(Board()->GetState(), GS_COMPLETED);
    Frames(10);
    Click(StageButton("quit"));
    ASSERT_TRUE(Until([&] { return Menu() != nullptr; }));
    Frames(30);
    // Back to the main menu from the pack view the level came from.
    for (int i = 0; i < 3 && Menu()->GetCurrentPage() != GMMainMenu::PAGE_MAIN_MENU; ++i) {
        Key(SDLK_ESCAPE, true);
        Frame();
        Key(SDLK_ESCAPE, false);
        Frames(30);
    }
    ASSERT_EQ(Menu()->GetCurrentPage(), GMMainMenu::PAGE_MAIN_MENU);
    ASSERT_NE(Button("sound_off"), nullptr);
    Click(Button("sound_off"));
    ASSERT_NE(Button("sound_on"), nullptr);
    Key(SDLK_ESCAPE, true);
    Frame();
    Key(SDLK_ESCAPE, false);
    Frames(20);
    Shot("journey-e-quit-question");
    ASSERT_NE(Button("mb:quitgame"), nullptr) << "Escape did not ask before quitting";
    Click(Button("mb:quitgame"));
    EXPECT_TRUE(engine::Director::Get().IsEnding());

    Restart();
    ASSERT_TRUE(started);
    ASSERT_TRUE(Until([&] { return Menu() != nullptr && (Button("sound_on") || Button("sound_off")); })) << "no main menu";
    Frames(30);
    EXPECT_NE(Button("sound_on"), nullptr) << "the sound came back on";
    EXPECT_EQ(Button("sound_off"), nullptr);
    EXPECT_EQ(Packs::_packs[0]->GetSave()[0], 2) << "the solved level was lost";
    Shot("journey-e-restarted");
}

INSTANTIATE_TEST_SUITE_P(English, QuitJourneyTest, ::testing::Values("C"));

// Two profiles signed in to one desktop cloud folder: each solves a level of its own, and the
// first, started again, has both.
class CloudJourneyTest : public JourneyWindowTest {
protected:
    void BeforeStart(SpanGame& game) override {
        JourneyWindowTest::BeforeStart(game);
        _factory = kvGPG::Factory;
        kvGPGDesktopOptions options;
        options.folder = _cloud.Path();
        options.signInAtStart = true;
        kvGPG::Factory = [options]() { return std::unique_ptr<kvGPGProvider>(new kvGPGDesktop(options)); };
    }
    void TearDown() override {
        JourneyWindowTest::TearDown();
        kvGPG::Factory = _factory;
    }
    // The game started again on `folder`, on level `level` of the first pack.
    void StartOn(const std::string& folder, int level) {
        Close();
        engine::FileUtils::Get().SetWritablePath(folder);
        Launch([level](SpanGame& g) { OnLevel(g, 0, level); });
    }
    // Solves the level on the board and lets the cloud commit finish.
    void Solve() {
        OpenBoard();
        PlaySolution();
        ASSERT_EQ(Board()->GetState(), GS_COMPLETED);
        for (int i = 0; i < 60; ++i) {
            Frame();
            SDL_Delay(5);
        }
    }
    kvGPG::ProviderFactory _factory;
    ScopedTempFolder _cloud{"journey-cloud"};
    ScopedTempFolder _second{"journey-profile-b"};
};

TEST_F(CloudJourneyTest, TwoProfilesOnOneCloudMergeTheirProgress) {
    SKIP_WITHOUT_DISPLAY(started);
    Solve();  // profile A: level 1
    EXPECT_EQ(SaveOf(0), 2);
    StartOn(_second.Path(), 1);
    ASSERT_TRUE(started);
    Solve();  // profile B: level 2, and A's level 1 from the cloud
    EXPECT_EQ(SaveOf(1), 2);
    EXPECT_EQ(SaveOf(0), 2) << "profile A's level did not reach profile B through the cloud";
    StartOn(_folder.Path(), 2);
    ASSERT_TRUE(started);
    OpenBoard();
    for (int i = 0; i < 300 && SaveOf(1) != 2; ++i) {
        Frame();
        SDL_Delay(5);
    }
    EXPECT_EQ(SaveOf(0), 2) << "profile A lost its own level";
    EXPECT_EQ(SaveOf(1), 2) << "profile B's level did not reach profile A through the cloud";
    Shot("journey-g-merged");
    // A level neither profile played stays unsolved.
    EXPECT_EQ(SaveOf(2), 0);
}

// The desktop stand-in's interstitial, quick to load and slow to go away by itself.
class InterstitialJourneyTest : public JourneyWindowTest {
protected:
    void BeforeStart(SpanGame& game) override {
        JourneyWindowTest::BeforeStart(game);
        _factory = kvAds::Factory;
        kvAdsDesktopOptions options;
        options.loadDelay = 0.1f;
        options.cardSeconds = 600.f;
        kvAds::Factory = [options]() { return std::unique_ptr<kvAdProvider>(new kvAdsDesktop(options)); };
    }
    void TearDown() override {
        JourneyWindowTest::TearDown();
        kvAds::Factory = _factory;
    }
    kvAds::ProviderFactory _factory;
};

// A level finished after the time between ads: the interstitial covers the window, a click on it
// closes it, and the completion box with "Next" follows.
TEST_F(InterstitialJourneyTest, ClosedByAClick) {
    SKIP_WITHOUT_DISPLAY(started);
    OpenBoard();
    // A minute of play passes (the game's pacing), in frames of a second.
    for (int i = 0; i < 65; ++i) {
        backend->PollEvents();
        backend->RunFrame(1.0f);
    }
    PlaySolution();
    ASSERT_EQ(Board()->GetState(), GS_COMPLETED);
    engine::Node* card = nullptr;
    for (int i = 0; i < 300 && card == nullptr; ++i) {
        Frame();
        card = game->GetScene()->GetChildByName(kvAdsDesktop::CARD_NAME);
    }
    ASSERT_NE(card, nullptr) << "no interstitial between the levels; state " << int(Board()->GetState());
    EXPECT_EQ(Board()->GetState(), GS_AD_SHOWING);
    EXPECT_FALSE(Board()->IsMessageBoxOpen());
    Frames(10);
    int w = 0, h = 0;
    std::vector<uint8_t> pixels = Shot("journey-h-interstitial", w, h);
    // The card's dark blue fills the corners and its yellow panel the upper middle.
    auto at = [&](int x, int y) { return &pixels[(size_t(y) * size_t(w) + size_t(x)) * 4]; };
    for (SDL_Point corner : {SDL_Point{4, 4}, SDL_Point{w - 5, h - 5}}) {
        const uint8_t* c = at(corner.x, corner.y);
        EXPECT_TRUE(c[0] < 40 && c[1] < 50 && c[2] > 30 && c[2] < 80) << int(c[0]) << "," << int(c[1]) << "," << int(c[2]);
    }
    const uint8_t* middle = at(w / 2, h * 3 / 10);
    EXPECT_TRUE(middle[0] > 200 && middle[1] > 160 && middle[2] < 110)
        << int(middle[0]) << "," << int(middle[1]) << "," << int(middle[2]);
    engine::PushMouseButton(Window(), true, w / 2, h / 2);
    Frame();
    engine::PushMouseButton(Window(), false, w / 2, h / 2);
    Frames(3);
    EXPECT_EQ(game->GetScene()->GetChildByName(kvAdsDesktop::CARD_NAME), nullptr) << "the click left the card up";
    for (int i = 0; i < 120 && BoxButton() == nullptr; ++i) Frame();
    ASSERT_NE(BoxButton(), nullptr) << "no Next after the interstitial";
    Frames(30);
    Click(BoxButton());
    Frames(30);
    EXPECT_EQ(GMGame::_id_level, 1);
    EXPECT_EQ(Board()->GetState(), GS_PLAYING);
}

}  // namespace
