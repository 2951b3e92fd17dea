#pragma once
// The scripted driver: a player's journey written one step a line, run on the window or headless.
//   size 1280x720          the window's size (a turn of the device)
//   insets 0,88,0,34       safe-area insets, left, top, right, bottom (pixels)
//   tap "Play"             a finger on the topmost node with that text, name or kind:name
//   tap 360,640            a finger at a window point (pixels, y down)
//   drag 100,200 300,200   a finger pressed, moved over a few frames, lifted
//   key Escape             a key pressed and released (ctrl+z: with the control key held)
//   wait 0.5               frames for that many seconds
//   frames 30              that many frames
//   until mode 2           frames until the game shows mode 2 (also: until page 101)
//   shot FILE.png          the window as a PNG
//   dump FILE.json         the visible scene as JSON (framework/ui/kvInspector.h)
//   level 3:7              level 7 of pack 3 (both from 0)
//   quit                   ends the run
// Blank lines and lines starting with "#" are skipped. A step that fails (a node not found, a
// mode that never comes, a file not written) prints "script line N: ..." naming what it looked
// for, and the run ends with exit code 1.
#include <functional>
#include <string>
#include <vector>

namespace engine {
class Backend;
}

namespace UIScript {

struct Step {
    int line = 0;
    std::string verb;
    std::vector<std::string> args;  // quotes removed
};

// False with "script line N: ..." in `error` for an unknown step or a malformed argument.
bool Parse(const std::string& text, std::vector<Step>& steps, std::string& error);

// What differs between the window and the headless backend.
struct Host {
    // One frame of `dt` seconds (input delivered, then the frame).
    std::function<void(float dt)> frame;
    // The next frame drawn and written to `path`; false when it could not be.
    std::function<bool(const std::string& path)> shot;
    // The window made `width` x `height`.
    std::function<void(int width, int height)> resize;
};

class Runner {
public:
    static constexpr float FRAME_SECONDS = 1.0f / 60.0f;
    // Frames `until` waits before it fails (10 s of frames).
    static constexpr int UNTIL_FRAMES = 600;

    Runner(engine::Backend& backend, Host host) : _backend(backend), _host(std::move(host)) {}
    // Runs the steps from the first; 0 when all ran (or one was "quit"), 1 when one failed (its
    // reason in Error()). A tap, a drag and a key take the frames a finger or key takes (a frame
    // after the press, a frame after the release); waiting for what they start is the script's.
    int Run(const std::vector<Step>& steps);
    const std::string& Error() const { return _error; }
    // Set by "quit".
    bool Quit() const { return _quit; }

private:
    bool _Step(const Step& step);
    bool _Fail(const Step& step, const std::string& why);
    void _Frames(int n);
    void _Touch(int phase, float x, float y);

    engine::Backend& _backend;
    Host _host;
    std::string _error;
    bool _quit = false;
};

// Reads and parses the file; false (the reason printed to stderr) when it cannot be read or parsed.
bool Load(const std::string& path, std::vector<Step>& steps);

}  // namespace UIScript
