#pragma once
// The director runs the frames: it owns the scheduler, the action manager and the event
// dispatcher, shows one scene through the view and the renderer, and counts time.
#include <atomic>
#include <cstdint>
#include <functional>
#include <utility>

#include "engine/actions/ActionManager.h"
#include "engine/platform/EventDispatcher.h"
#include "engine/scene/Node.h"
#include "engine/render/Renderer.h"
#include "engine/actions/Scheduler.h"
#include "engine/platform/View.h"

namespace engine {

class Director {
public:
    static Director& Get();

    // Scenes. The director retains the running scene. Replacing happens at the start of the
    // next frame (the old scene exits, the new one enters); the first scene enters at once.
    void RunWithScene(Scene* scene);
    void ReplaceScene(Scene* scene);
    Scene* GetRunningScene() const { return _runningScene; }

    // The view (retained). Setting one applies the content scale to nothing: design space is
    // whatever the view's design resolution says.
    void SetView(View* view);
    View* GetView() const { return _view; }
    View* GetOpenGLView() const { return _view; }
    // Design-resolution size (the view's), or a zero size without a view.
    Size GetWinSize() const;
    Size GetWinSizeInPixels() const;
    Size GetVisibleSize() const;
    Vec2 GetVisibleOrigin() const;
    Rect GetSafeAreaRect() const;

    void SetAnimationInterval(double seconds);
    double GetAnimationInterval() const { return _animationInterval; }
    void SetContentScaleFactor(float factor);
    float GetContentScaleFactor() const { return _contentScaleFactor; }
    void SetClearColor(const Color4F& color) {
        if (color.r != _clearColor.r || color.g != _clearColor.g || color.b != _clearColor.b || color.a != _clearColor.a)
            RequestRedraw();
        _clearColor = color;
    }
    const Color4F& GetClearColor() const { return _clearColor; }
    // Device density in dots per inch (0 when the platform did not report it).
    float GetDPI() const { return _dpi; }
    void SetDPI(float dpi) { _dpi = dpi; }

    // While stopped, the main loop draws no frames.
    void StopAnimation() { _animating = false; }
    void StartAnimation();
    bool IsAnimating() const { return _animating; }
    // While paused, frames are drawn but the scheduler (and so actions) does not advance.
    void Pause() { _paused = true; }
    void Resume() { _paused = false; }
    bool IsPaused() const { return _paused; }
    // Asks the main loop to end after this frame.
    void End() { _ending = true; }
    bool IsEnding() const { return _ending; }

    Scheduler& GetScheduler() { return *_scheduler; }
    ActionManager& GetActionManager() { return *_actionManager; }
    EventDispatcher& GetEventDispatcher() { return *_eventDispatcher; }
    // The renderer the scene walk draws with: the one the backend gave, else a NullRenderer.
    Renderer& GetRenderer() { return _renderer ? *_renderer : _nullRenderer; }
    void SetRenderer(Renderer* renderer) { _renderer = renderer; }

    // One frame of `dt` seconds: scheduler (main-thread functions, updates, actions), a pending
    // scene change, the scene walk to the renderer, then the autorelease pool drains.
    void DrawScene(float dt);
    // Draw on change: the same frame, but the scene is walked only when `always` is set or a
    // redraw was asked for since the last walk (a node's transform, colour, opacity, visibility
    // or children changed, an action or a timed callback ran, a texture arrived, the scene or
    // the window changed). Returns whether it drew.
    bool DrawSceneIfNeeded(float dt, bool always);
    // Thread-safe. The engine asks for itself; code that changes the picture behind the engine's
    // back (a custom renderer state) may ask too.
    void RequestRedraw() { _redrawRequested.store(true, std::memory_order_relaxed); }
    bool IsRedrawRequested() const { return _redrawRequested.load(std::memory_order_relaxed); }
    // True when nothing would make the next frame differ unless input or a timer comes: no redraw
    // asked for, no action stepped or started, no timed callback called in the last frame, no
    // main-thread function queued, no scene change pending.
    bool IsResting() const;
    // The next frame starts as soon as this one ends instead of a frame interval later: work is
    // queued that waiting would only delay (a loader with contents left). Asked for each frame.
    void HurryNextFrame() { _hurry = true; }
    bool TakeHurry() { return std::exchange(_hurry, false); }
    // The next frame starts as soon as another thread queues work for the main thread (a
    // texture decoded), at the latest a frame interval on: this frame waits for that work.
    void AwaitBackgroundWork() { _awaitBackground = true; }
    bool TakeAwaitBackground() { return std::exchange(_awaitBackground, false); }
    // Frames walked (drawn) and frames that found nothing to draw, since the last Reset.
    uint64_t GetDrawnFrames() const { return _drawnFrames; }
    uint64_t GetSkippedFrames() const { return _skippedFrames; }
    float GetDeltaTime() const { return _deltaTime; }
    uint64_t GetTotalFrames() const { return _totalFrames; }
    double GetTotalTime() const { return _totalTime; }

    // Ends the running scene and forgets every scheduled callback, action and listener, the view
    // and the renderer: the state of a fresh start (tests, and after the main loop).
    void Reset();

    // Called by Node::Visit.
    int NextVisitOrder() { return _visitCounter++; }

private:
    Director();
    void _SetNextScene();

    Scheduler* _scheduler;
    ActionManager* _actionManager;
    EventDispatcher* _eventDispatcher;
    NullRenderer _nullRenderer;
    Renderer* _renderer = nullptr;
    View* _view = nullptr;
    Scene* _runningScene = nullptr;
    Scene* _nextScene = nullptr;
    double _animationInterval = 1.0 / 60.0;
    float _contentScaleFactor = 1.f;
    Color4F _clearColor{0, 0, 0, 1};
    float _dpi = 0.f;
    bool _animating = true;
    bool _paused = false;
    bool _ending = false;
    float _deltaTime = 0.f;
    uint64_t _totalFrames = 0;
    double _totalTime = 0;
    int _visitCounter = 0;
    std::atomic<bool> _redrawRequested{true};
    bool _hurry = false;
    bool _awaitBackground = false;
    uint64_t _drawnFrames = 0;
    uint64_t _skippedFrames = 0;
};

}  // namespace engine
