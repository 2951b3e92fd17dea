// The browser page's entry. Resources arrive preloaded at "/resources"; the writable folder lives
// on IndexedDB, mounted at "/persist" and read back before the game starts, so progress survives a
// reload and a closed tab. The page calls spanwise_start once that read has finished.
#include <emscripten.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "engine/platform/Application.h"
#include "engine/platform/AudioEngine.h"
#include "engine/platform/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/platform/Director.h"
#include "engine/desktop/DesktopBackend.h"
#include "game/model/Grid.h"
#include "game/model/PackTable.h"
#include "game/board/GMGame.h"
#include "game/board/GridRenderer.h"
#include "game/menus/MsgBox.h"
#include "game/progress/Packs.h"
#include "game/SpanGame.h"
#include "src/DesktopHost.h"

namespace {

const char* const PERSIST_FOLDER = "/persist";

// The browser owns the main loop and main's stack is gone once it returns, so whatever the frames
// use lives on the heap for the life of the page.
struct WebGame {
    std::unique_ptr<SpanGame> game;
    std::unique_ptr<DesktopHost> host;
};
WebGame* g_web = nullptr;

// The page ships each picture once; the copies the game asks for by their own names (the instant
// sheets, the titles of each language) are linked to the one shipped, as web-links.txt lists them.
void LinkSharedPictures() {
    std::ifstream links("/web-links.txt");
    std::string line;
    while (std::getline(links, line)) {
        std::istringstream fields(line);
        std::string copy, original;
        if (!(fields >> copy >> original)) continue;
        if (symlink(original.c_str(), copy.c_str()) != 0)
            engine::LogLevelled(engine::LogLevel::Warning, "main", "could not link %s to %s", copy.c_str(),
                                original.c_str());
    }
}

}  // namespace

// What the page (and its test) may ask of the game: small read-only questions, answered from the
// live objects on the main thread.
extern "C" EMSCRIPTEN_KEEPALIVE void spanwise_sync();

// The game mode on the screen (1 the menus, 2 a level); 0 while one is still loading.
extern "C" EMSCRIPTEN_KEEPALIVE int spanwise_mode() {
    if (!g_web || !g_web->game || !g_web->game->GetCurGameMode()) return 0;
    return g_web->game->GetCurGameModeId();
}

// Centre of a cell of the level being played, in frame pixels from the top left; false outside play.
extern "C" EMSCRIPTEN_KEEPALIVE int spanwise_cell_centre(int x, int y, float* out) {
    GMGame* board = GMGame::Get;
    engine::View* view = engine::Director::Get().GetView();
    if (!board || !view || !board->GetRenderer().GetRootNode()) return 0;
    GridRenderer& r = board->GetRenderer();
    engine::Vec2 p = r.GetRootNode()->ConvertToWorldSpace(r.GetPositionFromIsland(x, y));
    out[0] = p.x;
    out[1] = view->GetFrameSize().height - p.y;  // one design unit per pixel, y up
    out[2] = view->GetFrameSize().width;
    out[3] = view->GetFrameSize().height;
    return 1;
}

// The solution of the level being played as "x1,y1,x2,y2,count;..." (each bridge once).
extern "C" EMSCRIPTEN_KEEPALIVE const char* spanwise_solution() {
    static std::string text;
    text.clear();
    if (!GMGame::Get) return text.c_str();
    for (const SolutionMove& m : GMGame::Get->GetGrid().GetSolutionMoves())
        text += std::to_string(m.from.x) + "," + std::to_string(m.from.y) + "," + std::to_string(m.to.x) + "," +
                std::to_string(m.to.y) + "," + std::to_string(m.count) + ";";
    return text.c_str();
}

// The player's bridges of the level being played, as a text that changes with every toggle.
extern "C" EMSCRIPTEN_KEEPALIVE const char* spanwise_board() {
    static std::string text;
    text.clear();
    if (!GMGame::Get) return text.c_str();
    const Grid& grid = GMGame::Get->GetGrid();
    for (int i = 0; i < grid.GetNbCells(); ++i) {
        const Island* island = grid.GetIsland(i);
        if (island && island->IsIsland()) text += std::to_string(island->currentValue) + ",";
    }
    return text.c_str();
}

// The level being played as PACK * 1000 + LEVEL; -1 outside play.
extern "C" EMSCRIPTEN_KEEPALIVE int spanwise_level() {
    if (!GMGame::Get || spanwise_mode() != SpanGame::GAMEMODE_GAME) return -1;
    return GMGame::_id_pack * 1000 + GMGame::_id_level;
}

// Centre of the message box's button (0 the first) in frame pixels from the top left, once the box
// rests on the screen; false before.
extern "C" EMSCRIPTEN_KEEPALIVE int spanwise_box_button(int index, float* out) {
    engine::Node* button = MsgBox::RestingButton(index);
    engine::View* view = engine::Director::Get().GetView();
    if (!button || !view) return 0;
    const engine::Size s = button->GetContentSize();
    const engine::Vec2 p = button->ConvertToWorldSpace(engine::Vec2(s.width * 0.5f, s.height * 0.5f));
    out[0] = p.x;
    out[1] = view->GetFrameSize().height - p.y;
    out[2] = view->GetFrameSize().width;
    out[3] = view->GetFrameSize().height;
    return 1;
}

// Turns of the main loop, frames drawn, and textures sent to the GPU since the start: a screen at
// rest draws nothing and sends nothing, while the loop goes on turning.
extern "C" EMSCRIPTEN_KEEPALIVE double spanwise_frames() { return double(engine::Director::Get().GetTotalFrames()); }
extern "C" EMSCRIPTEN_KEEPALIVE double spanwise_drawn_frames() {
    return double(engine::Director::Get().GetRenderer().GetTotalStats().frames);
}
extern "C" EMSCRIPTEN_KEEPALIVE double spanwise_texture_uploads() {
    return double(engine::Director::Get().GetRenderer().GetTotalStats().textureUploads);
}

// Sounds the audio engine holds as playing: one that ended by itself has left them.
extern "C" EMSCRIPTEN_KEEPALIVE int spanwise_sounds_playing() {
    return int(engine::AudioEngine::GetPlayingIds().size());
}

// Progress byte of a level (0 unsolved, 1 with a hint, 2 without); -1 for no such level.
extern "C" EMSCRIPTEN_KEEPALIVE int spanwise_level_state(int pack, int level) {
    Pack* p = Packs::GetPack(pack);
    uint8_t* bytes = p ? p->GetSave() : nullptr;
    if (!bytes || level < 0 || level >= p->nbLevels) return -1;
    return bytes[level];
}

extern "C" EMSCRIPTEN_KEEPALIVE void spanwise_start(int width, int height, int pack, int level) {
    if (g_web) return;
    engine::LogLevelled(engine::LogLevel::Debug, "main", "starting the game");
    LinkSharedPictures();
    engine::FileUtils::Get().SetResourceRoot(SPANWISE_WEB_RESOURCES);
    setenv("SPANWISE_DATA_DIR", (std::string(PERSIST_FOLDER) + "/spanwise").c_str(), 1);

    engine::BackendOptions backend;
    backend.title = "Spanwise";
    backend.width = width > 0 ? width : 720;
    backend.height = height > 0 ? height : 1280;
    engine::DesktopOptions desktop;
    desktop.fitToDisplay = false;  // the canvas follows the page instead
    backend.createBackend = engine::DesktopBackend::Factory(desktop);

    // Each save that reached the virtual disk goes on to IndexedDB at once: a closed tab then loses
    // at most the level being played.
    engine::FileUtils::Get().SetDurableWriteListener([](const std::string&) { spanwise_sync(); });
    g_web = new WebGame;
    g_web->game = std::make_unique<SpanGame>(nullptr);
    const bool exists = pack >= 0 && pack < PackTable::NB_PACKS && level >= 0 && level < PackTable::Get(pack).nbLevels;
    if ((pack >= 0 || level >= 0) && !exists)
        engine::LogLevelled(engine::LogLevel::Warning, "main", "no level %d:%d: the game starts at its menu", pack, level);
    if (exists) {  // "?level=PACK:LEVEL", as the desktop's --level
        g_web->game->StartAtLevel(pack, level);
    }
    g_web->host = std::make_unique<DesktopHost>(engine::FileUtils::Get().GetWritablePath());
    g_web->host->Install();
    g_web->host->SendStartMessages(SPANWISE_VERSION, false);
    engine::RunApplication(*g_web->game, backend);  // hands the loop to the browser; never returns
}

// Writes the writable folder back to IndexedDB; the page calls it after saves and when it is hidden.
extern "C" EMSCRIPTEN_KEEPALIVE void spanwise_sync() {
    EM_ASM({
        if (Module.spanwiseSyncing) { Module.spanwiseSyncAgain = true; return; }
        Module.spanwiseSyncing = true;
        FS.syncfs(false, function(err) {
            Module.spanwiseSyncing = false;
            if (err) console.warn("spanwise: could not write the saved progress to IndexedDB: " + err);
            if (Module.spanwiseSynced) Module.spanwiseSynced(err);
            if (Module.spanwiseSyncAgain) { Module.spanwiseSyncAgain = false; Module._spanwise_sync(); }
        });
    });
}

int main() {
    EM_ASM(
        {
            FS.mkdir(UTF8ToString($0));
            FS.mount(IDBFS, {}, UTF8ToString($0));
            FS.syncfs(true, function(err) {
                if (err) console.warn("spanwise: could not read the saved progress from IndexedDB: " + err);
                var canvas = Module.canvas;
                // In CSS pixels: SDL sizes the drawing buffer by the device pixel ratio itself.
                var w = Math.round(canvas.clientWidth || window.innerWidth);
                var h = Math.round(canvas.clientHeight || window.innerHeight);
                var asked = /[?&]level=([0-9]+):([0-9]+)/.exec(window.location.search);
                try {
                    Module._spanwise_start(w, h, asked ? Number(asked[1]) : -1, asked ? Number(asked[2]) : -1);
                } catch (e) {
                    // The main loop's start unwinds the stack with this marker; anything else is a fault.
                    if (e !== "unwind") throw e;
                }
            });
        },
        PERSIST_FOLDER);
    return 0;
}
