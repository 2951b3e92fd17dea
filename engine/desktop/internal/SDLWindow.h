#pragma once
#ifndef SPANWISE_ENGINE_INTERNAL
#error "an engine-internal header: only the engine, its backends' tests and its fuzz targets include it"
#endif
// The SDL window with its OpenGL context. Opening scales the requested size down to fit the display
// (keeping its shape), so a phone-shaped window fits a laptop screen.
#include <cstdint>
#include <string>
#include <vector>

struct SDL_Window;

namespace engine {

struct WindowOptions {
    int width = 960;
    int height = 640;
    std::string title;
    bool resizable = true;
    bool hidden = false;       // tests draw without showing the window
    bool fitToDisplay = true;  // shrink to the display's usable area
    bool vsync = true;
    // A place and size remembered from an earlier run: used when they still fit a display (a
    // display unplugged since then gives the centred default), size clamped to its usable area.
    bool restore = false;
    int restoreX = 0, restoreY = 0, restoreWidth = 0, restoreHeight = 0;
    bool fullscreen = false;
};

class SDLWindow {
public:
    SDLWindow() = default;
    ~SDLWindow() { Close(); }
    SDLWindow(const SDLWindow&) = delete;
    SDLWindow& operator=(const SDLWindow&) = delete;

    // False (logged) when no display or no GL context can be had.
    bool Open(const WindowOptions& options);
    void Close();
    bool IsOpen() const { return _window != nullptr; }

    // Size of the drawable in pixels (differs from the window size on high-density displays).
    void GetDrawableSize(int& width, int& height) const;
    void GetWindowSize(int& width, int& height) const;
    void SetWindowSize(int width, int height);
    void GetWindowPosition(int& x, int& y) const;
    bool IsFullscreen() const;
    // Full screen on the window's display at the desktop's resolution, or back to the window.
    void SetFullscreen(bool on);
    void Swap();
    bool HasVsync() const { return _vsync; }
    uint32_t GetWindowId() const;
    SDL_Window* GetSDLWindow() const { return _window; }

    // Reads the current back buffer as top-down RGBA8 rows.
    bool ReadPixels(std::vector<uint8_t>& rgba, int& width, int& height) const;

private:
    SDL_Window* _window = nullptr;
    void* _context = nullptr;
    bool _vsync = false;
    bool _ownsVideo = false;
};

}  // namespace engine
