/*
 * Runs frames on demand: injected input is held as closures in one shared queue, which PollEvents
 * empties by calling the Deliver functions. Step polls first, then advances the clock and runs the
 * frame, so a frame sees the input queued before it. CreateWindow resets both clock and queue, so
 * input injected earlier is lost.
 */
#include "engine/headless/HeadlessBackend.h"

#include "engine/platform/Director.h"
#include "engine/render/TextureCache.h"

namespace engine {

HeadlessBackend::HeadlessBackend(const BackendOptions& options) : Backend(options) {
    // A zero or negative step falls back to the animation interval.
    if (_options.fixedDt <= 0) _options.fixedDt = float(Director::Get().GetAnimationInterval());
}

HeadlessBackend::HeadlessBackend(const BackendOptions& options, Renderer* renderer) : HeadlessBackend(options) {
    _external = renderer;
}

bool HeadlessBackend::CreateWindow(const std::string&, int width, int height) {
    _clock = 0;
    _queue.clear();
    Director& d = Director::Get();
    // An existing view is kept, and then width and height have no effect.
    if (!d.GetView()) d.SetView(View::Create(_options.title, Size(float(width), float(height))));
    return true;
}

void HeadlessBackend::PollEvents() {
    // Handlers may inject more input; that waits for the next poll.
    std::vector<std::function<void()>> queue;
    // Swapping leaves `_queue` empty, so a handler that injects cannot reallocate the vector being
    // walked.
    queue.swap(_queue);
    for (auto& fn : queue) fn();
}

void HeadlessBackend::WaitUntil(double seconds) {
    // The clock never runs backwards: at 2.0, waiting until 1.5 leaves it at 2.0.
    if (seconds > _clock) _clock = seconds;
    TextureCache::Get().WaitForAsyncDecodes();
}

void HeadlessBackend::Step(float dt) {
    PollEvents();
    // Input handlers still read the previous time; code inside the frame reads the time at its
    // end.
    _clock += dt;
    RunFrame(dt);
}

void HeadlessBackend::StepFrames(int count, float dt) {
    if (dt <= 0) dt = float(Director::Get().GetAnimationInterval());
    for (int i = 0; i < count; ++i) Step(dt);
}

void HeadlessBackend::InjectTouchBegan(int id, float x, float y) {
    // The captured copies serve as arrays of one element, so these pointers hold only during the
    // call.
    _Queue([this, id, x, y] { DeliverTouchesBegan(1, &id, &x, &y); });
}
void HeadlessBackend::InjectTouchMoved(int id, float x, float y) {
    _Queue([this, id, x, y] { DeliverTouchesMoved(1, &id, &x, &y); });
}
void HeadlessBackend::InjectTouchEnded(int id, float x, float y) {
    _Queue([this, id, x, y] { DeliverTouchesEnded(1, &id, &x, &y); });
}
void HeadlessBackend::InjectTouchCancelled(int id, float x, float y) {
    _Queue([this, id, x, y] { DeliverTouchesCancelled(1, &id, &x, &y); });
}
void HeadlessBackend::InjectKey(EKeyCode key, bool pressed, int modifiers) {
    _Queue([this, key, pressed, modifiers] { DeliverKey(key, pressed, modifiers); });
}
void HeadlessBackend::InjectMouseMove(float x, float y) {
    _Queue([this, x, y] { DeliverMouseMove(x, y); });
}
void HeadlessBackend::InjectMouseScroll(float x, float y, float scrollX, float scrollY) {
    _Queue([this, x, y, scrollX, scrollY] { DeliverMouseScroll(x, y, scrollX, scrollY); });
}
void HeadlessBackend::SetFrameSize(int width, int height) {
    _Queue([this, width, height] { DeliverFrameSize(width, height); });
}
void HeadlessBackend::EnterBackground() {
    _Queue([this] { DeliverEnterBackground(); });
}
void HeadlessBackend::EnterForeground() {
    _Queue([this] { DeliverEnterForeground(); });
}
void HeadlessBackend::InjectQuit() {
    _Queue([this] { DeliverQuit(); });
}
void HeadlessBackend::SetSafeAreaInsets(float left, float top, float right, float bottom) {
    _Queue([left, top, right, bottom] {
        // The view is looked up on delivery; if there is none by then, the insets are dropped.
        if (View* v = Director::Get().GetView()) v->SetSafeAreaInsets(left, top, right, bottom);
    });
}

}  // namespace engine
