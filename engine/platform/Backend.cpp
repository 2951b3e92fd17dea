/*
 * Runs the main loop shared by the platform backends: poll input, run a frame, then wait. Start
 * prepares the window, view and renderer and launches the application, _Turn does one round, and
 * Shutdown resets the director. How long the loop waits depends on whether the last frame drew
 * anything and on what the director has pending. Time spent resting on purpose is remembered in
 * _rested, so the next turn can tell it from a stall. The Deliver functions pass platform input to
 * the director's current view or to the application.
 */
#include "engine/platform/Backend.h"

#include <algorithm>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include "engine/platform/Director.h"
#include "engine/platform/FileUtils.h"
#include "engine/base/Log.h"

namespace engine {

Backend::~Backend() = default;

void Backend::WaitUntil(double) {}

bool Backend::Start(Application& app) {
    _app = &app;
    _framesRun = 0;
    _framesDrawn = 0;
    _framesSkipped = 0;
    _lastFrameDrawn = false;
    _rested = 0;
    _quit = false;
    _exitCode = 0;
    Director& director = Director::Get();
    std::string writable = FileUtils::Get().GetWritablePath();
    // The last character is cut off before the directory is created, so the writable path must end
    // in a separator.
    if (!FileUtils::Get().IsDirectoryExist(writable)) FileUtils::Get().CreateDirectories(writable.substr(0, writable.size() - 1));
    if (!CreateWindow(_options.title, _options.width, _options.height)) {
        LogError("engine", "could not create the window");
        // The director has not been given anything yet, so clearing the application is enough. A
        // failed launch further down needs the full Shutdown, because the view and renderer are
        // set by then.
        _app = nullptr;
        return false;
    }
    // A view that is already set is kept, so CreateWindow or a host can install its own.
    if (!director.GetView())
        director.SetView(View::Create(_options.title, Size(float(_options.width), float(_options.height))));
    director.SetRenderer(&GetRenderer());
    if (_options.dpi > 0) director.SetDPI(_options.dpi);
    if (!app.ApplicationDidFinishLaunching()) {
        LogError("engine", "application did not launch");
        Shutdown();
        return false;
    }
    return true;
}

void Backend::Shutdown() {
    Director::Get().Reset();
    _app = nullptr;
}

bool Backend::_Turn(double& last) {
    Director& director = Director::Get();
    if (_quit || director.IsEnding()) return false;
    // Tested before the frame runs: a budget of 3 runs three frames, and 0 runs none.
    if (_options.frames >= 0 && _framesRun >= _options.frames) return false;
    PollEvents();
    // Checked again because the input just polled may have closed the window or ended the
    // director.
    if (_quit || director.IsEnding()) return false;
    double now = GetTime();
    // A chosen rest raises the cap, a stall does not. After 0.2 s of rest up to 0.3 s is passed
    // on, while a 2 s stall with no rest is cut to 0.1 s.
    float longest = MAX_FRAME_TIME + float(_rested);
    float dt = _options.fixedDt > 0 ? _options.fixedDt : std::clamp(float(now - last), 0.f, longest);
    _rested = 0;
    // Moves to the real time even when dt was cut, so the time lost in a stall is dropped and not
    // caught up later.
    last = now;
    RunFrame(dt);
    return true;
}

bool Backend::IsResting() const {
    // A run with a frame budget (scripted runs, screenshots) keeps its pace: N frames take N intervals.
    if (_options.drawEveryFrame || _options.frames >= 0 || _lastFrameDrawn || _framesRun == 0) return false;
    Director& director = Director::Get();
    if (!director.IsAnimating()) return true;
    View* view = director.GetView();
    return director.IsResting() && !(view && view->HasTouches());
}

void Backend::_WaitAfterTurn(double last) {
    Director& director = Director::Get();
    double interval = director.GetAnimationInterval();
    // Both requests are taken before either is acted on, so one that loses to the other does not
    // leak into the next turn.
    const bool awaiting = director.TakeAwaitBackground();
    if (director.TakeHurry()) {
        WaitUntil(GetTime());
        return;
    }
    if (awaiting) {
        // Input may cut the wait short too: the frame it brings is one the loop would run anyway.
        if (!director.GetScheduler().HasMainThreadFunctions()) WaitForInput(last + interval);
        return;
    }
    if (!IsResting()) {
        // Counted from the frame's start, so its own work is part of the interval: after 10 ms of
        // work in a 16 ms interval, 6 ms remain. With display pacing the target is already past.
        WaitUntil(IsPacedByDisplay() ? last : last + interval);
        return;
    }
    double next = director.GetScheduler().GetTimeToNextTimer();
    // With a 1/60 s interval, a timer due in 0.1 s gives a rest of 0.1 s, no timer gives 0.25 s,
    // and one due in 1 ms still gives a full interval.
    double rest = std::max(interval, next < 0 ? MAX_REST : std::min(next, MAX_REST));
    WaitForInput(last + rest);
    // Only the part beyond a normal interval counts as rest, and input that cuts the wait short
    // leaves zero.
    _rested = std::max(0.0, GetTime() - last - interval);
}

#ifdef __EMSCRIPTEN__
int Backend::Run(Application& app) {
    if (!Start(app)) return 1;
    // The browser owns the loop: one turn per animation frame; a loop of our own would freeze the page.
    struct Loop {
        Backend* backend;
        double last;
    };
    // Static, because the browser keeps calling back with this pointer after the stack of Run has
    // been unwound.
    static Loop loop;
    loop = {this, GetTime()};
    emscripten_set_main_loop_arg(
        [](void* arg) {
            Loop* l = static_cast<Loop*>(arg);
            if (!l->backend->_Turn(l->last)) {
                emscripten_cancel_main_loop();
                l->backend->Shutdown();
            }
        },
        &loop, 0, true);
    return _exitCode;
}
#else
int Backend::Run(Application& app) {
    if (!Start(app)) return 1;
    double last = GetTime();
    // After a turn `last` is the time its frame began: the next one is due an interval later.
    while (_Turn(last)) _WaitAfterTurn(last);
    Shutdown();
    return _exitCode;
}
#endif

void Backend::RunFrame(float dt) {
    Director& director = Director::Get();
    ++_framesRun;
    _lastFrameDrawn = false;
    // The frame was counted above even though animation is stopped, so a frame budget still runs
    // out.
    if (!director.IsAnimating()) return;
    _lastFrameDrawn = director.DrawSceneIfNeeded(dt < 0 ? 0.f : dt, MustDrawFrame());
    if (_lastFrameDrawn) {
        ++_framesDrawn;
        Present();
    } else {
        ++_framesSkipped;
    }
}

static View* CurrentView() { return Director::Get().GetView(); }

void Backend::DeliverTouchesBegan(int count, const int ids[], const float xs[], const float ys[]) {
    if (View* v = CurrentView()) v->HandleTouchesBegin(count, ids, xs, ys);
}
void Backend::DeliverTouchesMoved(int count, const int ids[], const float xs[], const float ys[]) {
    if (View* v = CurrentView()) v->HandleTouchesMove(count, ids, xs, ys);
}
void Backend::DeliverTouchesEnded(int count, const int ids[], const float xs[], const float ys[]) {
    if (View* v = CurrentView()) v->HandleTouchesEnd(count, ids, xs, ys);
}
void Backend::DeliverTouchesCancelled(int count, const int ids[], const float xs[], const float ys[]) {
    if (View* v = CurrentView()) v->HandleTouchesCancel(count, ids, xs, ys);
}
void Backend::DeliverKey(EKeyCode key, bool pressed, int modifiers) {
    if (View* v = CurrentView()) v->HandleKey(key, pressed, modifiers);
}
void Backend::DeliverMouseMove(float x, float y) {
    if (View* v = CurrentView()) v->HandleMouseMove(x, y);
}
void Backend::DeliverMouseButton(float x, float y, EventMouse::EMouseButton button, bool pressed) {
    if (View* v = CurrentView()) v->HandleMouseButton(x, y, button, pressed);
}
void Backend::DeliverMouseScroll(float x, float y, float scrollX, float scrollY) {
    if (View* v = CurrentView()) v->HandleMouseScroll(x, y, scrollX, scrollY);
}

void Backend::DeliverFrameSize(int width, int height) {
    if (_app)
        _app->ApplicationScreenSizeChanged(width, height);
    else if (View* v = CurrentView())
        v->SetFrameSize(float(width), float(height));
}

void Backend::DeliverEnterBackground() {
    if (_inBackground) return;
    _inBackground = true;
    // The releases may not arrive while in the background, so held touches are cancelled before
    // the application is told.
    if (View* v = CurrentView()) v->CancelAllTouches();
    if (_app) _app->ApplicationDidEnterBackground();
}

void Backend::DeliverEnterForeground() {
    if (!_inBackground) return;
    _inBackground = false;
    if (_app) _app->ApplicationWillEnterForeground();
}

}  // namespace engine
