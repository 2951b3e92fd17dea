#pragma once
// The desktop platform: an SDL window with an OpenGL renderer, mouse and touch input, the back key
// on Escape, sounds through SDL2_mixer, frame pacing, screenshots and a frame-time measurement.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/platform/Backend.h"

union SDL_Event;

namespace engine {

// Kept out of this header so that programs that open a window see neither OpenGL nor SDL; the
// backend's own tests include their headers to reach them.
class GLRenderer;
class SDLWindow;

struct DesktopOptions {
    bool hidden = false;        // draw without showing the window (tests)
    bool fitToDisplay = true;   // shrink a window larger than the display, keeping its shape
    bool vsync = true;
    bool audio = true;
    // Safe-area insets in frame pixels, to try layouts around notches (left, top, right, bottom).
    float insets[4] = {0, 0, 0, 0};
    // Writes what the window shows as a PNG after frame `screenshotFrame` (the last frame when < 0).
    std::string screenshotPath;
    int screenshotFrame = -1;
    // Runs frames as fast as possible, drawing each, and measures the CPU time of each frame's
    // update and render submission; the figures are printed when the backend shuts down.
    bool bench = false;
    // Prints, about once a second, the frames drawn and skipped so far and the CPU time of the
    // process (every thread, the driver's included) and of the main thread (idle measurements).
    bool reportFrames = false;
    // Where the window's place, size and full-screen state are kept between runs ("" keeps
    // nothing): read when the window opens, written when the backend closes.
    std::string windowStateFile;
};

struct BenchFigures {
    int frames = 0;
    double cpuMsPerFrame = 0;   // CPU time of the main thread
    double processCpuMsPerFrame = 0;  // CPU time of the whole process (the driver's threads too)
    double wallMsPerFrame = 0;  // the same span on the clock (includes waiting for the driver)
    double drawCallsPerFrame = 0;
    double quadsPerFrame = 0;
    int maxDrawCalls = 0;
};

class DesktopBackend : public Backend {
public:
    DesktopBackend(const BackendOptions& options, const DesktopOptions& desktop);
    ~DesktopBackend() override;

    // A factory for BackendOptions::createBackend.
    static std::function<std::unique_ptr<Backend>(const BackendOptions&)> Factory(const DesktopOptions& desktop);

    bool CreateWindow(const std::string& title, int width, int height) override;
    void PollEvents() override;
    Renderer& GetRenderer() override;
    void Present() override;
    double GetTime() const override;
    void WaitUntil(double seconds) override;
    void WaitForInput(double seconds) override;
    bool IsPacedByDisplay() const override;
    bool MustDrawFrame() const override;

    SDLWindow& GetWindow() { return *_window; }
    GLRenderer& GetGLRenderer();
    // Reads what the window shows now (the frame just drawn, before it is presented).
    bool ReadPixels(std::vector<uint8_t>& rgba, int& width, int& height) const;
    bool SaveScreenshot(const std::string& path) const;
    // The next frame is drawn whatever changed and written to `path` before it is presented (a
    // scripted run's pictures); GetExitCode turns 1 when it could not be written.
    void ScreenshotNextFrame(const std::string& path);
    // Resizes the window and tells the game at once (a scripted turn of the device).
    void ResizeWindow(int width, int height);
    const BenchFigures& GetBenchFigures() const { return _bench; }
    bool IsInBackground() const { return _inBackground; }

private:
    void _HandleEvent(const SDL_Event& event);
    void _PixelScale(float& sx, float& sy) const;
    void _FrameSizeChanged();
    void _Close();
    void _CheckScreenshotMissed();
    void _ReportFrames(bool last);
    int _ScreenshotFrame() const { return _desktop.screenshotFrame >= 0 ? _desktop.screenshotFrame : _options.frames; }

    void _RememberWindowedPlace();

    DesktopOptions _desktop;
    int _windowedX = 0, _windowedY = 0, _windowedWidth = 0, _windowedHeight = 0;
    std::unique_ptr<SDLWindow> _window;
    std::unique_ptr<GLRenderer> _renderer;
    bool _mouseDown = false;
    std::map<int64_t, int> _fingers;
    int _nextFingerId = 1;
    int _lastWidth = 0, _lastHeight = 0;
    double _frameStart = 0, _frameCpuStart = 0;
    double _cpuSeconds = 0, _wallSeconds = 0;
    double _processCpuStart = -1, _frameProcessCpuStart = 0;
    double _nextReport = 0, _reportStart = 0;
    long long _drawCalls = 0, _quads = 0;
    BenchFigures _bench;
    bool _screenshotTaken = false;
    // Frame pacing: the last present-to-present time without the loop's own sleep.
    double _lastPresentEnd = 0, _slept = 0, _workingPeriod = 0;
    float _refreshHz = 60.f;
};

}  // namespace engine
