/*
 * Runs each frame in a fixed order: scheduler, pending scene change, scene walk if something asked
 * for a redraw, then the autorelease pool. Scene changes are queued in _nextScene and applied
 * between the scheduler and the walk, so a scene is not swapped while its callbacks or its drawing
 * are under way. The redraw flag links the parts: timers, actions, scene and view changes set it,
 * and a finished walk clears it. Reset takes all this down and leaves the same object ready for
 * another run.
 */
#include "engine/platform/Director.h"

#include <climits>

#include "engine/base/Log.h"

namespace engine {

Director& Director::Get() {
    // Never destroyed: nodes still alive at exit would otherwise outlive their scheduler.
    static Director* director = new Director();
    return *director;
}

Director::Director()
    : _scheduler(new Scheduler()), _actionManager(new ActionManager()), _eventDispatcher(new EventDispatcher()) {
    // The action manager is an ordinary scheduler client with the smallest possible priority
    // value. Anything that clears the scheduler has to register it again, as Reset does.
    _scheduler->ScheduleUpdate(_actionManager, INT_MIN, false, [this](float dt) { _actionManager->Update(dt); });
}

void Director::RunWithScene(Scene* scene) {
    if (!scene) return;
    if (_runningScene) {
        ReplaceScene(scene);
        return;
    }
    scene->Retain();
    _runningScene = scene;
    scene->OnEnter();
    scene->OnEnterTransitionDidFinish();
    RequestRedraw();
}

void Director::ReplaceScene(Scene* scene) {
    if (!scene) return;
    if (!_runningScene) {
        RunWithScene(scene);
        return;
    }
    // Retained before the earlier pending scene is released, so queuing the same scene twice
    // cannot destroy it. Of several requests in one frame only the last scene enters.
    scene->Retain();
    if (_nextScene) _nextScene->Release();
    _nextScene = scene;
}

void Director::_SetNextScene() {
    if (!_nextScene) return;
    Scene* old = _runningScene;
    _runningScene = _nextScene;
    // Cleared before the scene callbacks run, so a ReplaceScene made from one of them is queued
    // for the next frame and not lost. GetRunningScene already gives the new scene while the old
    // one exits.
    _nextScene = nullptr;
    if (old) {
        old->OnExitTransitionDidStart();
        old->OnExit();
        old->Cleanup();
        old->Release();
    }
    _runningScene->OnEnter();
    _runningScene->OnEnterTransitionDidFinish();
    RequestRedraw();
}

void Director::SetView(View* view) {
    if (view == _view) return;
    RequestRedraw();
    // The new view is retained before the old one is released, and the director holds one
    // reference to whichever is set.
    if (view) view->Retain();
    if (_view) _view->Release();
    _view = view;
}

Size Director::GetWinSize() const { return _view ? _view->GetDesignResolutionSize() : Size::ZERO; }
Size Director::GetWinSizeInPixels() const { return _view ? _view->GetFrameSize() : Size::ZERO; }
Size Director::GetVisibleSize() const { return _view ? _view->GetVisibleSize() : Size::ZERO; }
Vec2 Director::GetVisibleOrigin() const { return _view ? _view->GetVisibleOrigin() : Vec2::ZERO; }
Rect Director::GetSafeAreaRect() const { return _view ? _view->GetSafeAreaRect() : Rect::ZERO; }

void Director::SetAnimationInterval(double seconds) {
    if (seconds <= 0) {
        LogWarning("engine", "invalid animation interval");
        return;
    }
    _animationInterval = seconds;
}

void Director::SetContentScaleFactor(float factor) {
    if (factor > 0) _contentScaleFactor = factor;
}

void Director::StartAnimation() {
    _animating = true;
    RequestRedraw();
}

void Director::DrawScene(float dt) { DrawSceneIfNeeded(dt, true); }

bool Director::DrawSceneIfNeeded(float dt, bool always) {
    _deltaTime = dt;
    if (_paused)
        _scheduler->RunFunctionsOfMainThread();
    else
        _scheduler->Update(dt);
    // The counts describe the last scheduler update. While paused there was none, and the old
    // values would force a redraw every frame.
    if (!_paused && (_scheduler->GetTimersFiredInLastUpdate() > 0 || _actionManager->GetStepsInLastUpdate() > 0))
        RequestRedraw();
    // Comes after the scheduler, so a scene requested by a timer or action enters in this same
    // frame, and its redraw request is seen by the test below.
    _SetNextScene();

    // Changes made during the walk itself (lazy layouts) are in the picture being drawn.
    bool draw = always || _redrawRequested.load(std::memory_order_relaxed);
    if (draw) {
        Renderer& renderer = GetRenderer();
        Size frame = _view ? _view->GetFrameSize() : Size::ZERO;
        AffineTransform designToPixel = _view ? _view->GetDesignToPixelTransform() : AffineTransform::IDENTITY;
        renderer.BeginFrame(_clearColor, frame, designToPixel);
        // Visit order starts from zero on every walk, so the numbers only compare within one drawn
        // frame.
        _visitCounter = 0;
        if (_runningScene) _runningScene->Visit(renderer, AffineTransform::IDENTITY);
        renderer.EndFrame();
        _redrawRequested.store(false, std::memory_order_relaxed);
        ++_drawnFrames;
    } else {
        ++_skippedFrames;
    }

    // Drained on skipped frames too, so autoreleased objects do not pile up while nothing changes.
    AutoreleasePool::Get().Drain();
    ++_totalFrames;
    // Total time also advances while paused, since dt is added whether or not the scheduler ran.
    _totalTime += dt;
    return draw;
}

bool Director::IsResting() const {
    return !IsRedrawRequested() && !_nextScene && !_actionManager->HasWork() &&
           _scheduler->GetTimersFiredInLastUpdate() == 0 && !_scheduler->HasMainThreadFunctions();
}

void Director::Reset() {
    if (_nextScene) {
        // This scene never entered, so it is released without the exit callbacks.
        _nextScene->Release();
        _nextScene = nullptr;
    }
    if (_runningScene) {
        Scene* s = _runningScene;
        // Cleared first, so code run by the scene's exit sees no running scene.
        _runningScene = nullptr;
        s->OnExitTransitionDidStart();
        s->OnExit();
        s->Cleanup();
        s->Release();
    }
    _actionManager->RemoveAllActions();
    _scheduler->UnscheduleAll();
    // Functions already queued are run here and not carried over into the next run.
    _scheduler->RunFunctionsOfMainThread();
    // UnscheduleAll removed the action manager's update along with the rest. Without this line,
    // actions would stand still after a reset.
    _scheduler->ScheduleUpdate(_actionManager, INT_MIN, false, [this](float dt) { _actionManager->Update(dt); });
    _scheduler->SetTimeScale(1.f);
    _eventDispatcher->RemoveAllEventListeners();
    _eventDispatcher->SetEnabled(true);
    AutoreleasePool::Get().Drain();
    SetView(nullptr);
    _renderer = nullptr;
    // From here on the fields return to their initial values. The device density is left alone and
    // survives a reset.
    _animationInterval = 1.0 / 60.0;
    _contentScaleFactor = 1.f;
    _clearColor = Color4F(0, 0, 0, 1);
    _animating = true;
    _paused = false;
    _ending = false;
    _deltaTime = 0;
    _totalFrames = 0;
    _totalTime = 0;
    _drawnFrames = 0;
    _skippedFrames = 0;
    _hurry = false;
    _awaitBackground = false;
    RequestRedraw();
}

}  // namespace engine
