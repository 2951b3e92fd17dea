/*
 * Draws every icon as an ordered list of fills and cuts on a Shape in the unit square, with y
 * growing downwards. IconShape is the way in: it clears the caller's shape and hands it to the one
 * drawing function chosen by the code point. Order matters inside those functions, since a cut
 * removes only what was added before it. AllIcons holds the list that IsIcon searches, separate
 * from the switch in IconShape, so a new icon has to be entered in both.
 */
#include "tools/fontbuilder/Icons.h"

#include <algorithm>

namespace fontbuilder {
namespace {

using Op = Shape::Op;

void Bulb(Shape& s) {
    s.Circle(0.5, 0.36, 0.27);
    s.Polygon({{0.30, 0.50}, {0.70, 0.50}, {0.62, 0.70}, {0.38, 0.70}});
    // The screw base: two bands apart from the glass and from each other.
    s.RoundRect(0.35, 0.74, 0.65, 0.81, 0.03);
    s.RoundRect(0.38, 0.85, 0.62, 0.92, 0.03);
    // A glint on the glass keeps the bulb readable as a bulb, not a balloon.
    s.Capsule(0.37, 0.30, 0.44, 0.21, 0.035, Op::CUT);
}

// Both strokes share the point (0.40, 0.76) and the same radius, so their round ends merge into a
// smooth corner.
void Check(Shape& s) {
    s.Capsule(0.17, 0.53, 0.40, 0.76, 0.085);
    s.Capsule(0.40, 0.76, 0.83, 0.24, 0.085);
}

void Cross(Shape& s) {
    s.Capsule(0.22, 0.22, 0.78, 0.78, 0.085);
    s.Capsule(0.78, 0.22, 0.22, 0.78, 0.085);
}

void CloudUpload(Shape& s) {
    s.Circle(0.29, 0.58, 0.19);
    s.Circle(0.54, 0.43, 0.27);
    s.Circle(0.80, 0.62, 0.15);
    // The bar's bottom at 0.77 matches the lowest points of the two outer circles (0.58 + 0.19 and
    // 0.62 + 0.15), which gives the cloud a flat base.
    s.RoundRect(0.10, 0.52, 0.95, 0.77, 0.125);
    // The arrow is cut out of the cloud.
    s.Polygon({{0.53, 0.27}, {0.72, 0.48}, {0.60, 0.48}, {0.60, 0.69}, {0.46, 0.69}, {0.46, 0.48}, {0.34, 0.48}},
              Op::CUT);
}

void Trophy(Shape& s) {
    s.Ring(0.25, 0.32, 0.13, 0.07);
    s.Ring(0.75, 0.32, 0.13, 0.07);
    s.Circle(0.5, 0.30, 0.24);
    s.RoundRect(0.26, 0.12, 0.74, 0.30, 0.0);
    // The circle reaches up to 0.06, so this strip slices its top off level with the box and
    // leaves a flat rim. It has to come after the cup; the handles start at 0.19 and stay whole.
    s.RoundRect(0.0, 0.0, 1.0, 0.12, 0.0, Op::CUT);
    s.Polygon({{0.45, 0.50}, {0.55, 0.50}, {0.57, 0.74}, {0.43, 0.74}});
    s.RoundRect(0.30, 0.74, 0.70, 0.88, 0.03);
}

void Podium(Shape& s) {
    s.RoundRect(0.385, 0.20, 0.615, 0.88, 0.02);
    s.RoundRect(0.12, 0.42, 0.355, 0.88, 0.02);
    s.RoundRect(0.645, 0.56, 0.88, 0.88, 0.02);
}

void Bars(Shape& s, int count) {
    const double thick = count == 2 ? 0.13 : 0.11;
    const double gap = count == 2 ? 0.14 : 0.12;
    // Centres the stack vertically. Two bars: total 0.40, so they lie at 0.30 to 0.43 and 0.57 to
    // 0.70. Three bars: total 0.57, so the first starts at 0.215.
    double total = count * thick + (count - 1) * gap;
    double y = 0.5 - total * 0.5;
    for (int i = 0; i < count; ++i, y += thick + gap) s.RoundRect(0.10, y, 0.90, y + thick, thick * 0.5);
}

void Diagonal(Shape& s) {
    s.Capsule(0.24, 0.76, 0.76, 0.24, 0.065);
    s.Circle(0.22, 0.78, 0.14);
    s.Circle(0.78, 0.22, 0.14);
}

void NoDiagonal(Shape& s) {
    s.Capsule(0.33, 0.67, 0.67, 0.33, 0.055);
    s.Circle(0.31, 0.69, 0.10);
    s.Circle(0.69, 0.31, 0.10);
    s.Ring(0.5, 0.5, 0.48, 0.39);
    // The strike crosses the diagonal with a clear margin so both stay visible.
    s.Capsule(0.35, 0.35, 0.65, 0.65, 0.12, Op::CUT);
    // Drawn after the wider cut, radius 0.06 against 0.12, so a gap of 0.06 stays clear on each
    // side. The cut ends about 0.33 from the centre and so spares the ring, which begins at 0.39.
    s.Capsule(0.20, 0.20, 0.80, 0.80, 0.06);
}

void Reference(Shape& s) {
    s.RoundRect(0.08, 0.08, 0.92, 0.92, 0.16);
    s.RoundRect(0.22, 0.22, 0.78, 0.78, 0.06, Op::CUT);
}

}  // namespace

const std::vector<uint32_t>& AllIcons() {
    static const std::vector<uint32_t> icons = {
        ICON_REFERENCE, ICON_CLOUD_UPLOAD, ICON_HINT,          ICON_ACHIEVEMENT,   ICON_OK,         ICON_NOT_OK,
        ICON_LEADERBOARD, ICON_TWO_BRIDGES, ICON_THREE_BRIDGES, ICON_DIAGONAL,     ICON_NO_DIAGONAL};
    return icons;
}

bool IsIcon(uint32_t codePoint) {
    const auto& icons = AllIcons();
    return std::find(icons.begin(), icons.end(), codePoint) != icons.end();
}

bool IconShape(uint32_t codePoint, Shape& out) {
    // Starts from an empty shape, so a reused one keeps no earlier drawing and an unknown code
    // point leaves it empty.
    out = Shape();
    switch (codePoint) {
        case ICON_REFERENCE: Reference(out); return true;
        case ICON_CLOUD_UPLOAD: CloudUpload(out); return true;
        case ICON_HINT: Bulb(out); return true;
        case ICON_ACHIEVEMENT: Trophy(out); return true;
        case ICON_OK: Check(out); return true;
        case ICON_NOT_OK: Cross(out); return true;
        case ICON_LEADERBOARD: Podium(out); return true;
        case ICON_TWO_BRIDGES: Bars(out, 2); return true;
        case ICON_THREE_BRIDGES: Bars(out, 3); return true;
        case ICON_DIAGONAL: Diagonal(out); return true;
        case ICON_NO_DIAGONAL: NoDiagonal(out); return true;
        default: return false;
    }
}

}  // namespace fontbuilder
