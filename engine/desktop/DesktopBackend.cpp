#include "engine/desktop/DesktopBackend.h"

#include <SDL2/SDL.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <filesystem>

#include "engine/platform/AudioEngine.h"
#include "engine/platform/Director.h"
#include "engine/render/Image.h"
#include "engine/base/Log.h"
#include "engine/desktop/internal/GLRenderer.h"
#include "engine/desktop/internal/MixerAudio.h"
#include "engine/desktop/internal/SDLWindow.h"
#ifdef __EMSCRIPTEN__
#include "engine/desktop/internal/WebAudio.h"
#endif
#include "engine/desktop/internal/WindowState.h"

namespace engine {

namespace {
// CPU seconds spent by this thread: the driver's own rasteriser threads are not counted.
double ThreadCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// CPU seconds spent by the whole process: the main thread, the GL driver's threads, the mixer's.
double ProcessCpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec) + double(u.ru_stime.tv_sec) +
           (double(u.ru_utime.tv_usec) + double(u.ru_stime.tv_usec)) * 1e-6;
}

// An event of our own that wakes a resting loop when another thread queues work for the main thread.
Uint32 g_wakeEvent = Uint32(-1);
void WakeLoop() {
    if (g_wakeEvent == Uint32(-1)) return;
    SDL_Event e{};
    e.type = g_wakeEvent;
    SDL_PushEvent(&e);
}

// Escape and the Android back key are the back key; the other keys the engine names keep their
// names (developer shortcuts); the rest are not delivered.
EKeyCode ToEngineKey(SDL_Keycode sym, SDL_Scancode scancode) {
    if (sym == SDLK_ESCAPE || sym == SDLK_AC_BACK || scancode == SDL_SCANCODE_AC_BACK) return EKeyCode::KEY_BACK;
    // By place, so that the keypad points with Num Lock off as well as on.
    if (scancode >= SDL_SCANCODE_KP_1 && scancode <= SDL_SCANCODE_KP_9)
        return EKeyCode(int(EKeyCode::KEY_KP_1) + (scancode - SDL_SCANCODE_KP_1));
    if (scancode == SDL_SCANCODE_KP_0) return EKeyCode::KEY_KP_0;
    if (sym >= SDLK_a && sym <= SDLK_z) return EKeyCode(int(EKeyCode::KEY_A) + (sym - SDLK_a));
    if (sym >= SDLK_0 && sym <= SDLK_9) return EKeyCode(int(EKeyCode::KEY_0) + (sym - SDLK_0));
    if (sym >= SDLK_F1 && sym <= SDLK_F12) return EKeyCode(int(EKeyCode::KEY_F1) + (sym - SDLK_F1));
    switch (sym) {
        case SDLK_BACKSPACE: return EKeyCode::KEY_BACKSPACE;
        case SDLK_TAB: return EKeyCode::KEY_TAB;
        case SDLK_RETURN:
        case SDLK_KP_ENTER: return EKeyCode::KEY_ENTER;
        case SDLK_LSHIFT:
        case SDLK_RSHIFT: return EKeyCode::KEY_SHIFT;
        case SDLK_LCTRL:
        case SDLK_RCTRL: return EKeyCode::KEY_CTRL;
        case SDLK_LALT:
        case SDLK_RALT: return EKeyCode::KEY_ALT;
        case SDLK_SPACE: return EKeyCode::KEY_SPACE;
        case SDLK_LEFT: return EKeyCode::KEY_LEFT_ARROW;
        case SDLK_RIGHT: return EKeyCode::KEY_RIGHT_ARROW;
        case SDLK_UP: return EKeyCode::KEY_UP_ARROW;
        case SDLK_DOWN: return EKeyCode::KEY_DOWN_ARROW;
        case SDLK_DELETE: return EKeyCode::KEY_DELETE;
        case SDLK_MENU:
        case SDLK_APPLICATION: return EKeyCode::KEY_MENU;
        case SDLK_HOME: return EKeyCode::KEY_HOME;
        case SDLK_END: return EKeyCode::KEY_END;
        case SDLK_PAGEUP: return EKeyCode::KEY_PG_UP;
        case SDLK_PAGEDOWN: return EKeyCode::KEY_PG_DOWN;
        case SDLK_MINUS: return EKeyCode::KEY_MINUS;
        case SDLK_PERIOD: return EKeyCode::KEY_PERIOD;
        case SDLK_EQUALS: return EKeyCode::KEY_EQUAL;
        default: return EKeyCode::KEY_NONE;
    }
}

}  // namespace

DesktopBackend::DesktopBackend(const BackendOptions& options, const DesktopOptions& desktop)
    : Backend(options), _desktop(desktop), _window(std::make_unique<SDLWindow>()),
      _renderer(std::make_unique<GLRenderer>()) {}

bool DesktopBackend::ReadPixels(std::vector<uint8_t>& rgba, int& width, int& height) const {
    return _window->ReadPixels(rgba, width, height);
}

Renderer& DesktopBackend::GetRenderer() { return *_renderer; }

GLRenderer& DesktopBackend::GetGLRenderer() { return *_renderer; }

DesktopBackend::~DesktopBackend() {
    if (_desktop.bench && _bench.frames > 0) {
        int w = 0, h = 0;
        _window->GetDrawableSize(w, h);
        std::printf("bench: %d frames at %dx%d: %.3f ms CPU per frame on the main thread (update + render "
                    "submission; %.3f ms on the clock), %.3f ms CPU per frame in the whole process (the driver's "
                    "threads too), %.1f draw calls per frame (at most %d), %.0f quads per frame\n",
                    _bench.frames, w, h, _bench.cpuMsPerFrame, _bench.wallMsPerFrame, _bench.processCpuMsPerFrame,
                    _bench.drawCallsPerFrame, _bench.maxDrawCalls, _bench.quadsPerFrame);
        std::fflush(stdout);
    } else if (_desktop.bench) {
        // A launch that failed, or a window that never drew: zeros would read as figures.
        std::printf("bench: no frame measured\n");
        std::fflush(stdout);
    }
    if (_desktop.reportFrames) _ReportFrames(true);
    Director::Get().GetScheduler().SetWakeHandler(nullptr);
    if (!_desktop.windowStateFile.empty() && _window->IsOpen() && _windowedWidth > 0) {
        WindowState state{_windowedX, _windowedY, _windowedWidth, _windowedHeight, _window->IsFullscreen()};
        WriteWindowState(_desktop.windowStateFile, state);
    }
    // Sounds and GL objects go before the context and the SDL subsystems they live in.
    AudioEngine::End();
    _renderer.reset();
    _window->Close();
}

std::function<std::unique_ptr<Backend>(const BackendOptions&)> DesktopBackend::Factory(const DesktopOptions& desktop) {
    return [desktop](const BackendOptions& options) -> std::unique_ptr<Backend> {
        return std::make_unique<DesktopBackend>(options, desktop);
    };
}

bool DesktopBackend::CreateWindow(const std::string& title, int width, int height) {
    // Touches are taken from the finger events; SDL must not turn them into mouse clicks too.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    WindowOptions w;
    w.title = title;
    w.width = width;
    w.height = height;
    w.hidden = _desktop.hidden;
    w.fitToDisplay = _desktop.fitToDisplay;
    w.vsync = _desktop.vsync && !_desktop.bench;
    WindowState remembered;
    if (!_desktop.windowStateFile.empty() && ReadWindowState(_desktop.windowStateFile, remembered)) {
        w.restore = true;
        w.restoreX = remembered.x;
        w.restoreY = remembered.y;
        w.restoreWidth = remembered.width;
        w.restoreHeight = remembered.height;
        w.fullscreen = remembered.fullscreen;
    }
    if (!_window->Open(w)) return false;
    _RememberWindowedPlace();
    if (w.restore && w.fullscreen) {
        // Opened full screen: the place to come back to is the remembered window's.
        _windowedX = remembered.x;
        _windowedY = remembered.y;
        _windowedWidth = remembered.width;
        _windowedHeight = remembered.height;
    }
    if (!_renderer->Init()) {
        _window->Close();
        return false;
    }
    int pw = 0, ph = 0;
    _window->GetDrawableSize(pw, ph);
    _lastWidth = pw;
    _lastHeight = ph;
    Director& director = Director::Get();
    View* view = View::Create(title, Size(float(pw), float(ph)));
    view->SetSafeAreaInsets(_desktop.insets[0], _desktop.insets[1], _desktop.insets[2], _desktop.insets[3]);
    director.SetView(view);
    float ddpi = 0;
    if (_options.dpi <= 0 && SDL_GetDisplayDPI(0, &ddpi, nullptr, nullptr) == 0 && ddpi > 0) director.SetDPI(ddpi);
#ifdef __EMSCRIPTEN__
    // The page's own worklet where the browser has one; SDL's script-processor output elsewhere.
    if (_desktop.audio && !InstallWebAudio()) InstallMixerAudio();
#else
    if (_desktop.audio) InstallMixerAudio();
#endif
    SDL_DisplayMode mode{};
    if (SDL_GetWindowDisplayMode(_window->GetSDLWindow(), &mode) == 0 && mode.refresh_rate > 0)
        _refreshHz = float(mode.refresh_rate);
    _frameStart = GetTime();
    _frameCpuStart = ThreadCpuSeconds();
    _reportStart = _frameStart;
    _nextReport = _frameStart + 1.0;
    if (g_wakeEvent == Uint32(-1)) g_wakeEvent = SDL_RegisterEvents(1);
    director.GetScheduler().SetWakeHandler(&WakeLoop);
    return true;
}

void DesktopBackend::_ReportFrames(bool last) {
    std::printf("frames: %.1f s: %d drawn, %d skipped; CPU %.3f s in the process, %.3f s on the main thread%s\n",
                GetTime() - _reportStart, GetFramesDrawn(), GetFramesSkipped(), ProcessCpuSeconds(),
                ThreadCpuSeconds(), last ? " (at exit)" : "");
    std::fflush(stdout);
}

bool DesktopBackend::MustDrawFrame() const {
    if (Backend::MustDrawFrame() || _desktop.bench) return true;
    // The picture is read before it is presented: the screenshot frame is drawn whatever changed.
    return !_desktop.screenshotPath.empty() && !_screenshotTaken && GetFramesRun() >= _ScreenshotFrame();
}

double DesktopBackend::GetTime() const {
    return double(SDL_GetPerformanceCounter()) / double(SDL_GetPerformanceFrequency());
}

// Called after every turn of the loop, drawn or not: a run whose screenshot frame went by while the
// game was in the background (no frame drawn) has no picture to write and must fail.
void DesktopBackend::_CheckScreenshotMissed() {
    if (!_desktop.screenshotPath.empty() && !_screenshotTaken && GetFramesRun() >= _ScreenshotFrame()) {
        _screenshotTaken = true;
        LogError("desktop", "no screenshot %s: the window was in the background", _desktop.screenshotPath.c_str());
        SetExitCode(1);
    }
}

void DesktopBackend::WaitForInput(double seconds) {
    _CheckScreenshotMissed();
    if (_desktop.bench) return;
    double start = GetTime(), left = seconds - start;
    // The event stays queued for PollEvents; a wake-up from another thread is an event too.
    if (left > 0) SDL_WaitEventTimeout(nullptr, int(left * 1000.0) + 1);
    _slept += GetTime() - start;
}

void DesktopBackend::WaitUntil(double seconds) {
    _CheckScreenshotMissed();
    if (_desktop.bench) return;
    // Sleep most of the wait, then yield in short steps: SDL_Delay may oversleep by a millisecond.
    double start = GetTime();
    for (;;) {
        double left = seconds - GetTime();
        if (left <= 0) break;
        if (left > 0.002)
            SDL_Delay(Uint32((left - 0.001) * 1000.0));
        else
            SDL_Delay(0);
    }
    _slept += GetTime() - start;
}

// The swap interval alone does not say that presenting waits: a hidden or minimised window, or
// a driver that ignores the interval, returns at once. So the loop also checks that the last
// frame, its own sleep left out, took at least half a refresh.
bool DesktopBackend::IsPacedByDisplay() const {
    if (!_window->HasVsync() || _desktop.hidden || _desktop.bench || _inBackground) return false;
    return _workingPeriod >= 0.5 / double(_refreshHz);
}

void DesktopBackend::_PixelScale(float& sx, float& sy) const {
    int ww = 0, wh = 0, pw = 0, ph = 0;
    _window->GetWindowSize(ww, wh);
    _window->GetDrawableSize(pw, ph);
    sx = ww > 0 ? float(pw) / float(ww) : 1.f;
    sy = wh > 0 ? float(ph) / float(wh) : 1.f;
}

void DesktopBackend::_FrameSizeChanged() {
    int pw = 0, ph = 0;
    _window->GetDrawableSize(pw, ph);
    if (pw <= 0 || ph <= 0 || (pw == _lastWidth && ph == _lastHeight)) return;
    _lastWidth = pw;
    _lastHeight = ph;
    DeliverFrameSize(pw, ph);
}

void DesktopBackend::PollEvents() {
    SDL_Event e;
    while (SDL_PollEvent(&e)) _HandleEvent(e);
    _frameStart = GetTime();
    _frameCpuStart = ThreadCpuSeconds();
    if (_desktop.bench) _frameProcessCpuStart = ProcessCpuSeconds();
    if (_desktop.reportFrames && _frameStart >= _nextReport) {
        _nextReport = _frameStart + 1.0;
        _ReportFrames(false);
    }
}

void DesktopBackend::_HandleEvent(const SDL_Event& e) {
    float sx = 1, sy = 1;
    _PixelScale(sx, sy);
    switch (e.type) {
        case SDL_QUIT: _Close(); break;
        case SDL_WINDOWEVENT:
            switch (e.window.event) {
                case SDL_WINDOWEVENT_MOVED: _RememberWindowedPlace(); break;
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                case SDL_WINDOWEVENT_RESIZED:
                    _RememberWindowedPlace();
                    _FrameSizeChanged();
                    Director::Get().RequestRedraw();
                    break;
                case SDL_WINDOWEVENT_EXPOSED:
                case SDL_WINDOWEVENT_SHOWN: Director::Get().RequestRedraw(); break;
                case SDL_WINDOWEVENT_MINIMIZED:
                case SDL_WINDOWEVENT_FOCUS_LOST:
                    // A button or finger held while the window goes away never gets its release.
                    _mouseDown = false;
                    _fingers.clear();
                    DeliverEnterBackground();
                    break;
                case SDL_WINDOWEVENT_RESTORED:
                case SDL_WINDOWEVENT_FOCUS_GAINED: DeliverEnterForeground(); break;
                case SDL_WINDOWEVENT_CLOSE: _Close(); break;
                default: break;
            }
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            // F11 is the window's, as in every desktop program: full screen and back.
            if (e.key.keysym.sym == SDLK_F11) {
                if (e.type == SDL_KEYDOWN && !e.key.repeat) _window->SetFullscreen(!_window->IsFullscreen());
                break;
            }
            EKeyCode key = ToEngineKey(e.key.keysym.sym, e.key.keysym.scancode);
            int modifiers = KEY_MOD_NONE;
            if ((e.key.keysym.mod & KMOD_SHIFT) != 0) modifiers |= KEY_MOD_SHIFT;
            if ((e.key.keysym.mod & KMOD_CTRL) != 0) modifiers |= KEY_MOD_CTRL;
            if ((e.key.keysym.mod & KMOD_ALT) != 0) modifiers |= KEY_MOD_ALT;
            if (key != EKeyCode::KEY_NONE && !e.key.repeat) DeliverKey(key, e.type == SDL_KEYDOWN, modifiers);
            break;
        }
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            if (e.button.which == SDL_TOUCH_MOUSEID) break;
            float x = float(e.button.x) * sx, y = float(e.button.y) * sy;
            bool down = e.type == SDL_MOUSEBUTTONDOWN;
            EventMouse::EMouseButton button = EventMouse::EMouseButton::NONE;
            if (e.button.button == SDL_BUTTON_LEFT) button = EventMouse::EMouseButton::LEFT;
            if (e.button.button == SDL_BUTTON_RIGHT) button = EventMouse::EMouseButton::RIGHT;
            if (e.button.button == SDL_BUTTON_MIDDLE) button = EventMouse::EMouseButton::MIDDLE;
            DeliverMouseButton(x, y, button, down);
            if (e.button.button != SDL_BUTTON_LEFT) break;
            int id = 0;  // the mouse is touch 0; fingers count from 1
            if (down && !_mouseDown) {
                _mouseDown = true;
                DeliverTouchesBegan(1, &id, &x, &y);
            } else if (!down && _mouseDown) {
                _mouseDown = false;
                DeliverTouchesEnded(1, &id, &x, &y);
            }
            break;
        }
        case SDL_MOUSEMOTION: {
            if (e.motion.which == SDL_TOUCH_MOUSEID) break;
            float x = float(e.motion.x) * sx, y = float(e.motion.y) * sy;
            DeliverMouseMove(x, y);
            if (_mouseDown) {
                int id = 0;
                DeliverTouchesMoved(1, &id, &x, &y);
            }
            break;
        }
        case SDL_MOUSEWHEEL: {
            int mx = 0, my = 0;
            SDL_GetMouseState(&mx, &my);
            float wx = float(e.wheel.x), wy = float(e.wheel.y);
            if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) {
                wx = -wx;
                wy = -wy;
            }
            DeliverMouseScroll(float(mx) * sx, float(my) * sy, wx, wy);
            break;
        }
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            // Finger positions are fractions of the window.
            float x = e.tfinger.x * float(_lastWidth), y = e.tfinger.y * float(_lastHeight);
            int64_t finger = int64_t(e.tfinger.fingerId);
            auto it = _fingers.find(finger);
            if (e.type == SDL_FINGERDOWN) {
                if (it != _fingers.end()) break;
                int id = _nextFingerId++;
                if (_nextFingerId > 1000000) _nextFingerId = 1;
                _fingers[finger] = id;
                DeliverTouchesBegan(1, &id, &x, &y);
            } else if (it != _fingers.end()) {
                int id = it->second;
                if (e.type == SDL_FINGERMOTION) {
                    DeliverTouchesMoved(1, &id, &x, &y);
                } else {
                    _fingers.erase(it);
                    DeliverTouchesEnded(1, &id, &x, &y);
                }
            }
            break;
        }
        default: break;
    }
}

// The place to remember is the window's own, not the full screen's.
void DesktopBackend::_RememberWindowedPlace() {
    if (!_window->IsOpen() || _window->IsFullscreen()) return;
    _window->GetWindowPosition(_windowedX, _windowedY);
    _window->GetWindowSize(_windowedWidth, _windowedHeight);
}

void DesktopBackend::_Close() {
    // A phone app passes through the background before it is closed, and the game saves there;
    // closing the window takes the same road.
    _mouseDown = false;
    _fingers.clear();
    DeliverEnterBackground();
    DeliverQuit();
}

bool DesktopBackend::SaveScreenshot(const std::string& path) const {
    std::vector<uint8_t> rgba;
    int w = 0, h = 0;
    if (!_window->ReadPixels(rgba, w, h)) {
        LogError("desktop", "could not read the window for %s", path.c_str());
        return false;
    }
    Image image;
    if (!image.InitWithRawData(rgba.data(), w, h)) return false;
    // Relative paths mean the current folder here, not the game's writable folder.
    std::error_code ec;
    std::string full = std::filesystem::absolute(path, ec).string();
    if (!image.SaveToFile(full.empty() ? path : full)) return false;
    Log("desktop", "screenshot %s (%dx%d)", path.c_str(), w, h);
    return true;
}

void DesktopBackend::ScreenshotNextFrame(const std::string& path) {
    _desktop.screenshotPath = path;
    _desktop.screenshotFrame = GetFramesRun() + 1;
    _screenshotTaken = false;
}

void DesktopBackend::ResizeWindow(int width, int height) {
    _window->SetWindowSize(width, height);
    _FrameSizeChanged();
}

void DesktopBackend::Present() {
    double now = GetTime(), cpuNow = ThreadCpuSeconds();
    // The first frames upload every texture; they are left out of the figures.
    const int warmUp = _options.frames > 20 ? 5 : 0;
    if (GetFramesRun() > warmUp) {
        if (_processCpuStart < 0) _processCpuStart = _frameProcessCpuStart;
        _cpuSeconds += cpuNow - _frameCpuStart;
        _wallSeconds += now - _frameStart;
        _drawCalls += _renderer->GetGPUDrawCalls();
        _quads += _renderer->GetGPUQuads();
        _bench.frames = GetFramesRun() - warmUp;
        _bench.maxDrawCalls = std::max(_bench.maxDrawCalls, _renderer->GetGPUDrawCalls());
        _bench.cpuMsPerFrame = _cpuSeconds * 1000.0 / _bench.frames;
        _bench.wallMsPerFrame = _wallSeconds * 1000.0 / _bench.frames;
        // From the first measured frame's start on: the driver's threads finish a frame after it.
        _bench.processCpuMsPerFrame = (ProcessCpuSeconds() - _processCpuStart) * 1000.0 / _bench.frames;
        _bench.drawCallsPerFrame = double(_drawCalls) / _bench.frames;
        _bench.quadsPerFrame = double(_quads) / _bench.frames;
    }
    if (!_desktop.screenshotPath.empty() && !_screenshotTaken) {
        if (GetFramesRun() >= _ScreenshotFrame()) {
            _screenshotTaken = true;
            if (!SaveScreenshot(_desktop.screenshotPath)) SetExitCode(1);
        }
    }
    _window->Swap();
    double end = GetTime();
    if (_lastPresentEnd > 0) _workingPeriod = end - _lastPresentEnd - _slept;
    _lastPresentEnd = end;
    _slept = 0;
}

}  // namespace engine
