// The phone's start hook. SDL's activity (org.libsdl.app.SDLActivity, which the host activity
// extends) loads libspanwise.so and calls SDL_main on a thread of its own: that thread becomes the
// game's thread, where the bridge's messages are handled. The host activity copies the package's
// assets to "resources/" of the app's internal storage before SDL starts (the engine reads plain
// files), and progress is saved next to them.
#include <SDL2/SDL.h>
#include <SDL2/SDL_main.h>

#include <memory>
#include <string>

#include "engine/base/Log.h"
#include "engine/desktop/DesktopBackend.h"
#include "engine/platform/Application.h"
#include "engine/platform/FileUtils.h"
#include "framework/core/jni/kvPlatformJNI.h"
#include "framework/core/kvGame.h"
#include "game/SpanGame.h"

extern "C" int SDL_main(int argc, char** argv) {
    (void)argc;
    (void)argv;
    engine::LogLevelled(engine::LogLevel::Debug, "main", "starting the game");
    const char* storage = SDL_AndroidGetInternalStoragePath();
    if (storage == nullptr) {
        engine::LogError("main", "no internal storage: %s", SDL_GetError());
        return 1;
    }
    std::string folder = std::string(storage) + "/";
    engine::FileUtils& files = engine::FileUtils::Get();
    files.SetResourceRoot(folder + "resources");
    files.SetWritablePath(folder);

    // Kept for the life of the process, as the activity may start SDL's thread only once.
    static std::unique_ptr<kvPlatformJNI> host;
    static std::unique_ptr<SpanGame> game;
    host = std::make_unique<kvPlatformJNI>();
    // The host answers from inside this call with its cache folder, version name and whether it
    // runs as an instant app.
    kvGame::CallToPlatform("start", std::string());
    game = std::make_unique<SpanGame>(nullptr);

    engine::BackendOptions backend;
    backend.title = "Spanwise";
    engine::DesktopOptions desktop;
    desktop.fitToDisplay = true;
    backend.createBackend = engine::DesktopBackend::Factory(desktop);
    int code = engine::RunApplication(*game, backend);
    game->Term();
    return code;
}
