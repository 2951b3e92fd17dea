#pragma once
// A platform layer: it owns the window (or none), turns platform input into engine events,
// gives the renderer, presents frames and tells the time. Run() is the main loop shared by all
// backends; a backend supplies the virtual pieces and calls the Deliver* functions from
// PollEvents.
#include <string>

#include "engine/platform/Application.h"
#include "engine/platform/Event.h"
#include "engine/render/Renderer.h"

namespace engine {

class Backend {
public:
    explicit Backend(const BackendOptions& options) : _options(options) {}
    virtual ~Backend();
    Backend(const Backend&) = delete;
    Backend& operator=(const Backend&) = delete;

    // Creates the window with a frame size in pixels; the base class then gives the director a
    // view of that size. Returns false when the platform cannot.
    virtual bool CreateWindow(const std::string& title, int width, int height) = 0;
    // Reads pending platform input and delivers it (Deliver* below).
    virtual void PollEvents() = 0;
    virtual Renderer& GetRenderer() = 0;
    // Shows the frame just drawn.
    virtual void Present() = 0;
    // Monotonic seconds.
    virtual double GetTime() const = 0;
    // Waits until GetTime() reaches `seconds` (frame pacing). The base returns at once.
    virtual void WaitUntil(double seconds);
    // True while presenting a frame waits for the display's refresh: the loop then does not sleep
    // as well, which would make it miss every other refresh on a display faster than the interval.
    virtual bool IsPacedByDisplay() const { return false; }
    // Waits until GetTime() reaches `seconds` or platform input arrives, whichever comes first
    // (a resting loop). The base waits as WaitUntil does.
    virtual void WaitForInput(double seconds) { WaitUntil(seconds); }
    // True when this frame must be drawn whatever changed (a screenshot due, a measurement).
    virtual bool MustDrawFrame() const { return _options.drawEveryFrame; }

    // The longest frame time handed to the game (seconds): after a stall (a debugger, a slow
    // load, the background) timers and tweens go on from where they were instead of jumping.
    static constexpr float MAX_FRAME_TIME = 0.1f;
    // The longest a resting loop waits with no input and no timer due: the game's own clocks
    // (state timers counted in per-frame updates, results polled from other threads) still move.
    static constexpr double MAX_REST = 0.25;

    // The main loop: window, view, launch, frames until the director ends or the frame budget is
    // spent, then the director is reset. Returns the exit code.
    int Run(Application& app);
    // The pieces of Run, for hosts that drive frames themselves (tests): window, view and
    // launch; then frames; then Shutdown resets the director.
    bool Start(Application& app);
    void Shutdown();
    // Runs one frame of `dt` seconds (draw and present) if the director is animating.
    // `dt` is taken as given (a chosen fixed time is never clamped).
    void RunFrame(float dt);
    // Ends the loop after the current frame (window closed).
    void RequestQuit() { _quit = true; }
    // What Run returns once the loop ends (a backend sets it when a requested output failed).
    void SetExitCode(int code) { _exitCode = code; }
    int GetExitCode() const { return _exitCode; }
    bool IsQuitRequested() const { return _quit; }
    Application* GetApplication() const { return _app; }
    const BackendOptions& GetOptions() const { return _options; }
    int GetFramesRun() const { return _framesRun; }
    // Frames that were drawn and presented, and frames that changed nothing and were skipped.
    int GetFramesDrawn() const { return _framesDrawn; }
    int GetFramesSkipped() const { return _framesSkipped; }
    // True when the last frame drew nothing and nothing is pending: no action, no queued
    // main-thread function, no touch held. The loop may then wait for input or the next timer.
    bool IsResting() const;

    // Platform events, in window pixels (top-left origin, y down).
    void DeliverTouchesBegan(int count, const int ids[], const float xs[], const float ys[]);
    void DeliverTouchesMoved(int count, const int ids[], const float xs[], const float ys[]);
    void DeliverTouchesEnded(int count, const int ids[], const float xs[], const float ys[]);
    void DeliverTouchesCancelled(int count, const int ids[], const float xs[], const float ys[]);
    void DeliverKey(EKeyCode key, bool pressed, int modifiers = KEY_MOD_NONE);
    void DeliverMouseMove(float x, float y);
    void DeliverMouseButton(float x, float y, EventMouse::EMouseButton button, bool pressed);
    void DeliverMouseScroll(float x, float y, float scrollX, float scrollY);
    // Arrives as the application's screen-size change.
    void DeliverFrameSize(int width, int height);
    void DeliverEnterBackground();
    void DeliverEnterForeground();
    void DeliverQuit() { RequestQuit(); }

protected:
    // One turn of the main loop (input, then a frame); false once the loop should end.
    bool _Turn(double& last);
    // The wait after a turn that began at `last`: a frame interval, or a rest until input or the
    // next due timer.
    void _WaitAfterTurn(double last);

    BackendOptions _options;
    Application* _app = nullptr;
    bool _quit = false;
    bool _inBackground = false;
    int _framesRun = 0;
    int _framesDrawn = 0;
    int _framesSkipped = 0;
    bool _lastFrameDrawn = false;
    // Seconds the loop chose to rest before this turn: time handed to the game in full (timers
    // fall due), unlike a stall, which is cut to MAX_FRAME_TIME.
    double _rested = 0;
    int _exitCode = 0;
};

}  // namespace engine
