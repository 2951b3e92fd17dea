/*
 * Runs the real desktop window several times over one state file, and checks what a run leaves in
 * it and what the next run makes of it. A WindowRun starts the backend when built and shuts it
 * down when destroyed, so the inner braces in the tests decide when the file is final and may be
 * read. The tests cover a round trip through full screen and back, contents that must be ignored,
 * and a path that cannot be created. A display is needed.
 */
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>

#include "engine/desktop/DesktopBackend.h"
#include "engine/desktop/internal/SDLWindow.h"
#include "engine/desktop/internal/WindowState.h"
#include "engine/platform/Director.h"
#include "tests/TestFolders.h"
#include "tests/desktop/DesktopTestUtil.h"
#include "tests/support/LogCapture.h"

namespace {

using namespace engine;

struct SceneApp : Application {
    bool ApplicationDidFinishLaunching() override {
        Director::Get().RunWithScene(Scene::Create());
        return true;
    }
};

// One run of the program's window: opened as a player's is (remembering its place), a few frames,
// closed.
class WindowRun {
public:
    // A failed start is kept in `started`, since gtest's fatal assertions cannot be used in a
    // constructor. The tests check it before they touch the window.
    explicit WindowRun(const std::string& stateFile) {
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        BackendOptions options;
        // The default size, which the damaged states below must fall back to.
        options.width = 360;
        options.height = 640;
        DesktopOptions desktop = TestWindowOptions();
        desktop.windowStateFile = stateFile;
        backend = std::make_unique<DesktopBackend>(options, desktop);
        started = backend->Start(app);
    }
    ~WindowRun() {
        if (started) backend->Shutdown();
    }
    SDLWindow& Window() { return backend->GetWindow(); }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            backend->PollEvents();
            backend->RunFrame(1.f / 60);
        }
    }
    // Sends a press, then a release, addressed to this window, with two frames after each so the
    // events are polled. SDL copies the event into its queue, so `e` may go out of scope.
    void Key(SDL_Keycode sym) {
        for (bool down : {true, false}) {
            SDL_Event e{};
            e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
            e.key.windowID = Window().GetWindowId();
            e.key.keysym.sym = sym;
            SDL_PushEvent(&e);
            Frames(2);
        }
    }

    // Declared before `backend`, so it is destroyed after the backend that was started with it.
    SceneApp app;
    std::unique_ptr<DesktopBackend> backend;
    bool started = false;
};

// A file that cannot be opened gives an empty string, so a missing state shows up as a failed
// comparison.
std::string ReadAll(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(WindowStateTest, PlaceSizeAndFullScreenComeBackAtTheNextRun) {
    ScopedTempFolder dir("spanwise-window");
    // Neither folder in this path is made by the test, so the run has to create them.
    const std::string file = dir.Path() + "config/spanwise/window";
    {
        WindowRun first(file);
        ASSERT_TRUE(first.started) << "no display could be opened for a window";
        first.Window().SetWindowSize(400, 700);
        SDL_SetWindowPosition(first.Window().GetSDLWindow(), 30, 40);
        // The window system may apply a move or resize with a delay, so a few frames pass before
        // closing.
        first.Frames(4);
    }
    EXPECT_EQ(ReadAll(file), "x 30\ny 40\nwidth 400\nheight 700\nfullscreen 0\n");
    {
        WindowRun second(file);
        ASSERT_TRUE(second.started);
        int w = 0, h = 0, x = 0, y = 0;
        second.Window().GetWindowSize(w, h);
        second.Window().GetWindowPosition(x, y);
        EXPECT_EQ(w, 400);
        EXPECT_EQ(h, 700);
        EXPECT_EQ(x, 30);
        EXPECT_EQ(y, 40);
        // F11 is the window's own: full screen, and the place to come back to stays the window's.
        second.Key(SDLK_F11);
        EXPECT_TRUE(second.Window().IsFullscreen());
    }
    // Just the last line changes from 0 to 1: the place and size are still the window's, not those
    // of the full screen.
    EXPECT_EQ(ReadAll(file), "x 30\ny 40\nwidth 400\nheight 700\nfullscreen 1\n");
    {
        WindowRun third(file);
        ASSERT_TRUE(third.started);
        EXPECT_TRUE(third.Window().IsFullscreen());
        // This run opened in full screen, so the size it returns to can come from nowhere but the
        // file.
        third.Key(SDLK_F11);
        EXPECT_FALSE(third.Window().IsFullscreen());
        int w = 0, h = 0;
        third.Window().GetWindowSize(w, h);
        EXPECT_EQ(w, 400);
        EXPECT_EQ(h, 700);
    }
    EXPECT_EQ(ReadAll(file), "x 30\ny 40\nwidth 400\nheight 700\nfullscreen 0\n");
}

TEST(WindowStateTest, DamagedOrOffScreenStateGivesTheDefaultWindow) {
    ScopedTempFolder dir("spanwise-window");
    // In turn: a word for a number, missing lines, a negative width, an x too big for 32 bits, and
    // a well-formed state that lies off the displays. The last is not damaged, so it must not be
    // reported as such.
    const struct {
        const char* text;
        bool warned;
    } cases[] = {
        {"x 10\ny 20\nwidth banana\nheight 700\n", true},
        {"x 10\ny 20\nwidth 400\n", true},
        {"x 10\ny 20\nwidth -5\nheight 700\nfullscreen 0\n", true},
        {"x 99999999999\ny 20\nwidth 400\nheight 700\n", true},
        // Left on a display that is gone: far off every display there is now.
        {"x 40000\ny 40000\nwidth 400\nheight 700\nfullscreen 0\n", false},
    };
    for (const auto& c : cases) {
        const std::string file = dir.Path() + "window";
        // The unnamed stream closes at the end of this statement, so the text is written out
        // before the run reads it.
        std::ofstream(file) << c.text;
        LogCapture log;
        WindowRun run(file);
        ASSERT_TRUE(run.started) << c.text;
        int w = 0, h = 0, x = 0, y = 0;
        run.Window().GetWindowSize(w, h);
        run.Window().GetWindowPosition(x, y);
        EXPECT_EQ(w, 360) << c.text;
        EXPECT_EQ(h, 640) << c.text;
        // This tells something for the two cases with a huge x; in the others the stored 10 would
        // pass as well.
        EXPECT_LT(x, 2000) << c.text;
        EXPECT_EQ(log.Contains("ignoring the damaged window state " + file), c.warned) << c.text;
    }
}

TEST(WindowStateTest, AnUnwritableFolderIsAWarningNotAFailedRun) {
    ScopedTempFolder dir("spanwise-window");
    // A plain file takes the name, so no folder can be made under it.
    std::ofstream(dir.Path() + "taken") << "a file where the folder should be";
    LogCapture log;
    {
        WindowRun run(dir.Path() + "taken/spanwise/window");
        ASSERT_TRUE(run.started);
        run.Frames(2);
    }
    EXPECT_TRUE(log.Contains("could not write the window state " + dir.Path() + "taken/spanwise/window"));
}

}  // namespace
