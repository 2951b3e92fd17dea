/*
 * Owns one SDL window and its OpenGL context from Open to Close. Open starts SDL video if nothing
 * else has, settles size and place, then creates the window, the context and the swap interval in
 * that order; a failure along the way undoes what was done through Close. The other methods check
 * the window pointer, so on a closed window they do nothing or give zeros. Drawing goes to the
 * back buffer, which ReadPixels copies and Swap shows.
 */
#include "engine/desktop/internal/SDLWindow.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "engine/base/Log.h"
#include "engine/desktop/internal/GL.h"

namespace engine {
namespace {

// The remembered place is taken when a good part of the window (a title bar's worth) lies on some
// display's usable area; its size then shrinks to that area. Otherwise the window is centred at the
// size it was asked for.
void RestorePlace(const WindowOptions& options, int& x, int& y, int& width, int& height) {
    constexpr int GRIP = 64;
    // The first display in SDL's order that passes wins. When none does, the references stay
    // untouched and the caller's centred, fitted values stand.
    for (int d = 0; d < SDL_GetNumVideoDisplays(); ++d) {
        SDL_Rect usable;
        if (SDL_GetDisplayUsableBounds(d, &usable) != 0 || usable.w <= 0 || usable.h <= 0) continue;
        int w = std::min(options.restoreWidth, usable.w), h = std::min(options.restoreHeight, usable.h);
        // The overlap uses the clamped size and goes negative when the two are apart. On a usable
        // area 1920 wide starting at 0, a window 800 wide at x 1880 overlaps by 1920 - 1880 = 40
        // and is refused; at x 1800 it overlaps by 120 and passes.
        int overlapW = std::min(options.restoreX + w, usable.x + usable.w) - std::max(options.restoreX, usable.x);
        int overlapH = std::min(options.restoreY + h, usable.y + usable.h) - std::max(options.restoreY, usable.y);
        // A window narrower or lower than the grip can't overlap by 64, so its own full extent is
        // required instead.
        if (overlapW < std::min(GRIP, w) || overlapH < std::min(GRIP, h)) continue;
        x = options.restoreX;
        y = options.restoreY;
        width = w;
        height = h;
        return;
    }
}

}  // namespace

bool SDLWindow::Open(const WindowOptions& options) {
    // Reopening drops the earlier window first, which also resets the ownership flag set below.
    Close();
    if (!SDL_WasInit(SDL_INIT_VIDEO)) {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            LogError("desktop", "no display: %s", SDL_GetError());
            return false;
        }
        // Remembered so that Close shuts video down only if this object started it.
        _ownsVideo = true;
    }
    // Without any display SDL falls back to drawing off screen, and the game would run unseen for
    // ever: that is taken only when asked for (SDL_VIDEODRIVER=offscreen, as tests do).
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver && std::string(driver) == "offscreen") {
        // SDL_GetHint also sees the environment variable of that name, so both ways of asking
        // count.
        const char* asked = SDL_GetHint(SDL_HINT_VIDEODRIVER);
        if (!asked || std::string(asked) != "offscreen") {
            LogLevelled(LogLevel::Error, "desktop", "no display found: set DISPLAY, or run with --headless");
            Close();
            return false;
        }
        Log("desktop", "drawing off screen, as SDL_VIDEODRIVER asks");
    }
#ifdef SPANWISE_GLES
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
#else
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 1);
#endif
    // SDL reads these attributes when it creates the window and context, so they must be set
    // before both.
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);

    int width = options.width > 0 ? options.width : 960;
    int height = options.height > 0 ? options.height : 640;
    SDL_Rect usable;
    if (options.fitToDisplay && SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w > 0 && usable.h > 0) {
        // Leave room for the title bar; keep the shape.
        double fit = std::min(double(usable.w) / width, double(usable.h - 40) / height);
        // For 720x1280 on a usable 1280x680 area, fit is min(1.78, 640/1280) = 0.5 and the window
        // becomes 360x640. A window that already fits is never enlarged, and an area too low for
        // the title bar gives no positive fit and leaves the size alone.
        if (fit < 1.0 && fit > 0.0) {
            width = std::max(1, int(width * fit));
            height = std::max(1, int(height * fit));
        }
    }
    int x = SDL_WINDOWPOS_CENTERED, y = SDL_WINDOWPOS_CENTERED;
    // Runs after the fitting, so a remembered size that is accepted replaces the fitted one.
    if (options.restore) RestorePlace(options, x, y, width, height);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
    if (options.resizable) flags |= SDL_WINDOW_RESIZABLE;
    flags |= options.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;
    // The fullscreen option counts only together with restore.
    if (options.restore && options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    _window = SDL_CreateWindow(options.title.c_str(), x, y, width, height, flags);
    if (!_window) {
        LogError("desktop", "could not open a window: %s", SDL_GetError());
        Close();
        return false;
    }
    _context = SDL_GL_CreateContext(_window);
    if (!_context) {
        LogError("desktop", "could not create an OpenGL context: %s", SDL_GetError());
        Close();
        return false;
    }
    SDL_GL_MakeCurrent(_window, static_cast<SDL_GLContext>(_context));
    // The swap interval belongs to the current context, hence after SDL_GL_MakeCurrent. The flag
    // records what the driver accepted, not what was requested.
    _vsync = options.vsync && SDL_GL_SetSwapInterval(1) == 0;
    if (!options.vsync) SDL_GL_SetSwapInterval(0);
    return true;
}

// The context goes before the window it was made for, and video last. Pointers and flag are
// cleared, so calling this again, or after a partly failed Open, does nothing more.
void SDLWindow::Close() {
    if (_context) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(_context));
    _context = nullptr;
    if (_window) SDL_DestroyWindow(_window);
    _window = nullptr;
    if (_ownsVideo) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        // The last subsystem gone: SDL's own helpers (its D-Bus connection among them) go too.
        if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) SDL_Quit();
    }
    _ownsVideo = false;
}

void SDLWindow::GetDrawableSize(int& width, int& height) const {
    width = height = 0;
    if (_window) SDL_GL_GetDrawableSize(_window, &width, &height);
}

void SDLWindow::GetWindowSize(int& width, int& height) const {
    width = height = 0;
    if (_window) SDL_GetWindowSize(_window, &width, &height);
}

void SDLWindow::SetWindowSize(int width, int height) {
    if (_window) SDL_SetWindowSize(_window, width, height);
}

void SDLWindow::GetWindowPosition(int& x, int& y) const {
    x = y = 0;
    if (_window) SDL_GetWindowPosition(_window, &x, &y);
}

bool SDLWindow::IsFullscreen() const {
    // SDL_WINDOW_FULLSCREEN_DESKTOP contains this bit, so the test covers the mode SetFullscreen
    // uses.
    return _window && (SDL_GetWindowFlags(_window) & SDL_WINDOW_FULLSCREEN) != 0;
}

void SDLWindow::SetFullscreen(bool on) {
    if (_window && SDL_SetWindowFullscreen(_window, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0)
        LogWarning("desktop", "could not %s full screen: %s", on ? "enter" : "leave", SDL_GetError());
}

void SDLWindow::Swap() {
    if (_window) SDL_GL_SwapWindow(_window);
}

uint32_t SDLWindow::GetWindowId() const { return _window ? SDL_GetWindowID(_window) : 0; }

// Call it after drawing and before Swap, as the back buffer's contents are undefined once swapped.
// The context must be current.
bool SDLWindow::ReadPixels(std::vector<uint8_t>& rgba, int& width, int& height) const {
    // A closed window yields 0x0 here, which the next check turns into false.
    GetDrawableSize(width, height);
    if (width <= 0 || height <= 0) return false;
    std::vector<uint8_t> bottomUp(size_t(width) * size_t(height) * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
#ifndef SPANWISE_GLES
    glReadBuffer(GL_BACK);  // ES 2 reads the bound framebuffer only
#endif
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
    rgba.resize(bottomUp.size());
    // OpenGL returns the bottom row first, so rows are copied in reverse: with height 3, output
    // row 0 comes from row 2.
    size_t row = size_t(width) * 4;
    for (int y = 0; y < height; ++y)
        std::copy_n(&bottomUp[size_t(height - 1 - y) * row], row, &rgba[size_t(y) * row]);
    // The window has no alpha to show: what the player sees is opaque.
    for (size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
    return true;
}

}  // namespace engine
