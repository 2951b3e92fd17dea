// Frame pacing under vertical sync: runs the main loop on a window whose presentation waits for
// a simulated display refresh (Xvfb and most CI machines have no real one) and prints the spread
// of the frame times the game is handed and of the times between frames reaching the screen.
//   frame_pacing [refresh Hz = 144] [frames = 600]
#include <SDL2/SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "engine/platform/Director.h"
#include "engine/base/Log.h"
#include "engine/desktop/DesktopBackend.h"

namespace {

using namespace engine;

// Presenting blocks until the next refresh, as a swap with vsync does.
class RefreshBackend : public DesktopBackend {
public:
    RefreshBackend(const BackendOptions& o, const DesktopOptions& d, double hz, std::vector<double>* shown)
        : DesktopBackend(o, d), _period(1.0 / hz), _shown(shown) {}
    void Present() override {
        DesktopBackend::Present();
        double now = GetTime();
        if (_next == 0) _next = now;
        while (_next <= now) _next += _period;
        while (GetTime() < _next) SDL_Delay(0);
        _shown->push_back(_next);
    }
#ifndef FRAME_PACING_SLEEPING_LOOP
    bool IsPacedByDisplay() const override { return true; }
#endif

private:
    double _period;
    double _next = 0;
    std::vector<double>* _shown;  // when each frame reached the screen
};

struct PacingApp : Application {
    bool ApplicationDidFinishLaunching() override {
        Director::Get().RunWithScene(Scene::Create());
        Director::Get().GetScheduler().ScheduleUpdate(this, 0, false, [this](float dt) { dts.push_back(dt); });
        return true;
    }
    std::vector<float> dts;
};

void Report(const char* what, std::vector<double> seconds, double hz) {
    std::vector<double> ms;
    for (double v : seconds) ms.push_back(v * 1000.0);
    double mean = 0;
    for (double v : ms) mean += v;
    mean /= double(ms.size());
    double var = 0;
    for (double v : ms) var += (v - mean) * (v - mean);
    double sd = std::sqrt(var / double(ms.size()));
    int off = 0;  // more than a quarter of a refresh away from the mean
    for (double v : ms) off += std::fabs(v - mean) > 250.0 / hz;
    std::printf("%.0f Hz, %s: %zu frames, mean %.2f ms, jitter (sd) %.2f ms, max %.2f ms, %d off the cadence\n", hz,
                what, ms.size(), mean, sd, *std::max_element(ms.begin(), ms.end()), off);
}

}  // namespace

int main(int argc, char** argv) {
    double hz = argc > 1 ? std::atof(argv[1]) : 144;
    int frames = argc > 2 ? std::atoi(argv[2]) : 600;
    SetLogToStderr(false);
    DesktopOptions desktop;
    desktop.fitToDisplay = false;
    desktop.audio = false;
    BackendOptions options;
    options.width = 480;
    options.height = 800;
    options.frames = frames;
    std::vector<double> shown;
    options.createBackend = [&](const BackendOptions& o) {
        auto b = std::make_unique<RefreshBackend>(o, desktop, hz, &shown);
        return b;
    };
    PacingApp app;
    if (RunApplication(app, options) != 0 || app.dts.size() < 60) {
        std::fprintf(stderr, "no window\n");
        return 1;
    }
    std::vector<double> dts(app.dts.begin() + 30, app.dts.end());  // the first frames load and settle
    std::vector<double> shownGaps, mismatch;
    for (size_t k = 31; k < shown.size() && k < app.dts.size(); ++k) {
        shownGaps.push_back(shown[k] - shown[k - 1]);
        mismatch.push_back(double(app.dts[k]) - shownGaps.back());  // what judder looks like
    }
    Report("frame times handed to the game", dts, hz);
    Report("times between frames on screen", shownGaps, hz);
    Report("game time minus screen time", mismatch, hz);
    return 0;
}
