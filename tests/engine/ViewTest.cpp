/*
 * Checks how a view maps a window frame onto a design area, through the public getters and the
 * conversions between window, design and pixel coordinates. One test runs a single frame and
 * requested size through five resolution policies, the other changes the frame under a view and
 * then insets its safe area. Expected values are worked out by hand from the ratio of frame to
 * design size.
 */
#include "engine/platform/View.h"
#include "tests/engine/EngineTestUtil.h"

using namespace engine;
using enginetest::ExpectNear;
using enginetest::ExpectRectNear;

TEST(View, DesignResolutionPolicies) {
    struct Case {
        EResolutionPolicy policy;
        Size design;       // after the policy
        Size visible;
        Vec2 visibleOrigin;
        Rect viewport;     // frame pixels
    };
    // Frame 1000 x 500, requested design 400 x 400.
    const Case cases[] = {
        {EResolutionPolicy::EXACT_FIT, Size(400, 400), Size(400, 400), Vec2(0, 0), Rect(0, 0, 1000, 500)},
        {EResolutionPolicy::NO_BORDER, Size(400, 400), Size(400, 200), Vec2(0, 100), Rect(0, -250, 1000, 1000)},
        {EResolutionPolicy::SHOW_ALL, Size(400, 400), Size(400, 400), Vec2(0, 0), Rect(250, 0, 500, 500)},
        {EResolutionPolicy::FIXED_HEIGHT, Size(800, 400), Size(800, 400), Vec2(0, 0), Rect(0, 0, 1000, 500)},
        {EResolutionPolicy::FIXED_WIDTH, Size(400, 200), Size(400, 200), Vec2(0, 0), Rect(0, 0, 1000, 500)},
    };
    // The ratios are 1000/400 = 2.5 and 500/400 = 1.25. NO_BORDER takes the larger: 400 * 2.5 =
    // 1000 pixels high, so y starts at (500 - 1000) / 2 = -250 and only 500 / 2.5 = 200 design
    // units show, from 100 up. SHOW_ALL takes the smaller, leaving 250 pixels at each side.
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.policy));
        View* v = Create<View>("v", Size(1000, 500));
        v->SetDesignResolutionSize(400, 400, c.policy);
        EXPECT_EQ(v->GetDesignResolutionSize(), c.design);
        EXPECT_EQ(v->GetVisibleSize(), c.visible);
        ExpectNear(v->GetVisibleOrigin(), c.visibleOrigin);
        ExpectRectNear(v->GetViewportRect(), c.viewport);
        // The window's centre is the visible area's centre; window and design y run opposite.
        ExpectNear(v->ConvertWindowToDesign(Vec2(500, 250)),
                   c.visibleOrigin + Vec2(c.visible.width / 2, c.visible.height / 2), 1e-3f);
        Vec2 top = v->ConvertWindowToDesign(Vec2(500, 0));
        EXPECT_NEAR(top.y, c.visibleOrigin.y + c.visible.height, 1e-3f);
        // Design to pixels and window to design are consistent.
        AffineTransform t = v->GetDesignToPixelTransform();
        // Pixel y counts from the bottom, so window y 45 in a frame 500 high comes back as 455.
        ExpectNear(t.Apply(v->ConvertWindowToDesign(Vec2(123, 45))), Vec2(123, 500 - 45), 1e-3f);
    }
    AutoreleasePool::Get().Drain();
}

TEST(View, FrameChangesKeepThePolicyAndSafeAreaInsetsShrinkIt) {
    View v("v", Size(800, 600));
    EXPECT_EQ(v.GetDesignResolutionSize(), Size(800, 600));  // follows the frame until set
    v.SetFrameSize(600, 800);
    EXPECT_EQ(v.GetDesignResolutionSize(), Size(600, 800));
    v.SetDesignResolutionSize(600, 800, EResolutionPolicy::NO_BORDER);
    v.SetFrameSize(1200, 1600);
    EXPECT_FLOAT_EQ(v.GetScaleX(), 2);
    EXPECT_EQ(v.GetDesignResolutionSize(), Size(600, 800));
    ExpectRectNear(v.GetSafeAreaRect(), Rect(0, 0, 600, 800));
    v.SetSafeAreaInsets(0, 100, 0, 40);  // pixels: a notch on top, a bar below
    // At scale 2 the insets are 50 units on top and 20 below: y starts at 20 and 800 - 50 - 20 =
    // 730 remain.
    ExpectRectNear(v.GetSafeAreaRect(), Rect(0, 20, 600, 730));
}
