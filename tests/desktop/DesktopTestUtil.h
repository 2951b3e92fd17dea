#pragma once
// Helpers shared by the desktop tests: the test window's options and injected mouse buttons.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include "engine/desktop/DesktopBackend.h"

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

}  // namespace engine

// Skips the current test with a clear message when `opened` is false.
#define SKIP_WITHOUT_DISPLAY(opened)                                                                    \
    do {                                                                                                \
        if (!(opened)) GTEST_SKIP() << "no display could be opened for a GL window (set DISPLAY, e.g. under Xvfb)"; \
    } while (0)
