/*
 * Runs the SDL desktop backend in a hidden window and checks what reaches the engine and the app:
 * touches, keys, wheel steps, lifecycle calls, the frame size, the exit code and the screenshot
 * file. The fixture starts a backend with a recording app; its helpers queue made-up SDL events,
 * which have no effect until the next poll, so a test queues a whole sequence, calls Frame() and
 * then compares what was recorded. The screenshot tests build their own backend and let Run drive
 * the loop instead. Director, its event dispatcher and the audio engine are shared by the whole
 * process, so what a test changes there has to be undone before the next one.
 */
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <cstdlib>
#include <vector>

#include "engine/platform/FreshStart.h"
#include "engine/platform/AudioEngine.h"
#include "engine/platform/Director.h"
#include "engine/platform/EventListener.h"
#include "engine/render/Image.h"
#include "engine/base/Log.h"
#include "engine/desktop/DesktopBackend.h"
#include "engine/desktop/internal/SDLWindow.h"
#include "tests/TestFolders.h"
#include "tests/desktop/DesktopTestUtil.h"
#include "tests/support/LogCapture.h"

namespace {

using namespace engine;

// Notes lifecycle calls and sizes in the order they come, so a test can compare the whole sequence
// and a call made twice shows up as an extra entry.
struct RecordingApp : Application {
    bool ApplicationDidFinishLaunching() override {
        // An empty scene is enough, because the tests register their listeners by fixed priority
        // and need no node to hang them on.
        Director::Get().RunWithScene(Scene::Create());
        return true;
    }
    void ApplicationDidEnterBackground() override { lifecycle.push_back("background"); }
    void ApplicationWillEnterForeground() override { lifecycle.push_back("foreground"); }
    void ApplicationScreenSizeChanged(int width, int height) override {
        sizes.push_back({width, height});
        // The size is noted and then passed on, so recording adds to the base class's handling
        // rather than replacing it.
        Application::ApplicationScreenSizeChanged(width, height);
    }
    std::vector<std::string> lifecycle;
    std::vector<std::pair<int, int>> sizes;
};

// A new backend and window for every test. A failed start is remembered in `started` rather than
// asserted, and SKIP_WITHOUT_DISPLAY in the test body turns it into a skip, or into a failure in
// CI.
class DesktopBackendTest : public ::testing::Test {
protected:
    void SetUp() override {
        // SDL's dummy driver needs no sound device. SDL reads the variable when audio is
        // initialised, so it has to be set before Start.
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        BackendOptions options;
        options.width = 360;
        options.height = 640;
        DesktopOptions desktop = TestWindowOptions();
        backend = std::make_unique<DesktopBackend>(options, desktop);
        started = backend->Start(app);
    }
    void TearDown() override {
        // The order matters: a started backend is shut down, then destroyed, and FreshStart comes
        // when no window is left. A backend that never started is just destroyed.
        if (started) backend->Shutdown();
        backend.reset();
        FreshStart();
    }
    // One turn of the main loop: platform events, then the frame.
    void Frame() {
        backend->PollEvents();
        backend->RunFrame(1.f / 60);
    }
    // SDL_PushEvent copies the event into SDL's queue, so handing it the address of a parameter is
    // fine. The timestamp can be set through `common` because all SDL events begin with the same
    // fields.
    void Push(SDL_Event e) {
        e.common.timestamp = SDL_GetTicks();
        SDL_PushEvent(&e);
    }
    void MouseButton(bool down, int x, int y) { PushMouseButton(backend->GetWindow().GetWindowId(), down, x, y); }
    void MouseMove(int x, int y) {
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        e.motion.windowID = backend->GetWindow().GetWindowId();
        e.motion.x = x;
        e.motion.y = y;
        Push(e);
    }
    // Queues the notification alone; the real window is not minimised or restored, so no window
    // manager has to cooperate.
    void WindowEvent(SDL_WindowEventID id) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.windowID = backend->GetWindow().GetWindowId();
        e.window.event = uint8_t(id);
        Push(e);
    }
    // Fills in the key symbol but no scancode, and leaves `repeat` at zero, which makes it a first
    // press and not a held key.
    void Key(SDL_Keycode sym, bool down) {
        SDL_Event e{};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.windowID = backend->GetWindow().GetWindowId();
        e.key.keysym.sym = sym;
        Push(e);
    }

    // Appends "began|moved|ended <id> <x>,<y>" (design space) for every touch the scene is given.
    void RecordTouches(std::vector<std::string>& seen) {
        auto* touches = EventListenerTouchAllAtOnce::Create();
        // Makes one callback per word. The callbacks keep a reference to `seen`, so the caller's
        // vector must live as long as touches can still arrive; `what` points at a string literal
        // and stays valid. Coordinates are cut to whole numbers, not rounded.
        auto record = [&seen](const char* what) {
            return [&seen, what](const std::vector<Touch*>& t, Event*) {
                for (Touch* touch : t)
                    seen.push_back(std::string(what) + " " + std::to_string(touch->GetId()) + " " +
                                   std::to_string(int(touch->GetLocation().x)) + "," +
                                   std::to_string(int(touch->GetLocation().y)));
            };
        };
        touches->onTouchesBegan = record("began");
        touches->onTouchesMoved = record("moved");
        touches->onTouchesEnded = record("ended");
        Director::Get().GetEventDispatcher().AddEventListenerWithFixedPriority(touches, 1);
    }

    // Declared before the backend, so it is destroyed after it: Start is handed this object by
    // reference.
    RecordingApp app;
    std::unique_ptr<DesktopBackend> backend;
    bool started = false;
};

TEST_F(DesktopBackendTest, LeftButtonIsOneTouchInDesignSpace) {
    SKIP_WITHOUT_DISPLAY(started);
    std::vector<std::string> seen;
    RecordTouches(seen);

    // All five events are handled in one poll, so this also checks that their order is kept. The
    // moves before the press and after the release must leave no entry.
    MouseMove(5, 5);  // hovering is no touch
    MouseButton(true, 100, 40);
    MouseMove(120, 60);
    MouseButton(false, 120, 60);
    MouseMove(130, 70);
    Frame();
    // Window y runs down from the top; design y up from the bottom of the 640-pixel frame.
    EXPECT_EQ(seen, (std::vector<std::string>{"began 0 100,600", "moved 0 120,580", "ended 0 120,580"}));
}

TEST_F(DesktopBackendTest, FingersAreTouchesOfTheirOwnBesideTheMouse) {
    SKIP_WITHOUT_DISPLAY(started);
    std::vector<std::string> seen;
    RecordTouches(seen);
    // Finger positions are fractions of the 360 x 640 window.
    auto finger = [&](Uint32 type, SDL_FingerID id, float x, float y) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.windowID = backend->GetWindow().GetWindowId();
        e.tfinger.fingerId = id;
        e.tfinger.x = x;
        e.tfinger.y = y;
        Push(e);
    };
    // The mouse holds touch 0 throughout, so finger 7 becomes touch 1: SDL's finger id is not the
    // touch id. Its down at (0.5, 0.25) is pixel (180, 160), which is y 640 - 160 = 480 in design
    // space. The repeated down at 0.6 would show as x 216 if it were let through.
    MouseButton(true, 36, 64);
    finger(SDL_FINGERDOWN, 7, 0.5f, 0.25f);
    finger(SDL_FINGERDOWN, 7, 0.6f, 0.25f);  // a repeated down is no second touch
    finger(SDL_FINGERMOTION, 9, 0.1f, 0.1f);  // nor is motion of a finger never put down
    finger(SDL_FINGERMOTION, 7, 0.5f, 0.5f);
    finger(SDL_FINGERUP, 7, 0.5f, 0.75f);
    MouseButton(false, 36, 64);
    Frame();
    EXPECT_EQ(seen, (std::vector<std::string>{"began 0 36,576", "began 1 180,480", "moved 1 180,320",
                                              "ended 1 180,160", "ended 0 36,576"}));
}

TEST_F(DesktopBackendTest, EscapeIsTheBackKeyOtherKeysKeepTheirNamesAndTheWheelScrolls) {
    SKIP_WITHOUT_DISPLAY(started);
    std::vector<EKeyCode> keys;
    float scrolled = 0;
    auto* keyboard = EventListenerKeyboard::Create();
    keyboard->onKeyPressed = [&](EKeyCode k, Event*) { keys.push_back(k); };
    auto* mouse = EventListenerMouse::Create();
    mouse->onMouseScroll = [&](EventMouse* e) { scrolled += e->GetScrollY(); };
    Director::Get().GetEventDispatcher().AddEventListenerWithFixedPriority(keyboard, 1);
    Director::Get().GetEventDispatcher().AddEventListenerWithFixedPriority(mouse, 1);

    // Escape and the Android-style back key both arrive as KEY_BACK, hence two of them in the
    // expected list. The release of Escape adds nothing, as the listener has a handler for presses
    // alone.
    Key(SDLK_ESCAPE, true);
    Key(SDLK_ESCAPE, false);
    Key(SDLK_AC_BACK, true);
    Key(SDLK_d, true);  // developer shortcuts keep their letters
    Key(SDLK_F5, true);
    Key(SDLK_CAPSLOCK, true);  // keys the engine has no name for are dropped
    // Built by hand because Key() cannot mark an event as a repeat. If repeats were passed on,
    // KEY_D would appear twice.
    SDL_Event held{};
    held.type = SDL_KEYDOWN;
    held.key.windowID = backend->GetWindow().GetWindowId();
    held.key.keysym.sym = SDLK_d;
    held.key.repeat = 1;  // a held key is pressed once
    Push(held);
    SDL_Event wheel{};
    wheel.type = SDL_MOUSEWHEEL;
    wheel.wheel.windowID = backend->GetWindow().GetWindowId();
    wheel.wheel.y = 2;
    Push(wheel);
    Frame();
    EXPECT_EQ(keys, (std::vector<EKeyCode>{EKeyCode::KEY_BACK, EKeyCode::KEY_BACK, EKeyCode::KEY_D, EKeyCode::KEY_F5}));
    EXPECT_EQ(scrolled, 2.f);
}

TEST_F(DesktopBackendTest, MinimisingGoesToTheBackgroundOnceAndCancelsTheHeldTouch) {
    SKIP_WITHOUT_DISPLAY(started);
    int cancelled = 0;
    auto* touches = EventListenerTouchAllAtOnce::Create();
    touches->onTouchesCancelled = [&](const std::vector<Touch*>& t, Event*) { cancelled += int(t.size()); };
    Director::Get().GetEventDispatcher().AddEventListenerWithFixedPriority(touches, 1);
    // The press has to come first so that a touch is held when the window goes away. Losing focus
    // right after minimising must not add a second "background", and the later release finds no
    // touch to end.
    MouseButton(true, 10, 10);
    WindowEvent(SDL_WINDOWEVENT_MINIMIZED);
    WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    MouseButton(false, 10, 10);  // the release after the window came back is not a touch end
    WindowEvent(SDL_WINDOWEVENT_RESTORED);
    Frame();
    EXPECT_EQ(app.lifecycle, (std::vector<std::string>{"background", "foreground"}));
    EXPECT_EQ(cancelled, 1);
    EXPECT_TRUE(Director::Get().GetView()->GetAllTouches().empty());
}

TEST_F(DesktopBackendTest, ClosingTheWindowGoesToTheBackgroundThenQuits) {
    SKIP_WITHOUT_DISPLAY(started);
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    Push(quit);
    // Polls without running a frame: the background call and the quit request must both come from
    // handling the event itself.
    backend->PollEvents();
    EXPECT_EQ(app.lifecycle, std::vector<std::string>{"background"});
    EXPECT_TRUE(backend->IsQuitRequested());
}

TEST_F(DesktopBackendTest, ResizingTheWindowChangesTheFrameSize) {
    SKIP_WITHOUT_DISPLAY(started);
    // This is a request, and the new size comes back later as an event. The loop below polls every
    // 10 ms, up to 500 times, and stops at the first size reported.
    backend->GetWindow().SetWindowSize(300, 500);
    // Up to five seconds: a display server under load (the sanitizer stages build beside the
    // window tests in CI) can take more than one to report the new size.
    for (int i = 0; i < 500 && app.sizes.empty(); ++i) {
        SDL_Delay(10);
        Frame();
    }
    ASSERT_EQ(app.sizes.size(), 1u);
    EXPECT_EQ(app.sizes[0], std::make_pair(300, 500));
    EXPECT_EQ(Director::Get().GetView()->GetFrameSize(), Size(300, 500));
}

// The whole loop with a screenshot asked for: the PNG holds the last frame, and a file that cannot
// be written makes the program fail rather than end as if it had succeeded.
TEST(DesktopScreenshotTest, WritesTheLastFrameOrFailsTheRun) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    ScopedTempFolder dir("spanwise-desktop");
    struct Case {
        // The second path lies in a folder that is never created, so saving there fails and the
        // run has to return 1.
        std::string path;
        int exitCode;
    } cases[] = {{dir.Path() + "shot.png", 0}, {dir.Path() + "missing/shot.png", 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        BackendOptions options;
        options.width = 90;
        options.height = 160;
        // Nothing in this test asks to quit, so the frame count is what brings Run to an end.
        options.frames = 3;
        DesktopOptions desktop = TestWindowOptions();
        desktop.screenshotPath = c.path;
        DesktopBackend backend(options, desktop);
        RecordingApp app;
        // The scene is empty, so the clear colour fills the picture and a single pixel is enough
        // to recognise the frame.
        Director::Get().SetClearColor(Color4F(1, 0, 0, 1));
        LogCapture log;
        int code = backend.Run(app);
        // Run returns just a number, so the log is used to tell a missing display from a
        // screenshot that could not be saved.
        SKIP_WITHOUT_DISPLAY(!WindowFailed(log));
        EXPECT_EQ(code, c.exitCode);
        Image image;
        if (c.exitCode != 0) {
            EXPECT_EQ(log.CountContaining("could not save image"), 1);
            EXPECT_FALSE(std::filesystem::exists(c.path));
            continue;
        }
        EXPECT_EQ(log.Count("screenshot " + c.path + " (90x160)"), 1);
        ASSERT_TRUE(image.InitWithFile(c.path));
        ASSERT_EQ(image.GetWidth(), 90);
        ASSERT_EQ(image.GetHeight(), 160);
        const uint8_t* p = image.GetData().data();
        // The first pixel as red, green, blue, alpha: the clear colour's 1, 0, 0, 1 becomes 255,
        // 0, 0, 255.
        EXPECT_EQ(std::vector<int>(p, p + 4), (std::vector<int>{255, 0, 0, 255}));
    }
}

// As the game does: the background stops drawing. The window is minimised as soon as it is up.
struct MinimisedApp : RecordingApp {
    bool ApplicationDidFinishLaunching() override {
        // Queued during launch, so it is already waiting when the loop first polls. The window id
        // stays zero, as the app has no access to the backend's window.
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = SDL_WINDOWEVENT_MINIMIZED;
        SDL_PushEvent(&e);
        return RecordingApp::ApplicationDidFinishLaunching();
    }
    void ApplicationDidEnterBackground() override {
        RecordingApp::ApplicationDidEnterBackground();
        Director::Get().StopAnimation();
    }
};

TEST(DesktopScreenshotTest, RunWhoseLastFrameWasNotDrawnFailsWithoutAPicture) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    ScopedTempFolder dir("spanwise-desktop");
    const std::string path = dir.Path() + "shot.png";
    BackendOptions options;
    options.width = 90;
    options.height = 160;
    options.frames = 3;
    DesktopOptions desktop = TestWindowOptions();
    desktop.screenshotPath = path;
    DesktopBackend backend(options, desktop);
    MinimisedApp app;
    LogCapture log;
    int code = backend.Run(app);
    // Undoes the app's StopAnimation, since the Director outlives this test. It comes before the
    // skip macro because that may return from the test.
    Director::Get().StartAnimation();
    SKIP_WITHOUT_DISPLAY(!WindowFailed(log));
    ASSERT_EQ(app.lifecycle, std::vector<std::string>{"background"});
    EXPECT_EQ(code, 1);
    EXPECT_EQ(log.Count("no screenshot " + path + ": the window was in the background"), 1);
    EXPECT_FALSE(std::filesystem::exists(path));
}

}  // namespace

// The audio engine reports ended sounds from its own per-frame update; the window's loop must not
// add a second one.
TEST_F(DesktopBackendTest, AudioIsUpdatedOncePerFrame) {
    SKIP_WITHOUT_DISPLAY(started);
    // Answers every request with success, so the engine carries on as if the sound were playing,
    // and counts its updates. AudioEngine takes ownership of the object, so the count is kept in
    // the test's own variable.
    struct CountingAudio : AudioBackend {
        explicit CountingAudio(int* updates) : updates(updates) {}
        bool Preload(const std::string&) override { return true; }
        bool Play(int, const std::string&, bool, float) override { return true; }
        void SetVolume(int, float) override {}
        void Pause(int) override {}
        void Resume(int) override {}
        void Stop(int) override {}
        void Uncache(const std::string&) override {}
        void UncacheAll() override {}
        void Update(float) override { ++*updates; }
        int* updates;
    };
    int updates = 0;
    AudioEngine::SetBackend(std::make_unique<CountingAudio>(&updates));
    AudioEngine::Play2d("loop.ogg", true);
    for (int i = 0; i < 5; ++i) Frame();
    // A second update from the window's loop would make this 10.
    EXPECT_EQ(updates, 5);
    // Ends the audio while `updates` is still in scope, because the fake backend writes through a
    // pointer to it.
    AudioEngine::End();
}
