/*
 * Runs the showcase scene in a real window and compares pixels read back from it with the colours
 * and positions the scene publishes as constants. The fixture starts the backend; a test then runs
 * Frame to advance the scene, Capture to store a picture, and At to look up single points in it.
 * Positions have y running up, while the stored rows run down from the top, so each lookup flips
 * y. Mouse tests push events that the next Frame or Capture polls. Without a display the tests are
 * skipped.
 */
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <cstdlib>
#include <vector>

#include "engine/platform/FreshStart.h"
#include "engine/platform/Director.h"
#include "engine/platform/FileUtils.h"
#include "engine/scene/Label.h"
#include "engine/scene/ProgressTimer.h"
#include "engine/desktop/DesktopBackend.h"
#include "engine/desktop/internal/SDLWindow.h"
#include "samples/showcase/Showcase.h"
#include "tests/desktop/DesktopTestUtil.h"

namespace {

using namespace engine;

// The showcase at its design size, so a design point is a window pixel.
class ShowcaseTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        FileUtils::Get().SetResourceRoot(SPANWISE_RESOURCE_DIR);
        BackendOptions options;
        options.width = int(Showcase::WIDTH);
        options.height = int(Showcase::HEIGHT);
        DesktopOptions desktop = TestWindowOptions();
        backend = std::make_unique<DesktopBackend>(options, desktop);
        // The result is kept instead of asserted, so that a test can skip itself, and TearDown
        // shuts down only a backend that did start.
        started = backend->Start(app);
    }
    void TearDown() override {
        if (started) backend->Shutdown();
        backend.reset();
        // Comes last, once the backend has been shut down and destroyed.
        FreshStart();
    }
    // Events are polled first, so input pushed by a test is handled before the frame runs. The
    // step is passed in rather than measured, so a slow machine does not change how far the scene
    // moves.
    void Frame(float dt = 1.f / 60) {
        backend->PollEvents();
        backend->RunFrame(dt);
    }
    // Draws one more frame and reads it back before it is presented.
    void Capture() {
        backend->PollEvents();
        // A step of zero draws the scene without moving its time on, so values read from the scene
        // after a capture still match the picture.
        Director::Get().DrawScene(0);
        int w = 0, h = 0;
        ASSERT_TRUE(backend->ReadPixels(pixels, w, h));
        width = w;
        height = h;
    }
    Color3B At(Vec2 design) const {
        // Row 0 is the top of the picture: with a height of 1280, y 40 is read from row 1239. The
        // point must lie inside the last captured picture.
        int x = int(design.x), y = height - 1 - int(design.y);
        const uint8_t* p = &pixels[(size_t(y) * size_t(width) + size_t(x)) * 4];
        return Color3B(p[0], p[1], p[2]);
    }
    // Each channel is compared on its own: with tolerance 3, 103 matches 100 and 104 does not.
    // Returning an AssertionResult lets a failed EXPECT print both colours.
    static ::testing::AssertionResult Near(Color3B got, Color3B want, int tolerance = 3) {
        auto d = [](int a, int b) { return a > b ? a - b : b - a; };
        if (d(got.r, want.r) <= tolerance && d(got.g, want.g) <= tolerance && d(got.b, want.b) <= tolerance)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "got (" << int(got.r) << "," << int(got.g) << "," << int(got.b)
                                             << ") want (" << int(want.r) << "," << int(want.g) << ","
                                             << int(want.b) << ")";
    }
    // The cast is unchecked, so call this only while the showcase is the running scene.
    Showcase* Scene() const { return static_cast<Showcase*>(Director::Get().GetRunningScene()); }

    ShowcaseApp app;
    std::unique_ptr<DesktopBackend> backend;
    bool started = false;
    // Four bytes per pixel, top row first, from the latest Capture.
    std::vector<uint8_t> pixels;
    int width = 0, height = 0;
};

TEST_F(ShowcaseTest, TintedSpriteAndRepeatingPatternAreWhereTheyBelong) {
    SKIP_WITHOUT_DISPLAY(started);
    Frame();
    Capture();
    ASSERT_EQ(width, 720);
    ASSERT_EQ(height, 1280);
    EXPECT_TRUE(Near(At(Showcase::TINTED_AT), Showcase::TINT));
    EXPECT_TRUE(Near(At(Showcase::TINTED_AT + Vec2(40, 0)), Color3B(24, 28, 44))) << "beside the sprite";

    // The band is one quad over a 32-pixel texture: the cells repeat all the way along it.
    const Rect& band = Showcase::PATTERN;
    // The texture holds two cells of 16 pixels each way. The samples hit cell centres: x 8 and 24,
    // then 40 and 56, with 8 and 24 down from the top edge, where the two colours swap. The loop
    // condition keeps the second sample inside the band.
    for (float x = 8; x + 16 < band.GetMaxX(); x += 32) {
        EXPECT_TRUE(Near(At(Vec2(x, band.GetMaxY() - 8)), Showcase::PATTERN_A)) << "x " << x;
        EXPECT_TRUE(Near(At(Vec2(x + 16, band.GetMaxY() - 8)), Showcase::PATTERN_B)) << "x " << x;
        EXPECT_TRUE(Near(At(Vec2(x, band.GetMaxY() - 24)), Showcase::PATTERN_B)) << "x " << x;
    }
}

TEST_F(ShowcaseTest, NothingIsDrawnOutsideTheClip) {
    SKIP_WITHOUT_DISPLAY(started);
    const Rect& clip = Showcase::CLIP;
    for (int frame = 0; frame < 4; ++frame) {
        Frame(0.4f);  // the strip slides; it is wider than the clip wherever it is
        Capture();
        EXPECT_TRUE(Near(At(Vec2(clip.GetMinX() + 2, Showcase::STRIP_Y)), Showcase::STRIP));
        EXPECT_TRUE(Near(At(Vec2(clip.GetMaxX() - 2, Showcase::STRIP_Y)), Showcase::STRIP));
        // The surrounding colour is taken from the same picture, 20 above the clip, and serves as
        // the reference for both sides.
        Color3B panel = At(Vec2(clip.GetMidX(), clip.GetMaxY() + 20));
        // Sampling 3 outside and 2 inside stays clear of the edge pixels themselves.
        EXPECT_TRUE(Near(At(Vec2(clip.GetMinX() - 3, Showcase::STRIP_Y)), panel)) << "left of the clip";
        EXPECT_TRUE(Near(At(Vec2(clip.GetMaxX() + 3, Showcase::STRIP_Y)), panel)) << "right of the clip";
    }
}

}  // namespace

namespace {

using namespace engine;

// The pixel of a letter's box that comes closest to `want` (its solid inside, past the soft edges).
Color3B ClosestInLetter(const std::vector<uint8_t>& px, int width, int height, const Rect& box, Color3B want) {
    Color3B best(0, 0, 0);
    // Larger than the greatest possible distance, 3 * 255 = 765, so the first pixel examined is
    // always taken. If the box is empty or wholly outside the picture, the result stays black.
    int bestDistance = 1 << 30;
    for (int y = int(box.GetMinY()); y < int(box.GetMaxY()); ++y)
        for (int x = int(box.GetMinX()); x < int(box.GetMaxX()); ++x) {
            // A letter's box may reach past the picture; skipping those pixels keeps the index
            // below within the buffer.
            if (x < 0 || y < 0 || x >= width || y >= height) continue;
            const uint8_t* p = &px[(size_t(height - 1 - y) * size_t(width) + size_t(x)) * 4];
            int d = std::abs(p[0] - want.r) + std::abs(p[1] - want.g) + std::abs(p[2] - want.b);
            if (d < bestDistance) {
                bestDistance = d;
                best = Color3B(p[0], p[1], p[2]);
            }
        }
    return best;
}

TEST_F(ShowcaseTest, LettersHaveTheirOwnColours) {
    SKIP_WITHOUT_DISPLAY(started);
    Frame();
    Capture();
    Label* label = Scene()->GetLabel();
    ASSERT_NE(label, nullptr) << "the showcase font did not load";
    EXPECT_EQ(label->GetStringNumLines(), 3);
    const auto& letters = label->GetLettersInfo();
    // Also guards the direct use of letters 0 and 1 below.
    ASSERT_GT(letters.size(), 20u);
    // Letter boxes are relative to the label. Once in world coordinates they can be used as pixel
    // positions, because the window has the design size.
    AffineTransform toWorld = label->GetNodeToWorldTransform();
    Rect first = toWorld.ApplyRect(letters[0].rect);
    EXPECT_TRUE(Near(ClosestInLetter(pixels, width, height, first, Showcase::FIRST_LETTER), Showcase::FIRST_LETTER, 4));
    // 'p' is the second colour of the palette, not the first.
    Rect second = toWorld.ApplyRect(letters[1].rect);
    // Even the closest pixel must differ by more than 40 in some channel, so soft edges cannot
    // blur the two palette colours into a match.
    EXPECT_FALSE(Near(ClosestInLetter(pixels, width, height, second, Showcase::FIRST_LETTER), Showcase::FIRST_LETTER, 40));
    // The second line keeps the label's own white.
    size_t i = 0;
    while (i < letters.size() && (letters[i].line != 1 || !letters[i].drawn)) ++i;
    ASSERT_LT(i, letters.size());
    Rect white = toWorld.ApplyRect(letters[i].rect);
    EXPECT_TRUE(Near(ClosestInLetter(pixels, width, height, white, Color3B(255, 255, 255)), Color3B(255, 255, 255), 4));
}

}  // namespace

namespace {

using namespace engine;

// Window pixel of a design point: the test window is the design size, y runs down.
void Click(DesktopBackend& backend, bool down, Vec2 design) {
    // Sends one half of a click, a press or a release. A design y of 40 becomes window y 1240.
    PushMouseButton(backend.GetWindow().GetWindowId(), down, int(design.x), int(Showcase::HEIGHT - design.y));
}

TEST_F(ShowcaseTest, MouseClickOnTheButtonRunsItsCallbackOnce) {
    SKIP_WITHOUT_DISPLAY(started);
    Frame();
    // A corner of the face, away from its text.
    const Vec2 face = Showcase::BUTTON_AT + Vec2(-Showcase::BUTTON_SIZE.width / 2 + 20, 0);
    Capture();
    Color3B up = At(face);

    Click(*backend, true, Showcase::BUTTON_AT);
    Capture();
    Color3B held = At(face);
    // Green must drop by more than 20: if the raised face had 120, the held one would need to be
    // below 100.
    EXPECT_LT(held.g + 20, up.g) << "the pressed face shows while the button is held";
    EXPECT_EQ(Scene()->GetButtonPresses(), 0) << "a press alone does not activate";

    Click(*backend, false, Showcase::BUTTON_AT);
    Capture();
    EXPECT_EQ(Scene()->GetButtonPresses(), 1);
    EXPECT_TRUE(Near(At(face), up));

    // Pressed outside and released on it, or pressed on it and released outside: no activation.
    Click(*backend, true, Vec2(360, 40));
    // All four events are queued before the single Frame below, which handles them in order. The
    // count must stay at the 1 from the complete click.
    Click(*backend, false, Showcase::BUTTON_AT);
    Click(*backend, true, Showcase::BUTTON_AT);
    Click(*backend, false, Vec2(360, 40));
    Frame();
    EXPECT_EQ(Scene()->GetButtonPresses(), 1);
}

TEST_F(ShowcaseTest, ProgressBarFillsFromTheLeftUpToItsPercentage) {
    SKIP_WITHOUT_DISPLAY(started);
    Frame();
    Capture();
    float percent = Scene()->GetProgress()->GetPercentage();
    // These limits leave room for the samples on both sides of the edge, so none falls off the end
    // of the bar.
    ASSERT_GT(percent, 20.f);
    ASSERT_LT(percent, 80.f);
    const float left = Showcase::PROGRESS_AT.x - Showcase::PROGRESS_SIZE.width / 2;
    // For a bar 400 wide at 50 percent, the edge would be 200 to the right of its left end.
    const float edge = left + Showcase::PROGRESS_SIZE.width * percent / 100;
    // The lower half of the fill texture is the plain colour.
    const float y = Showcase::PROGRESS_AT.y - Showcase::PROGRESS_SIZE.height / 4;
    EXPECT_TRUE(Near(At(Vec2(left + 3, y)), Showcase::PROGRESS));
    EXPECT_TRUE(Near(At(Vec2(edge - 3, y)), Showcase::PROGRESS));
    EXPECT_FALSE(Near(At(Vec2(edge + 3, y)), Showcase::PROGRESS, 40)) << "past the filled part";
}

TEST_F(ShowcaseTest, AfterAResizeTheSceneIsDrawnFittedToTheNewWindow) {
    SKIP_WITHOUT_DISPLAY(started);
    backend->GetWindow().SetWindowSize(360, 640);
    // The window system may apply the new size late, so this polls for at least a second at most;
    // if it never arrives, the size assertions below fail.
    for (int i = 0; i < 100 && Director::Get().GetView()->GetFrameSize().width != 360; ++i) {
        SDL_Delay(10);
        Frame();
    }
    Capture();
    ASSERT_EQ(width, 360);
    ASSERT_EQ(height, 640);
    // Half the design size: every design point is drawn at half its coordinates.
    EXPECT_TRUE(Near(At(Showcase::TINTED_AT * 0.5f), Showcase::TINT, 4));
    EXPECT_TRUE(Near(At((Showcase::TINTED_AT + Vec2(40, 0)) * 0.5f), Color3B(24, 28, 44))) << "beside the sprite";
    // A 16-point cell is now 8 pixels wide. Height 640 puts y 636 in row 3, so the sample falls
    // near the middle of the corner cell.
    EXPECT_TRUE(Near(At(Vec2(4, 636)), Showcase::PATTERN_A, 4)) << "the pattern's first cell, top left";
}

}  // namespace
