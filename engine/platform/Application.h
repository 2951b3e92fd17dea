#pragma once
// The object the engine tells about the application's life: launch, background, foreground,
// window size. The program's main builds its application object and hands it to RunApplication.
#include <functional>
#include <memory>
#include <string>

namespace engine {

class Backend;

class Application {
public:
    Application();
    virtual ~Application();
    // The application object alive now (the last one constructed), or null.
    static Application* Get();

    // Called once, after the view exists and before the first frame. Returning false ends the
    // program.
    virtual bool ApplicationDidFinishLaunching() = 0;
    virtual void ApplicationDidEnterBackground() {}
    virtual void ApplicationWillEnterForeground() {}
    // The window's frame size changed (pixels). The base sets the view's frame size.
    virtual void ApplicationScreenSizeChanged(int width, int height);
};

struct BackendOptions {
    std::string title;  // the window title; the program names itself
    int width = 960;   // frame size in pixels
    int height = 640;
    // Stop after this many frames (< 0: run until the director ends).
    int frames = -1;
    // Seconds per frame handed to the game; 0 = measured time (the headless backend then uses
    // the animation interval, so runs are deterministic).
    float fixedDt = 0.f;
    // Device density reported to the director (dots per inch; 0 = unknown).
    float dpi = 0.f;
    // Draws and presents every frame, changed or not (to measure what a frame costs). Otherwise a
    // frame that changed nothing is not drawn, and a resting loop waits for input or a timer.
    bool drawEveryFrame = false;
    // Makes the backend; empty = the headless backend.
    std::function<std::unique_ptr<Backend>(const BackendOptions&)> createBackend;
};

// Builds the backend, runs the main loop with `app` until the director ends (or the frame
// budget is spent), and returns the process exit code.
int RunApplication(Application& app, const BackendOptions& options);

}  // namespace engine
