/*
 * Blends, limits, remaps and tests scalars, colours, vectors and angles with free functions that
 * keep no state, so calls may come in any order. The scalar Interp carries the blending: the
 * vector and colour versions and ChangeInterval go through it, and byte channels pass through
 * InterpByte. Degenerate input such as an empty interval, an empty content or a zero-length line
 * gets a fixed answer before any division.
 */
#include "framework/core/kvMath.h"

#include <algorithm>
#include <cmath>

#include "engine/base/Log.h"

namespace kvMath {
namespace {

const char* const kTag = "kvMath";

// A t outside 0..1 extrapolates, so the value is limited before the cast, which is undefined for a
// float outside the byte's range. From 10 to 20 at 0.25 gives 12.5, rounded to 13.
uint8_t InterpByte(uint8_t from, uint8_t to, float t) {
    float v = std::round(Interp(static_cast<float>(from), static_cast<float>(to), t));
    return static_cast<uint8_t>(Clamp(v, 0.f, 255.f));
}

}  // namespace

float Interp(float from, float to, float t) { return from + (to - from) * t; }

engine::Vec2 Interp(const engine::Vec2& from, const engine::Vec2& to, float t) {
    return {Interp(from.x, to.x, t), Interp(from.y, to.y, t)};
}

engine::Color3B InterpC(const engine::Color3B& from, const engine::Color3B& to, float t) {
    return {InterpByte(from.r, to.r, t), InterpByte(from.g, to.g, t), InterpByte(from.b, to.b, t)};
}

engine::Color4B InterpC(const engine::Color4B& from, const engine::Color4B& to, float t) {
    return {InterpByte(from.r, to.r, t), InterpByte(from.g, to.g, t), InterpByte(from.b, to.b, t),
            InterpByte(from.a, to.a, t)};
}

engine::Color4F InterpF(const engine::Color4F& from, const engine::Color4F& to, float t) {
    return {Interp(from.r, to.r, t), Interp(from.g, to.g, t), Interp(from.b, to.b, t), Interp(from.a, to.a, t)};
}

float Clamp(float value, float low, float high) { return value < low ? low : (value > high ? high : value); }

int Clamp(int value, int low, int high) { return value < low ? low : (value > high ? high : value); }

float ChangeInterval(float value, float start1, float end1, float start2, float end2, bool clamp) {
    // Written as a negated test so that a NaN bound is refused too.
    if (!(start1 < end1)) {
        engine::Log(kTag, "start must be less than end");
        return start2;
    }
    float t = (value - start1) / (end1 - start1);
    if (clamp) t = Clamp(t, 0.f, 1.f);
    return Interp(start2, end2, t);
}

bool IsInside(const engine::Vec2& point, const engine::Vec2& boxMin, const engine::Vec2& boxMax) {
    return point.x >= boxMin.x && point.x <= boxMax.x && point.y >= boxMin.y && point.y <= boxMax.y;
}

bool IsInside(const engine::Vec2& point, const engine::Rect& box) {
    return IsInside(point, {box.GetMinX(), box.GetMinY()}, {box.GetMaxX(), box.GetMaxY()});
}

float MaxScaleKeepingAspectRatio(const engine::Size& content, const engine::Size& box) {
    if (content.width <= 0 || content.height <= 0) return 0;
    return std::min(box.width / content.width, box.height / content.height);
}

bool SegmentsIntersection(const engine::Vec2& p1, const engine::Vec2& p2, const engine::Vec2& p3,
                          const engine::Vec2& p4, engine::Vec2* outPoint, EOrientation refused) {
    const float rx = p2.x - p1.x, ry = p2.y - p1.y;
    const float sx = p4.x - p3.x, sy = p4.y - p3.y;
    const float denom = rx * sy - ry * sx;
    if (std::fabs(denom) < 0.0001f) return false;
    if (refused == ORIENTATION_POSITIVE && denom > 0) return false;
    if (refused == ORIENTATION_NEGATIVE && denom < 0) return false;
    const float dx = p3.x - p1.x, dy = p3.y - p1.y;
    // u is the position along p3-p4 and t along p1-p2, both 0 to 1 between the ends. For
    // (0,0)-(2,0) and (1,-1)-(1,1), denom is 4 and both come out 0.5, so the crossing is (1,0).
    const float u = (ry * dx - rx * dy) / denom;
    const float t = (dx * sy - dy * sx) / denom;
    if (u < 0 || u > 1 || t < 0 || t > 1) return false;
    if (outPoint) *outPoint = {p1.x + t * rx, p1.y + t * ry};
    return true;
}

engine::Vec2 ProjectPointOnLine(const engine::Vec2& point, const engine::Vec2& a, const engine::Vec2& b) {
    const engine::Vec2 ab = b - a;
    const float len2 = ab.LengthSquared();
    if (len2 <= 0) return a;
    return a + ab * ((point - a).Dot(ab) / len2);
}

float WrapAngle(float angle) {
    if (!std::isfinite(angle)) return 0;
    float a = std::fmod(angle + PI, 2 * PI);
    // fmod keeps the sign of its first operand, so negative remainders move up one turn. 3pi/2
    // becomes -pi/2, and pi itself becomes -pi.
    if (a < 0) a += 2 * PI;
    return a - PI;
}

bool IsAngleSmallest(float a, float b) { return std::fabs(WrapAngle(a)) < std::fabs(WrapAngle(b)); }

float ComputeAngleWithVector100(const engine::Vec2& unit) {
    if (std::fabs(unit.Length() - 1.f) >= 0.001f) engine::Log(kTag, "vector must be normalized");
    const float angle = std::acos(Clamp(unit.x, -1.f, 1.f));
    // acos covers only 0..pi, so the lower half plane is mirrored: (0,-1) gives pi/2, then 3pi/2.
    return unit.y < 0 ? 2 * PI - angle : angle;
}

engine::Vec2 GenerateRotationVector(float angle) { return {std::cos(angle), std::sin(angle)}; }

}  // namespace kvMath
