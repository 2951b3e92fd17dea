#pragma once
// Small math helpers shared by the puzzle model and the UI.
#include "engine/base/Types.h"

namespace kvMath {

constexpr float PI = 3.14159265358979323846f;

float Interp(float from, float to, float t);
engine::Vec2 Interp(const engine::Vec2& from, const engine::Vec2& to, float t);
// Colours interpolate per channel; byte channels are rounded and kept in 0..255.
engine::Color3B InterpC(const engine::Color3B& from, const engine::Color3B& to, float t);
engine::Color4B InterpC(const engine::Color4B& from, const engine::Color4B& to, float t);
engine::Color4F InterpF(const engine::Color4F& from, const engine::Color4F& to, float t);

float Clamp(float value, float low, float high);
int Clamp(int value, int low, int high);

// Maps value from [start1, end1] to [start2, end2]; the result is kept between start2 and end2
// unless clamp is false. An empty or reversed first interval logs "start must be less than end"
// and yields start2.
float ChangeInterval(float value, float start1, float end1, float start2, float end2, bool clamp = true);

// Point in the axis-aligned box [boxMin, boxMax], bounds inclusive.
bool IsInside(const engine::Vec2& point, const engine::Vec2& boxMin, const engine::Vec2& boxMax);
bool IsInside(const engine::Vec2& point, const engine::Rect& box);

// The largest scale at which content fits inside box without distortion; 0 for an empty content.
float MaxScaleKeepingAspectRatio(const engine::Size& content, const engine::Size& box);

// Orientation of the second segment relative to the first: the sign of the cross product of
// their directions. Passing one of them as `refused` makes crossings of that orientation not count.
enum EOrientation { ORIENTATION_ANY = 0, ORIENTATION_POSITIVE = 1, ORIENTATION_NEGATIVE = -1 };

// Whether segments p1-p2 and p3-p4 cross, ends included. Parallel and collinear segments never
// cross. The crossing point goes to outPoint when given.
bool SegmentsIntersection(const engine::Vec2& p1, const engine::Vec2& p2, const engine::Vec2& p3,
                          const engine::Vec2& p4, engine::Vec2* outPoint = nullptr,
                          EOrientation refused = ORIENTATION_ANY);

// Orthogonal projection of point on the infinite line through a and b (a itself when a == b).
engine::Vec2 ProjectPointOnLine(const engine::Vec2& point, const engine::Vec2& a, const engine::Vec2& b);

// Wraps an angle into -pi..pi.
float WrapAngle(float angle);
// Whether angle a is smaller in magnitude than angle b once both are wrapped into -pi..pi.
bool IsAngleSmallest(float a, float b);

// Angle of a unit vector from the x axis, in 0..2pi. Logs "vector must be normalized" when the
// length is off by 0.001 or more (the angle is still computed from the x component).
float ComputeAngleWithVector100(const engine::Vec2& unit);

// (cos angle, sin angle).
engine::Vec2 GenerateRotationVector(float angle);

}  // namespace kvMath
