// A popup with a 40-line scrolling text open over a screen of 200 layoutable nodes, in the headless
// backend (720 x 1280, turned to 1280 x 720 and back), with the shipped font and popup frames.
// - BM_FrameWithScrollingPopup: one whole frame (managers, actions, drawing into the recording
//   renderer) while a finger scrolls the popup's text (target 0.2 ms for the UI's share; the
//   figure includes the engine's frame).
// - BM_RelayoutWithPopupAfterResize: one resize seen by the screen metrics, the popup laid out
//   again (its text wrapped anew) and every layout of the screen re-applied (target 1 ms).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/platform/Director.h"
#include "engine/platform/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/TextureCache.h"
#include "engine/headless/HeadlessBackend.h"
#include "framework/core/kvGame.h"
#include "framework/core/kvGameMode.h"
#include "framework/core/kvGraphics.h"
#include "framework/ui/kvUILayout.h"
#include "framework/ui/kvUIPopup.h"
#include "UIBenchScreen.h"

namespace {

struct PopupScreen : uibench::Launched {
    std::vector<kvUILayoutableNode*> nodes;
    kvUIPopup* popup = nullptr;

    PopupScreen() : Launched(720, 1280) {
        game->_loc.SetLanguage(kvLoc::LANGUAGE_ENGLISH);
        kvContentList contents{&game->_loc};
        game->SetGameModeId(1, &contents);
        for (int i = 0; i < 300 && game->GetCurGameMode() == nullptr; ++i) {
            engine::TextureCache::Get().WaitForAsyncDecodes();
            backend->Step(1.0f / 60);
        }
        engine::SpriteFrameCache::Get().AddSpriteFramesWithFile("1_0.plist");
        nodes = uibench::AddLayoutableNodes(game->GetCurGameMode());
        popup = kvUIPopup::Create("bench");
        std::string text = "Line 1 of the rules, long enough to wrap once on a phone held upright";
        for (int i = 2; i <= 40; ++i) {
            text += "\nLine " + std::to_string(i) + " of the rules";
        }
        popup->params.text = text;
        popup->params.buttons = kvUIPopupButtons::Ok;
        popup->params.scrollable = true;
        popup->params.bordersAboveInner = true;
        popup->params.maxHeight = 100;
        popup->Open();
        for (int i = 0; i < 40; ++i) {
            backend->Step(1.0f / 60);  // past the opening animation
        }
    }
    ~PopupScreen() { kvUIPopup::ForceCloseAllPopups(); }
};

void BM_FrameWithScrollingPopup(benchmark::State& state) {
    PopupScreen screen;
    screen.backend->InjectTouchBegan(1, 360, 640);
    screen.backend->Step(1.0f / 60);
    int frame = 0;
    float y = 640;
    for (auto _ : state) {
        y = 640 - float(frame++ % 400);  // up the window: the text follows upward
        screen.backend->InjectTouchMoved(1, 360, y);
        screen.backend->Step(1.0f / 60);
    }
    state.counters["scrolling"] = screen.popup->IsSwipeActive() ? 1 : 0;
    screen.backend->InjectTouchEnded(1, 360, y);
    screen.backend->Step(1.0f / 60);
}
BENCHMARK(BM_FrameWithScrollingPopup)->Unit(benchmark::kMicrosecond);

void BM_RelayoutWithPopupAfterResize(benchmark::State& state) {
    PopupScreen screen;
    bool landscape = false;
    for (auto _ : state) {
        state.PauseTiming();
        landscape = !landscape;
        screen.backend->SetFrameSize(landscape ? 1280 : 720, landscape ? 720 : 1280);
        screen.backend->FlushEvents();
        state.ResumeTiming();
        kvGraphics::Get->Update(0);  // sees the change: the popup, then every layout
    }
    state.counters["popup_open"] = screen.popup->_IsOpen() ? 1 : 0;
}
BENCHMARK(BM_RelayoutWithPopupAfterResize)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
