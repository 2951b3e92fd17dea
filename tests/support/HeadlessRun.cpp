/*
 * Runs a game on a headless backend step by step and afterwards undoes what it did to process-wide
 * state. Start notes the host's file paths before changing them, then builds the backend and hands
 * it the game; Stop gives both to EndGame. Tap, Drag and the frame loops all step through Frame.
 * Stepping and input use the backend unchecked, so Start must come first.
 */
#include "tests/support/HeadlessRun.h"

#include "engine/headless/SilentAudioBackend.h"
#include "engine/platform/AudioEngine.h"
#include "engine/platform/Director.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/FreshStart.h"
#include "engine/platform/View.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Node.h"
#include "framework/core/kvGame.h"

namespace harness {

HostFiles HostFiles::Now() {
    const engine::FileUtils& files = engine::FileUtils::Get();
    return HostFiles{files.GetResourceRoot(), files.GetSearchPaths(), files.GetWritablePath()};
}

void HostFiles::Restore() const {
    engine::FileUtils& files = engine::FileUtils::Get();
    files.SetResourceRoot(root);
    files.SetSearchPaths(searchPaths);
    files.SetWritablePath(writable);
}

void EndGame(std::unique_ptr<engine::Backend> backend, bool started, std::unique_ptr<kvGame> game,
             const HostFiles& files) {
    if (backend && started) backend->Shutdown();
    if (game) game->Term();
    game.reset();
    backend.reset();
    engine::FreshStart();
    // Last, so that the reset before it cannot undo the restored paths.
    files.Restore();
}

HeadlessRun::HeadlessRun() = default;

HeadlessRun::~HeadlessRun() { Stop(); }

bool HeadlessRun::Start(std::unique_ptr<kvGame> game, const RunOptions& options) {
    // Ending a former run first also puts its paths back; otherwise the next lines would record
    // that run's folders as the host's.
    Stop();
    _options = options;
    engine::FileUtils& files = engine::FileUtils::Get();
    _hostFiles = HostFiles::Now();
    if (!options.resourceRoot.empty()) files.SetResourceRoot(options.resourceRoot);
    if (!options.writablePath.empty()) files.SetWritablePath(options.writablePath);
    engine::Director::Get().Reset();
    // After the Reset, so the value is not lost to it.
    if (options.dpi > 0) engine::Director::Get().SetDPI(options.dpi);
    engine::BackendOptions backend;
    backend.width = options.width;
    backend.height = options.height;
    backend.dpi = options.dpi;
    backend.fixedDt = options.fixedDt;
    backend.drawEveryFrame = options.drawEveryFrame;
    _backend = options.renderer ? std::make_unique<engine::HeadlessBackend>(backend, options.renderer)
                                : std::make_unique<engine::HeadlessBackend>(backend);
    _game = std::move(game);
    // On failure the backend and the game stay, and a later Stop skips Shutdown but still
    // terminates the game.
    _started = _backend->Start(*_game);
    return _started;
}

void HeadlessRun::Stop() {
    if (!_backend) return;
    _timedSounds.clear();
    // A hook set before the first Start survives it, as there is no run to stop; starting again
    // drops it.
    afterFrame = nullptr;
    EndGame(std::move(_backend), _started, std::move(_game), _hostFiles);
    _started = false;
}

void HeadlessRun::Frame(float dt) {
    if (_options.decodeBetweenFrames) engine::TextureCache::Get().WaitForAsyncDecodes();
    _backend->Step(dt > 0 ? dt : _options.frameSeconds);
    // After the step, so that sounds started in this frame are already listed.
    if (_options.soundSeconds > 0) _EndSoundsInTime();
    if (afterFrame) afterFrame();
}

void HeadlessRun::Frames(int n, float dt) {
    for (int i = 0; i < n; ++i) Frame(dt);
}

bool HeadlessRun::FramesUntil(const std::function<bool()>& ready, int budget, float dt) {
    // Asked before each frame and once after the last: a budget of 3 runs at most 3 frames but
    // asks up to 4 times, and a condition that already holds costs none.
    for (int i = 0; i < budget; ++i) {
        if (ready()) return true;
        Frame(dt);
    }
    return ready();
}

void HeadlessRun::_EndSoundsInTime() {
    auto* silent = dynamic_cast<engine::SilentAudioBackend*>(engine::AudioEngine::GetBackend());
    if (!silent) return;
    // The insertion succeeds only the first time a path is seen, so a sound's length is set once
    // per run.
    for (const auto& voice : silent->GetVoices())
        if (_timedSounds.insert(voice.second.path).second) silent->SetDuration(voice.second.path, _options.soundSeconds);
}

// Flips y: in a frame 1280 high, world y 1000 becomes window y 280. The view's present height is
// preferred, as it may differ from the one asked for.
engine::Vec2 HeadlessRun::ToWindow(const engine::Vec2& world) const {
    const engine::View* view = engine::Director::Get().GetView();
    const float height = view ? view->GetFrameSize().height : float(_options.height);
    return engine::Vec2(world.x, height - world.y);
}

void HeadlessRun::Down(const engine::Vec2& at, int id) {
    const engine::Vec2 w = ToWindow(at);
    _backend->InjectTouchBegan(id, w.x, w.y);
}

void HeadlessRun::Move(const engine::Vec2& at, int id) {
    const engine::Vec2 w = ToWindow(at);
    _backend->InjectTouchMoved(id, w.x, w.y);
}

void HeadlessRun::Up(const engine::Vec2& at, int id) {
    const engine::Vec2 w = ToWindow(at);
    _backend->InjectTouchEnded(id, w.x, w.y);
}

void HeadlessRun::Tap(const engine::Vec2& at, int id, float dt) {
    Down(at, id);
    Frame(dt);
    Up(at, id);
    Frame(dt);
}

void HeadlessRun::Drag(const engine::Vec2& from, const engine::Vec2& to, int steps, bool lift, int id, float dt) {
    Down(from, id);
    Frame(dt);
    for (int i = 1; i <= steps; ++i) {
        // With 4 steps the moves land at 25, 50, 75 and 100 % of the way, so the last is on the
        // target itself. Without the lift the finger stays down until the caller sends Up with the
        // same id.
        Move(from + (to - from) * (float(i) / float(steps)), id);
        Frame(dt);
    }
    if (lift) {
        Up(to, id);
        Frame(dt);
    }
}

void HeadlessRun::Key(engine::EKeyCode key, bool pressed) { _backend->InjectKey(key, pressed); }

engine::Vec2 HeadlessRun::Centre(const engine::Node& node) {
    const engine::Size s = node.GetContentSize();
    return node.ConvertToWorldSpace(engine::Vec2(s.width * 0.5f, s.height * 0.5f));
}

}  // namespace harness
