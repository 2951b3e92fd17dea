#pragma once
// A backend without a window, for tests and batch runs. Time is a virtual clock that only moves
// when a frame runs, so runs are deterministic. Injected input is queued and delivered at the
// start of the next frame, in injection order, as a real platform's event poll would.
#include <functional>
#include <vector>

#include "engine/platform/Backend.h"
#include "engine/headless/RecordingRenderer.h"

namespace engine {

class HeadlessBackend : public Backend {
public:
    explicit HeadlessBackend(const BackendOptions& options = BackendOptions());
    // Draws into `renderer` instead of the built-in recording renderer (not owned).
    HeadlessBackend(const BackendOptions& options, Renderer* renderer);

    bool CreateWindow(const std::string& title, int width, int height) override;
    void PollEvents() override;
    Renderer& GetRenderer() override { return _external ? *_external : _recorder; }
    void Present() override { ++_presented; }
    double GetTime() const override { return _clock; }
    // Frame pacing in Run() advances the virtual clock instead of sleeping, and lets background
    // decoding catch up as the wall time of a real frame would: a batch run then sees each
    // asynchronous load complete in the next frame, whatever the machine's speed.
    void WaitUntil(double seconds) override;

    // One frame: queued input, then the frame with `dt` seconds; the clock advances by dt.
    void Step(float dt);
    // `count` frames of `dt` (the animation interval when 0).
    void StepFrames(int count, float dt = 0.f);
    // Delivers queued input now, without a frame.
    void FlushEvents() { PollEvents(); }

    void InjectTouchBegan(int id, float x, float y);
    void InjectTouchMoved(int id, float x, float y);
    void InjectTouchEnded(int id, float x, float y);
    void InjectTouchCancelled(int id, float x, float y);
    void InjectKey(EKeyCode key, bool pressed, int modifiers = KEY_MOD_NONE);
    void InjectMouseMove(float x, float y);
    void InjectMouseScroll(float x, float y, float scrollX, float scrollY);
    void SetFrameSize(int width, int height);
    void EnterBackground();
    void EnterForeground();
    void InjectQuit();
    void SetSafeAreaInsets(float left, float top, float right, float bottom);

    // The built-in recording renderer (also when an external one is drawing).
    RecordingRenderer& GetRecorder() { return _recorder; }
    int GetPresentedFrames() const { return _presented; }

private:
    void _Queue(std::function<void()> fn) { _queue.push_back(std::move(fn)); }

    RecordingRenderer _recorder;
    Renderer* _external = nullptr;
    double _clock = 0;
    int _presented = 0;
    std::vector<std::function<void()>> _queue;
};

}  // namespace engine
