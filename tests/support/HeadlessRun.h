#pragma once
// The one headless harness: a game object started on the headless backend with the contents it
// asks for, stepped frame by frame, touched and keyed through the engine's input queue as a
// player's finger and keys arrive, and ended with every engine singleton reset. The unit tests'
// fixtures, the benchmarks, the autoplay and the kill test are layers over it. No GoogleTest
// here: the autoplay ships in the game's program.
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/base/Types.h"
#include "engine/headless/HeadlessBackend.h"
#include "engine/platform/Event.h"

class kvGame;

namespace engine {
class Backend;
class Node;
class Renderer;
}  // namespace engine

namespace harness {

struct RunOptions {
    int width = 720;  // frame size in pixels (one design unit per pixel in the game's views)
    int height = 1280;
    float dpi = 0.f;  // 0: unknown, as the backend reports it
    // Seconds of a frame the run steps when not told otherwise.
    float frameSeconds = 1.0f / 60.0f;
    // Seconds per frame the backend hands the game when it runs frames itself (0: the animation
    // interval).
    float fixedDt = 0.f;
    // Draws the frames when given (kept alive by the caller for the run); else the backend's own.
    engine::Renderer* renderer = nullptr;
    // Resolved against the resources; empty leaves the root as it is.
    std::string resourceRoot;
    // Where the game writes its progress; empty leaves the writable folder as it is.
    std::string writablePath;
    // Background decoding finishes before each frame, as the wall time of a real frame allows.
    bool decodeBetweenFrames = false;
    // Draws frames that changed nothing too (tests that hold each frame's drawing to a reference).
    bool drawEveryFrame = false;
    // > 0: a sound the silent audio starts ends after this many seconds. It keeps a sound of unknown
    // length playing until stopped; for long runs each sound is told its length when first heard,
    // or every toggle's sound would stay listed (and be walked every frame) to the end.
    float soundSeconds = 0.f;
};

// The file paths a host sets before its game starts (resources, search paths, progress folder).
struct HostFiles {
    static HostFiles Now();
    void Restore() const;

    std::string root;
    std::vector<std::string> searchPaths;
    std::string writable;
};

// The end every run shares, on any backend: the backend shut down (when it had started), the
// game terminated and deleted, then the backend, then every engine singleton reset
// (engine::FreshStart) and the host's file paths put back.
void EndGame(std::unique_ptr<engine::Backend> backend, bool started, std::unique_ptr<kvGame> game,
             const HostFiles& files);

class HeadlessRun {
public:
    HeadlessRun();
    ~HeadlessRun();
    HeadlessRun(const HeadlessRun&) = delete;
    HeadlessRun& operator=(const HeadlessRun&) = delete;

    // Starts `game` on a new headless backend; the run owns it until Stop. False when the backend
    // would not start (the game is kept, for a look at why).
    bool Start(std::unique_ptr<kvGame> game, const RunOptions& options = RunOptions());
    // Ends the game (the backend shut down, the game object terminated and deleted), then resets
    // every engine singleton (engine::FreshStart) but the file paths: those are the host's, and
    // go back to what they were when Start was called, so a test can start the game again or
    // read what it wrote as a player's next launch would. Nothing when not started.
    void Stop();
    bool IsStarted() const { return _backend != nullptr; }

    engine::HeadlessBackend* Backend() const { return _backend.get(); }
    kvGame* Game() const { return _game.get(); }
    const RunOptions& Options() const { return _options; }

    // One frame of `dt` seconds (0: the options' frame length). `afterFrame` runs after each one,
    // for a test that plants a fault the frame would otherwise undo.
    void Frame(float dt = 0.f);
    void Frames(int n, float dt = 0.f);
    // Frames until `ready` holds; false when it never does within `budget` frames.
    bool FramesUntil(const std::function<bool()>& ready, int budget, float dt = 0.f);
    std::function<void()> afterFrame;

    // Touches and keys, queued for the start of the next frame. Positions are in world space (y
    // up, one design unit per window pixel of the frame as it is now).
    engine::Vec2 ToWindow(const engine::Vec2& world) const;
    void Down(const engine::Vec2& at, int id = 1);
    void Move(const engine::Vec2& at, int id = 1);
    void Up(const engine::Vec2& at, int id = 1);
    // Down, a frame, up, a frame.
    void Tap(const engine::Vec2& at, int id = 1, float dt = 0.f);
    // Down and a frame, `steps` moves a frame apart towards `to`, then (with `lift`) up and a frame.
    void Drag(const engine::Vec2& from, const engine::Vec2& to, int steps, bool lift = true, int id = 1,
              float dt = 0.f);
    void Key(engine::EKeyCode key, bool pressed);

    // World position of a node's centre (a button's, where a finger presses it).
    static engine::Vec2 Centre(const engine::Node& node);

private:
    void _EndSoundsInTime();

    RunOptions _options;
    HostFiles _hostFiles;
    bool _started = false;
    std::unique_ptr<engine::HeadlessBackend> _backend;
    std::unique_ptr<kvGame> _game;
    std::set<std::string> _timedSounds;
};

}  // namespace harness
