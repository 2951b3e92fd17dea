#pragma once
#ifndef SPANWISE_ENGINE_INTERNAL
#error "an engine-internal header: only the engine, its backends' tests and its fuzz targets include it"
#endif
// Where the player left the window: its place, its size out of full screen, and whether it was full
// screen. A small text file of "key value" lines, read back at the next start; anything damaged in
// it is a warning and the default window.
#include <string>

namespace engine {

struct WindowState {
    int x = 0, y = 0;          // top left, in desktop coordinates
    int width = 0, height = 0;  // the window's size when not full screen
    bool fullscreen = false;
};

// False, with a warning naming the file, when it exists but cannot be read back whole; false and
// silent when there is none.
bool ReadWindowState(const std::string& path, WindowState& state);
// Written beside itself and renamed over, so a kill leaves the old state or the new one. False
// (logged) when the folder cannot be made or the file written.
bool WriteWindowState(const std::string& path, const WindowState& state);

}  // namespace engine
