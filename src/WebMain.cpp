// The browser page's entry. Resources arrive preloaded at "/resources"; the writable folder lives
// on IndexedDB, mounted at "/persist" and read back before the game starts, so progress survives a
// reload and a closed tab. The page calls spanwise_start once that read has finished.
#include <emscripten.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "engine/Application.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/desktop/DesktopBackend.h"
#include "game/screens/SpanGame.h"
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

}  // namespace

extern "C" EMSCRIPTEN_KEEPALIVE void spanwise_start(int width, int height) {
    if (g_web) return;
    engine::LogLevelled(engine::LogLevel::Debug, "main", "starting the game");
    engine::FileUtils::Get().SetResourceRoot(SPANWISE_WEB_RESOURCES);
    setenv("SPANWISE_DATA_DIR", (std::string(PERSIST_FOLDER) + "/spanwise").c_str(), 1);

    engine::BackendOptions backend;
    backend.width = width > 0 ? width : 720;
    backend.height = height > 0 ? height : 1280;
    engine::DesktopOptions desktop;
    desktop.fitToDisplay = false;  // the canvas follows the page instead
    backend.createBackend = engine::DesktopBackend::Factory(desktop);

    g_web = new WebGame;
    g_web->game = std::make_unique<SpanGame>(nullptr);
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
                try {
                    Module._spanwise_start(w, h);
                } catch (e) {
                    // The main loop's start unwinds the stack with this marker; anything else is a fault.
                    if (e !== "unwind") throw e;
                }
            });
        },
        PERSIST_FOLDER);
    return 0;
}
