/*
 * Checks the kvMath helpers against hand-worked values and on degenerate input such as empty
 * intervals, zero sizes and lines of no length. The tests share only kPi, so they can run in any
 * order. Where a helper reports bad input, the test captures the log first and checks both the
 * message count and the value that is still returned. Angles, crossing points and projections are
 * compared within a small tolerance because float rounding makes exact equality too strict.
 */
#include "framework/core/kvMath.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/base/Log.h"
#include "tests/support/LogCapture.h"

using engine::Vec2;

namespace {

const float kPi = kvMath::PI;

TEST(kvMath, InterpolationAndClamps) {
    EXPECT_FLOAT_EQ(kvMath::Interp(2.f, 6.f, 0.25f), 3.f);
    EXPECT_EQ(kvMath::Interp(Vec2(0, 10), Vec2(4, 0), 0.5f), Vec2(2, 5));
    // Halves round up: the middle of 0 and 255 is 127.5 and has to give 128 in both directions, so
    // plain truncation to a byte would fail.
    EXPECT_EQ(kvMath::InterpC(engine::Color3B(0, 100, 255), engine::Color3B(255, 200, 0), 0.5f),
              engine::Color3B(128, 150, 128));
    // The factor is not limited to 1: at 2 the result runs past the end colour, 10 becoming 20.
    EXPECT_EQ(kvMath::InterpC(engine::Color4B(0, 0, 0, 0), engine::Color4B(10, 20, 30, 40), 2.f),
              engine::Color4B(20, 40, 60, 80));
    // 0 + 200 * 2 = 400 is held at 255; wrapping round would leave 400 - 256 = 144.
    EXPECT_EQ(kvMath::InterpC(engine::Color3B(0, 0, 0), engine::Color3B(200, 0, 0), 2.f).r, 255) << "kept in a byte";
    EXPECT_EQ(kvMath::InterpF(engine::Color4F(0, 0, 0, 1), engine::Color4F(1, 1, 1, 0), 0.5f),
              engine::Color4F(0.5f, 0.5f, 0.5f, 0.5f));
    EXPECT_EQ(kvMath::Clamp(5, 0, 3), 3);
    EXPECT_EQ(kvMath::Clamp(-5, 0, 3), 0);
    EXPECT_FLOAT_EQ(kvMath::Clamp(0.5f, 0.f, 1.f), 0.5f);
}

TEST(kvMath, ChangeInterval) {
    engine::LogCapture log;
    struct { float v, s1, e1, s2, e2; bool clamp; float expected; } cases[] = {
        {5, 0, 10, 100, 200, true, 150}, {-5, 0, 10, 100, 200, true, 100}, {15, 0, 10, 100, 200, true, 200},
        {15, 0, 10, 100, 200, false, 250}, {5, 0, 10, 1, 0, true, 0.5f}, {12, 10, 20, 0, 1, true, 0.2f}};
    for (const auto& c : cases) {
        EXPECT_FLOAT_EQ(kvMath::ChangeInterval(c.v, c.s1, c.e1, c.s2, c.e2, c.clamp), c.expected);
    }
    EXPECT_EQ(log.Count("start must be less than end"), 0);
    // A source interval that is empty or reversed gives the start of the target, here 3, and one
    // log message per call. The valid cases above, including the descending target 1 to 0, must
    // log nothing.
    EXPECT_FLOAT_EQ(kvMath::ChangeInterval(5, 10, 10, 3, 4), 3);
    EXPECT_FLOAT_EQ(kvMath::ChangeInterval(5, 10, 0, 3, 4), 3);
    EXPECT_EQ(log.Count("start must be less than end"), 2);
}

TEST(kvMath, BoxesAndScales) {
    // Both corners belong to the box, so the comparisons have to be inclusive.
    EXPECT_TRUE(kvMath::IsInside(Vec2(0, 0), Vec2(0, 0), Vec2(2, 1)));
    EXPECT_TRUE(kvMath::IsInside(Vec2(2, 1), Vec2(0, 0), Vec2(2, 1)));
    EXPECT_FALSE(kvMath::IsInside(Vec2(2.01f, 1), Vec2(0, 0), Vec2(2, 1)));
    EXPECT_TRUE(kvMath::IsInside(Vec2(1, 3), engine::Rect(0, 2, 1, 1)));
    // The smaller of the two ratios wins: 400 / 100 = 4 and 100 / 50 = 2 give 2.
    EXPECT_FLOAT_EQ(kvMath::MaxScaleKeepingAspectRatio(engine::Size(100, 50), engine::Size(400, 100)), 2.f);
    EXPECT_FLOAT_EQ(kvMath::MaxScaleKeepingAspectRatio(engine::Size(100, 50), engine::Size(50, 400)), 0.5f);
    // A zero width gives scale 0 instead of a division by zero.
    EXPECT_FLOAT_EQ(kvMath::MaxScaleKeepingAspectRatio(engine::Size(0, 50), engine::Size(50, 400)), 0.f);
}

TEST(kvMath, SegmentIntersection) {
    struct { Vec2 p1, p2, p3, p4; bool crosses; Vec2 at; } cases[] = {
        {{0, 1}, {4, 1}, {2, 0}, {2, 3}, true, {2, 1}},   {{0, 0}, {2, 2}, {2, 0}, {0, 2}, true, {1, 1}},
        {{0, 0}, {2, 0}, {2, 0}, {2, 2}, true, {2, 0}},   // touching ends count
        {{0, 0}, {2, 2}, {1, 0}, {3, 2}, false, {}},      // parallel
        {{0, 0}, {2, 0}, {1, 0}, {3, 0}, false, {}},      // collinear
        {{0, 0}, {2, 0}, {3, -1}, {3, 1}, false, {}},     // beyond an end
    };
    for (const auto& c : cases) {
        // No expected crossing is at (-9, -9), so a call that returns true without writing the
        // point fails.
        Vec2 at(-9, -9);
        EXPECT_EQ(kvMath::SegmentsIntersection(c.p1, c.p2, c.p3, c.p4, &at), c.crosses);
        EXPECT_EQ(kvMath::SegmentsIntersection(c.p3, c.p4, c.p1, c.p2), c.crosses);
        if (c.crosses) {
            EXPECT_NEAR(at.x, c.at.x, 1e-5);
            EXPECT_NEAR(at.y, c.at.y, 1e-5);
        }
    }
    // (0,1)-(4,1) against the upward (2,0)-(2,3): r x s = 4 * 3 > 0.
    const Vec2 a(0, 1), b(4, 1), up0(2, 0), up1(2, 3);
    // The filter's sign is opposite to that of r x s: the product +12 passes only NEGATIVE, and
    // reversing the second segment makes it -12, which passes POSITIVE.
    EXPECT_FALSE(kvMath::SegmentsIntersection(a, b, up0, up1, nullptr, kvMath::ORIENTATION_POSITIVE));
    EXPECT_TRUE(kvMath::SegmentsIntersection(a, b, up0, up1, nullptr, kvMath::ORIENTATION_NEGATIVE));
    EXPECT_TRUE(kvMath::SegmentsIntersection(a, b, up1, up0, nullptr, kvMath::ORIENTATION_POSITIVE));
}

TEST(kvMath, AnglesAndProjection) {
    engine::LogCapture log;
    // Angles run counterclockwise from (1, 0) over a full turn, so (0, -1) is 3 * pi / 2 and not
    // -pi / 2.
    struct { Vec2 v; float angle; } cases[] = {
        {{1, 0}, 0}, {{0, 1}, kPi / 2}, {{-1, 0}, kPi}, {{0, -1}, 3 * kPi / 2},
        {{std::sqrt(0.5f), -std::sqrt(0.5f)}, 7 * kPi / 4}};
    for (const auto& c : cases) EXPECT_NEAR(kvMath::ComputeAngleWithVector100(c.v), c.angle, 1e-5);
    EXPECT_EQ(log.Count("vector must be normalized"), 0);
    EXPECT_NEAR(kvMath::ComputeAngleWithVector100(Vec2(2, 0)), 0, 1e-5);
    EXPECT_EQ(log.Count("vector must be normalized"), 1);
    // A length of 1.0009 is within the tolerance, so the count stays at 1.
    kvMath::ComputeAngleWithVector100(Vec2(1.0009f, 0));
    EXPECT_EQ(log.Count("vector must be normalized"), 1);

    const Vec2 r = kvMath::GenerateRotationVector(kPi / 2);
    EXPECT_NEAR(r.x, 0, 1e-6);
    EXPECT_NEAR(r.y, 1, 1e-6);

    EXPECT_TRUE(kvMath::IsAngleSmallest(0.1f, -0.2f));
    EXPECT_TRUE(kvMath::IsAngleSmallest(2 * kPi - 0.1f, 0.2f)) << "wrapped to -0.1";
    EXPECT_FALSE(kvMath::IsAngleSmallest(3 * kPi, 1.f)) << "wrapped to pi";
    EXPECT_NEAR(kvMath::WrapAngle(3 * kPi / 2), -kPi / 2, 1e-5);

    const Vec2 p = kvMath::ProjectPointOnLine(Vec2(1, 3), Vec2(0, 0), Vec2(4, 0));
    EXPECT_NEAR(p.x, 1, 1e-6);
    EXPECT_NEAR(p.y, 0, 1e-6);
    // The projection is at t = (2 * 2 + 0 * 2) / 8 = 0.5 along the line, which is (1, 1).
    const Vec2 q = kvMath::ProjectPointOnLine(Vec2(2, 0), Vec2(0, 0), Vec2(2, 2));
    EXPECT_NEAR(q.x, 1, 1e-6);
    EXPECT_NEAR(q.y, 1, 1e-6);
    // With both line points equal the squared length is 0; the result is that point.
    EXPECT_EQ(kvMath::ProjectPointOnLine(Vec2(5, 5), Vec2(1, 1), Vec2(1, 1)), Vec2(1, 1));
}

}  // namespace
