#pragma once
// Helpers shared by the desktop tests: the test window's options and injected mouse buttons.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <cstdlib>
#include <string>

#include "engine/base/Log.h"

#include "engine/desktop/DesktopBackend.h"
#include "engine/desktop/internal/SDLWindow.h"
#include "tests/support/LogCapture.h"

namespace engine {

// A window for tests: hidden, exactly the size asked for, not waiting for vertical sync.
inline DesktopOptions TestWindowOptions() {
    DesktopOptions desktop;
    desktop.hidden = true;
    desktop.fitToDisplay = false;
    desktop.vsync = false;
    return desktop;
}

// Queues a left-button press or release at window pixel (x, y), as the mouse would.
inline void PushMouseButton(uint32_t windowId, bool down, int x, int y) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.common.timestamp = SDL_GetTicks();
    e.button.windowID = windowId;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.button.x = x;
    e.button.y = y;
    SDL_PushEvent(&e);
}

// Whether a run logged that it could not get a GL window (drawing off screen, when asked for,
// is a window: GL is tested all the same).
inline bool WindowFailed(const LogCapture& log) {
    return log.CountContaining("could not open a window") + log.CountContaining("could not create an OpenGL context") +
               log.CountContaining("no display") > 0;
}

}  // namespace engine

// Without a display the desktop tests cannot run. Locally they skip with a clear message; in CI
// (CI=true) a test that cannot run fails, so a broken display never passes for a green build.
#define SKIP_WITHOUT_DISPLAY(opened)                                                                    \
    do {                                                                                                \
        if (!(opened)) {                                                                                \
            const char* ci = std::getenv("CI");                                                         \
            if (ci && std::string(ci) == "true") FAIL() << "no display could be opened for a GL window"; \
            GTEST_SKIP() << "no display could be opened for a GL window (set DISPLAY, e.g. under Xvfb)"; \
        }                                                                                               \
    } while (0)
