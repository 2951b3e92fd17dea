#include "tools/artbuilder/Art.h"

#include <cairo-ft.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cmath>

namespace artbuilder {
namespace {

const double PI = 3.14159265358979323846;

// One calm palette: the dark blue-grey of the start screen, slate for what waits, teal for what
// is done, brick for what is over, cream for bridges and titles.
struct Colour {
    double r, g, b;
};
constexpr Colour BACKGROUND{26, 30, 46};
constexpr Colour PANEL{40, 47, 72};
constexpr Colour BUTTON{52, 62, 94};
constexpr Colour RIM{150, 165, 205};
constexpr Colour INK{236, 238, 245};
constexpr Colour SHADOW{8, 10, 18};
constexpr Colour CREAM{240, 230, 205};
constexpr Colour SLATE{92, 108, 152};
constexpr Colour TEAL{40, 120, 102};
constexpr Colour BRICK{176, 72, 64};
constexpr Colour GOLD{255, 208, 88};
constexpr Colour ALERT{255, 65, 65};
constexpr Colour ISOLATED{170, 0, 0};

void Set(cairo_t* cr, Colour c, double alpha = 1) { cairo_set_source_rgba(cr, c.r / 255, c.g / 255, c.b / 255, alpha); }
Colour Mix(Colour a, Colour b, double t) { return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t}; }

void VerticalGradient(cairo_t* cr, double y0, double y1, Colour top, Colour bottom, double alpha = 1) {
    cairo_pattern_t* p = cairo_pattern_create_linear(0, y0, 0, y1);
    cairo_pattern_add_color_stop_rgba(p, 0, top.r / 255, top.g / 255, top.b / 255, alpha);
    cairo_pattern_add_color_stop_rgba(p, 1, bottom.r / 255, bottom.g / 255, bottom.b / 255, alpha);
    cairo_set_source(cr, p);
    cairo_pattern_destroy(p);
}

void RoundRect(cairo_t* cr, double x0, double y0, double x1, double y1, double r) {
    cairo_new_sub_path(cr);
    cairo_arc(cr, x1 - r, y0 + r, r, -PI / 2, 0);
    cairo_arc(cr, x1 - r, y1 - r, r, 0, PI / 2);
    cairo_arc(cr, x0 + r, y1 - r, r, PI / 2, PI);
    cairo_arc(cr, x0 + r, y0 + r, r, PI, 3 * PI / 2);
    cairo_close_path(cr);
}

void Circle(cairo_t* cr, double x, double y, double r) {
    cairo_new_sub_path(cr);
    cairo_arc(cr, x, y, r, 0, 2 * PI);
    cairo_close_path(cr);
}

void Line(cairo_t* cr, double x0, double y0, double x1, double y1, double width) {
    cairo_set_line_width(cr, width);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_move_to(cr, x0, y0);
    cairo_line_to(cr, x1, y1);
    cairo_stroke(cr);
}

// Closed outline through points at alternating radii (a star when they differ), the first point
// straight up turned by `turn` radians.
void Radial(cairo_t* cr, double cx, double cy, int points, double outer, double inner, double turn) {
    cairo_new_sub_path(cr);
    for (int i = 0; i < points; ++i) {
        double a = -PI / 2 + turn + 2 * PI * i / points;
        double r = i % 2 == 0 ? outer : inner;
        cairo_line_to(cr, cx + r * std::cos(a), cy + r * std::sin(a));
    }
    cairo_close_path(cr);
}

// --- Text, as outlines of the title typeface (no hinting, so the shapes are the same everywhere).

FT_Library g_ft = nullptr;
FT_Face g_face = nullptr;
cairo_font_face_t* g_font = nullptr;

// Adds `text` as a path, fitted into a box of maxWidth × maxHeight centred on (cx, cy) by its ink.
void TextPath(cairo_t* cr, const char* text, double cx, double cy, double maxWidth, double maxHeight) {
    if (!g_font) return;
    cairo_save(cr);
    cairo_set_font_face(cr, g_font);
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_set_font_options(cr, options);
    cairo_font_options_destroy(options);
    cairo_set_font_size(cr, 100);
    cairo_text_extents_t e;
    cairo_text_extents(cr, text, &e);
    double size = 100 * std::min(maxWidth / e.width, maxHeight / e.height);
    cairo_set_font_size(cr, size);
    cairo_text_extents(cr, text, &e);
    cairo_move_to(cr, cx - e.width / 2 - e.x_bearing, cy - e.height / 2 - e.y_bearing);
    cairo_text_path(cr, text);
    cairo_restore(cr);
}

// --- Islands: slate and a thin rim while bridges are missing, teal and a double ring when the
// count is reached, brick with a notched edge when it is exceeded; octagons on 8-direction grids.

enum class EIsland { NORMAL, GOOD, BAD };

void IslandOutline(cairo_t* cr, double cx, double cy, double r, EIsland state, bool octo) {
    if (octo) {
        // Flat top and sides; the bad one gets a notch in the middle of every edge.
        if (state == EIsland::BAD) Radial(cr, cx, cy, 16, r * 1.05, r * 0.86, PI / 8);
        else Radial(cr, cx, cy, 8, r * 1.05, r * 1.05, PI / 8);
    } else if (state == EIsland::BAD) {
        Radial(cr, cx, cy, 24, r * 1.02, r * 0.88, 0);
    } else {
        Circle(cr, cx, cy, r);
    }
}

void DrawIsland(cairo_t* cr, double cx, double cy, double r, EIsland state, bool octo) {
    Colour body = state == EIsland::GOOD ? TEAL : state == EIsland::BAD ? BRICK : SLATE;
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    IslandOutline(cr, cx, cy + r * 0.05, r, state, octo);
    Set(cr, SHADOW, 0.45);
    cairo_fill(cr);
    IslandOutline(cr, cx, cy, r, state, octo);
    cairo_pattern_t* p = cairo_pattern_create_radial(cx - r * 0.3, cy - r * 0.35, r * 0.1, cx, cy, r * 1.05);
    Colour light = Mix(body, INK, 0.07);
    cairo_pattern_add_color_stop_rgb(p, 0, light.r / 255, light.g / 255, light.b / 255);
    cairo_pattern_add_color_stop_rgb(p, 1, body.r / 255, body.g / 255, body.b / 255);
    cairo_set_source(cr, p);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(p);
    Set(cr, Mix(INK, body, 0.12));
    cairo_set_line_width(cr, r * (state == EIsland::GOOD ? 0.1 : 0.065));
    cairo_stroke(cr);
    if (state == EIsland::GOOD) {
        IslandOutline(cr, cx, cy, r * 0.8, state, octo);
        Set(cr, INK, 0.85);
        cairo_set_line_width(cr, r * 0.045);
        cairo_stroke(cr);
    }
}

void Digit(cairo_t* cr, const char* text, double cx, double cy, double height) {
    TextPath(cr, text, cx, cy, height * 2, height);
    Set(cr, INK);
    cairo_fill(cr);
}

void IslandFrame(cairo_t* cr, EIsland state, bool octo) { DrawIsland(cr, 88, 88, 78, state, octo); }

// --- Buttons and glyphs. Glyphs are drawn in a 100 × 100 box.

void InBox(cairo_t* cr, double x, double y, double size, const std::function<void()>& draw) {
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_scale(cr, size / 100, size / 100);
    draw();
    cairo_restore(cr);
}

void RoundButton(cairo_t* cr, double size, const std::function<void(cairo_t*)>& glyph) {
    double c = size / 2, r = size / 2 - 4;
    Circle(cr, c, c + 2.5, r);
    Set(cr, SHADOW, 0.5);
    cairo_fill(cr);
    Circle(cr, c, c, r);
    VerticalGradient(cr, c - r, c + r, Mix(BUTTON, INK, 0.12), BUTTON);
    cairo_fill_preserve(cr);
    Set(cr, RIM);
    cairo_set_line_width(cr, 3);
    cairo_stroke(cr);
    InBox(cr, c - r * 0.78, c - r * 0.78, r * 1.56, [&] {
        Set(cr, INK);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        glyph(cr);
    });
}

void Bulb(cairo_t* cr) {
    cairo_set_line_width(cr, 8);
    cairo_arc(cr, 50, 40, 22, PI * 0.8, PI * 2.2);
    cairo_line_to(cr, 60, 64);
    cairo_line_to(cr, 40, 64);
    cairo_close_path(cr);
    cairo_stroke(cr);
    Line(cr, 41, 76, 59, 76, 7);
    Line(cr, 45, 86, 55, 86, 7);
}

void Reload(cairo_t* cr) {
    cairo_set_line_width(cr, 9);
    cairo_arc(cr, 50, 52, 27, -PI * 0.35, PI * 1.35);
    cairo_stroke(cr);
    double a = -PI * 0.35, x = 50 + 27 * std::cos(a), y = 52 + 27 * std::sin(a);
    cairo_move_to(cr, x + 14, y - 12);
    cairo_line_to(cr, x + 6, y + 14);
    cairo_line_to(cr, x - 16, y - 2);
    cairo_close_path(cr);
    cairo_fill(cr);
}

// A hooked arrow turning back to the left; the redo glyph is its mirror image.
void Undo(cairo_t* cr) {
    cairo_set_line_width(cr, 9);
    cairo_move_to(cr, 36, 40);
    cairo_line_to(cr, 58, 40);
    cairo_curve_to(cr, 86, 40, 86, 78, 58, 78);
    cairo_line_to(cr, 40, 78);
    cairo_stroke(cr);
    cairo_move_to(cr, 20, 40);
    cairo_line_to(cr, 40, 24);
    cairo_line_to(cr, 40, 56);
    cairo_close_path(cr);
    cairo_fill_preserve(cr);
    cairo_set_line_width(cr, 4);
    cairo_stroke(cr);
}

void Redo(cairo_t* cr) {
    cairo_translate(cr, 100, 0);
    cairo_scale(cr, -1, 1);
    Undo(cr);
}

void Back(cairo_t* cr) {
    Line(cr, 74, 50, 30, 50, 10);
    cairo_set_line_width(cr, 10);
    cairo_move_to(cr, 50, 28);
    cairo_line_to(cr, 28, 50);
    cairo_line_to(cr, 50, 72);
    cairo_stroke(cr);
}

void Envelope(cairo_t* cr) {
    cairo_set_line_width(cr, 7);
    RoundRect(cr, 16, 27, 84, 73, 6);
    cairo_stroke(cr);
    cairo_move_to(cr, 20, 33);
    cairo_line_to(cr, 50, 55);
    cairo_line_to(cr, 80, 33);
    cairo_stroke(cr);
}

// Two people side by side: the players' circle, for the first share button.
void People(cairo_t* cr) {
    Circle(cr, 38, 36, 12);
    cairo_fill(cr);
    cairo_move_to(cr, 14, 80);
    cairo_curve_to(cr, 14, 50, 62, 50, 62, 80);
    cairo_close_path(cr);
    cairo_fill(cr);
    cairo_set_line_width(cr, 6);
    Circle(cr, 66, 38, 10);
    cairo_stroke(cr);
    cairo_move_to(cr, 64, 56);
    cairo_curve_to(cr, 78, 55, 86, 64, 86, 78);
    cairo_stroke(cr);
}

// A speech bubble: posting a message, for the second share button.
void Bubble(cairo_t* cr) {
    RoundRect(cr, 14, 20, 86, 68, 16);
    cairo_move_to(cr, 28, 64);
    cairo_line_to(cr, 24, 84);
    cairo_line_to(cr, 46, 66);
    cairo_close_path(cr);
    cairo_fill(cr);
    Set(cr, BUTTON);
    for (int i = 0; i < 3; ++i) Circle(cr, 34 + 16 * i, 44, 5.5);
    cairo_fill(cr);
}

void Speaker(cairo_t* cr) {
    cairo_move_to(cr, 16, 40);
    cairo_line_to(cr, 30, 40);
    cairo_line_to(cr, 50, 22);
    cairo_line_to(cr, 50, 78);
    cairo_line_to(cr, 30, 60);
    cairo_line_to(cr, 16, 60);
    cairo_close_path(cr);
    cairo_fill(cr);
}

void SoundOn(cairo_t* cr) {
    Speaker(cr);
    cairo_set_line_width(cr, 6);
    for (double r : {14.0, 27.0}) {
        cairo_new_sub_path(cr);
        cairo_arc(cr, 52, 50, r, -PI / 4, PI / 4);
        cairo_stroke(cr);
    }
}

void SoundOff(cairo_t* cr) {
    Speaker(cr);
    Line(cr, 62, 38, 84, 62, 7);
    Line(cr, 84, 38, 62, 62, 7);
}

void Play(cairo_t* cr) {
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_width(cr, 8);
    cairo_move_to(cr, 32, 22);
    cairo_line_to(cr, 32, 78);
    cairo_line_to(cr, 80, 50);
    cairo_close_path(cr);
    cairo_fill_preserve(cr);
    cairo_stroke(cr);
}

void CloudShape(cairo_t* cr) {
    cairo_new_sub_path(cr);
    cairo_arc(cr, 32, 60, 16, PI / 2, 3 * PI / 2);
    cairo_arc(cr, 50, 44, 21, PI * 1.05, PI * 1.85);
    cairo_arc(cr, 70, 58, 18, -PI / 2, PI / 2);
    cairo_close_path(cr);
}

void CloudGlyph(cairo_t* cr) {
    CloudShape(cr);
    cairo_fill(cr);
    Set(cr, BUTTON);
    Line(cr, 50, 48, 50, 66, 6);
    cairo_set_line_width(cr, 6);
    cairo_move_to(cr, 42, 60);
    cairo_line_to(cr, 50, 68);
    cairo_line_to(cr, 58, 60);
    cairo_stroke(cr);
}

void SavedGamesGlyph(cairo_t* cr) {
    cairo_set_line_width(cr, 5);
    RoundRect(cr, 30, 20, 82, 64, 7);
    cairo_stroke(cr);
    RoundRect(cr, 18, 32, 70, 80, 7);
    cairo_fill(cr);
    Set(cr, BUTTON);
    Line(cr, 30, 48, 58, 48, 5);
    Line(cr, 30, 62, 50, 62, 5);
}

// Island-and-bridges glyphs of the rule icons, in the style of the text icons.
void RuleIcon(cairo_t* cr, const std::function<void()>& glyph) {
    Circle(cr, 32, 32, 30);
    Set(cr, PANEL, 0.95);
    cairo_fill_preserve(cr);
    Set(cr, RIM);
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
    Set(cr, INK);
    glyph();
}

void Bars(cairo_t* cr, int count) {
    Circle(cr, 15, 32, 8.5);
    Circle(cr, 49, 32, 8.5);
    cairo_fill(cr);
    double thick = count == 2 ? 4.5 : 3.6, gap = count == 2 ? 4.5 : 3.4;
    double total = count * thick + (count - 1) * gap, y = 32 - total / 2;
    for (int i = 0; i < count; ++i, y += thick + gap) {
        cairo_rectangle(cr, 20, y, 24, thick);
        cairo_fill(cr);
    }
}

void Diagonal(cairo_t* cr) {
    Line(cr, 21, 43, 43, 21, 5);
    Circle(cr, 18, 46, 8);
    Circle(cr, 46, 18, 8);
    cairo_fill(cr);
}

void NoDiagonal(cairo_t* cr) {
    Line(cr, 24, 40, 40, 24, 4);
    Circle(cr, 22, 42, 6);
    Circle(cr, 42, 22, 6);
    cairo_fill(cr);
    Set(cr, PANEL);
    Line(cr, 21, 21, 43, 43, 9);
    Set(cr, ALERT);
    Line(cr, 18, 18, 46, 46, 4.5);
}

// --- Tintable shapes: greys that the game multiplies by a pack or level colour.

constexpr Colour GREY_TOP{150, 156, 178};
constexpr Colour GREY_BOTTOM{108, 114, 136};
constexpr Colour GREY_EDGE{70, 74, 90};

void TintedPanel(cairo_t* cr, double x0, double y0, double x1, double y1, double r) {
    RoundRect(cr, x0, y0 + 4, x1, y1, r);
    Set(cr, GREY_EDGE);
    cairo_fill(cr);
    RoundRect(cr, x0, y0, x1, y1 - 4, r);
    VerticalGradient(cr, y0, y1 - 4, GREY_TOP, GREY_BOTTOM);
    cairo_fill(cr);
    RoundRect(cr, x0 + 2, y0 + 2, x1 - 2, y1 - 6, r - 2);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.25);
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
}

void TintedDisc(cairo_t* cr, double c, double r) {
    Circle(cr, c, c + 3, r);
    Set(cr, GREY_EDGE);
    cairo_fill(cr);
    Circle(cr, c, c, r);
    VerticalGradient(cr, c - r, c + r, GREY_TOP, GREY_BOTTOM);
    cairo_fill_preserve(cr);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.3);
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
}

void Star(cairo_t* cr, double cx, double cy, double r) {
    Radial(cr, cx, cy, 10, r, r * 0.45, 0);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    VerticalGradient(cr, cy - r, cy + r, Mix(GOLD, INK, 0.3), GOLD);
    cairo_fill_preserve(cr);
    cairo_set_source_rgb(cr, 150 / 255.0, 100 / 255.0, 20 / 255.0);
    cairo_set_line_width(cr, r * 0.09);
    cairo_stroke(cr);
}

void Check(cairo_t* cr, double cx, double cy, double r, Colour mark) {
    Circle(cr, cx, cy, r);
    Set(cr, INK);
    cairo_fill(cr);
    Set(cr, mark);
    cairo_set_line_width(cr, r * 0.32);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_move_to(cr, cx - r * 0.5, cy + r * 0.02);
    cairo_line_to(cr, cx - r * 0.12, cy + r * 0.4);
    cairo_line_to(cr, cx + r * 0.52, cy - r * 0.36);
    cairo_stroke(cr);
}

void Cross(cairo_t* cr, double cx, double cy, double r) {
    Circle(cr, cx, cy, r);
    Set(cr, INK);
    cairo_fill(cr);
    Set(cr, ALERT);
    Line(cr, cx - r * 0.42, cy - r * 0.42, cx + r * 0.42, cy + r * 0.42, r * 0.3);
    Line(cr, cx + r * 0.42, cy - r * 0.42, cx - r * 0.42, cy + r * 0.42, r * 0.3);
}

// --- Popups: a panel cut into nine by the game (centre (75, 75)-(85, 85) of 160 × 160) and
// buttons of 51 × 66 (centre (22, 22)-(29, 44)), tinted warm grey by the popup.

void PopupButton(cairo_t* cr, Colour top, Colour bottom, bool down) {
    Colour edge = Mix(bottom, SHADOW, 0.45);
    if (!down) {
        RoundRect(cr, 2, 8, 49, 64, 14);
        Set(cr, edge);
        cairo_fill(cr);
    }
    double y = down ? 6 : 2;
    RoundRect(cr, 2, y, 49, y + 56, 14);
    VerticalGradient(cr, y, y + 56, down ? Mix(top, bottom, 0.5) : top, bottom);
    cairo_fill_preserve(cr);
    cairo_set_source_rgba(cr, 1, 1, 1, down ? 0.15 : 0.35);
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
}

// --- Bridges and the pictures of the tutorial.

void BridgeLines(cairo_t* cr, double x0, double y0, double x1, double y1, int count, double alpha = 1) {
    double dx = x1 - x0, dy = y1 - y0, len = std::sqrt(dx * dx + dy * dy);
    double px = -dy / len, py = dx / len;
    for (int i = 0; i < count; ++i) {
        double o = (i - (count - 1) * 0.5) * 12;
        Set(cr, SHADOW, 0.5 * alpha);
        Line(cr, x0 + px * o, y0 + py * o + 1.5, x1 + px * o, y1 + py * o + 1.5, 7);
        Set(cr, CREAM, alpha);
        Line(cr, x0 + px * o, y0 + py * o, x1 + px * o, y1 + py * o, 6);
    }
}

void TutoIsland(cairo_t* cr, double x, double y, const char* number, EIsland state, const Colour* tint = nullptr) {
    DrawIsland(cr, x, y, 30, state, false);
    if (tint) {
        IslandOutline(cr, x, y, 30, EIsland::NORMAL, false);
        Set(cr, *tint, 0.75);
        cairo_fill(cr);
    }
    Digit(cr, number, x, y, 26);
}

void Tuto1(cairo_t* cr) {
    // Each number is the count of bridges that reach the island; all three are satisfied.
    BridgeLines(cr, 70, 100, 220, 100, 1);
    BridgeLines(cr, 220, 100, 370, 100, 2);
    BridgeLines(cr, 220, 100, 220, 190, 0);
    TutoIsland(cr, 70, 100, "1", EIsland::GOOD);
    TutoIsland(cr, 220, 100, "3", EIsland::GOOD);
    TutoIsland(cr, 370, 100, "2", EIsland::GOOD);
}

void Tuto2(cairo_t* cr) {
    // One, two and three bridges between a pair.
    for (int i = 0; i < 3; ++i) {
        double x = 80 + 140 * i;
        BridgeLines(cr, x, 45, x, 155, i + 1);
        char n[2] = {char('1' + i), 0};
        TutoIsland(cr, x, 40, n, EIsland::GOOD);
        TutoIsland(cr, x, 160, n, EIsland::GOOD);
    }
}

void TutoCross(cairo_t* cr) {
    // Left: two bridges that would cross. Right: the same islands joined without crossing.
    BridgeLines(cr, 40, 100, 190, 100, 1);
    BridgeLines(cr, 115, 30, 115, 170, 1);
    TutoIsland(cr, 40, 100, "1", EIsland::NORMAL);
    TutoIsland(cr, 190, 100, "1", EIsland::NORMAL);
    TutoIsland(cr, 115, 30, "1", EIsland::NORMAL);
    TutoIsland(cr, 115, 170, "1", EIsland::NORMAL);
    Cross(cr, 115, 100, 20);
    BridgeLines(cr, 270, 60, 400, 60, 1);
    BridgeLines(cr, 270, 60, 270, 160, 1);
    TutoIsland(cr, 270, 60, "2", EIsland::GOOD);
    TutoIsland(cr, 400, 60, "1", EIsland::GOOD);
    TutoIsland(cr, 270, 160, "1", EIsland::GOOD);
    Check(cr, 360, 140, 20, TEAL);
}

void TutoIsolated(cairo_t* cr) {
    // A satisfied pair cut off from the rest, shown in red, beside the group still to join.
    BridgeLines(cr, 60, 60, 60, 150, 1);
    TutoIsland(cr, 60, 60, "1", EIsland::GOOD, &ISOLATED);
    TutoIsland(cr, 60, 150, "1", EIsland::GOOD, &ISOLATED);
    BridgeLines(cr, 200, 60, 350, 60, 2);
    BridgeLines(cr, 350, 60, 350, 150, 1);
    TutoIsland(cr, 200, 60, "2", EIsland::GOOD);
    TutoIsland(cr, 350, 60, "4", EIsland::NORMAL);
    TutoIsland(cr, 350, 150, "2", EIsland::NORMAL);
    TutoIsland(cr, 200, 150, "1", EIsland::NORMAL);
}

// --- The title, the emblem behind it, the maker's logo.

const char* const GAME_NAME = "Spanwise";

void Title(cairo_t* cr, double width, double height) {
    TextPath(cr, GAME_NAME, width / 2, height / 2 + 3, width - 24, height - 24);
    Set(cr, SHADOW, 0.8);
    cairo_set_line_width(cr, 9);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke(cr);
    TextPath(cr, GAME_NAME, width / 2, height / 2, width - 24, height - 24);
    VerticalGradient(cr, 10, height - 10, Mix(CREAM, INK, 0.6), Mix(CREAM, GOLD, 0.55));
    cairo_fill(cr);
}

void GameLogo(cairo_t* cr) {
    // The title is drawn over the middle of this picture: below it, two islands far apart joined
    // by a double bridge, the span the name speaks of.
    BridgeLines(cr, 90, 252, 630, 252, 2);
    DrawIsland(cr, 74, 252, 40, EIsland::GOOD, false);
    Digit(cr, "2", 74, 252, 36);
    DrawIsland(cr, 646, 252, 40, EIsland::GOOD, true);
    Digit(cr, "2", 646, 252, 36);
}

void MakerLogo(cairo_t* cr) {
    constexpr Colour MARK{10, 171, 156};
    RoundRect(cr, 8, 8, 120, 120, 26);
    VerticalGradient(cr, 8, 120, Mix(MARK, INK, 0.2), MARK);
    cairo_fill(cr);
    // A K made of three linked nodes.
    Set(cr, INK);
    Line(cr, 44, 30, 44, 98, 10);
    Line(cr, 48, 66, 84, 34, 8);
    Line(cr, 58, 58, 86, 96, 8);
    for (auto p : {std::pair<double, double>{84, 34}, {86, 96}, {44, 64}}) Circle(cr, p.first, p.second, 9);
    cairo_fill(cr);
    // The loading screen shows it on the light grey the game clears to: dark letters.
    TextPath(cr, "KELVARA", 320, 64, 360, 60);
    Set(cr, PANEL);
    cairo_fill(cr);
}

// The program's icon: a small solved puzzle on the menu's dark blue. A 3 with a double bridge to a 2
// and a single one down to a 1, thick enough to read at 16 pixels.
void AppIconDrawing(cairo_t* cr) {
    RoundRect(cr, 16, 16, 496, 496, 96);
    VerticalGradient(cr, 16, 496, Mix(PANEL, RIM, 0.12), BACKGROUND);
    cairo_fill(cr);
    auto bridge = [cr](double x0, double y0, double x1, double y1, int count) {
        double px = y0 == y1 ? 0 : 1, py = y0 == y1 ? 1 : 0;
        for (int i = 0; i < count; ++i) {
            double o = (i - (count - 1) * 0.5) * 44;
            Set(cr, SHADOW, 0.5);
            Line(cr, x0 + px * o, y0 + py * o + 6, x1 + px * o, y1 + py * o + 6, 26);
            Set(cr, CREAM);
            Line(cr, x0 + px * o, y0 + py * o, x1 + px * o, y1 + py * o, 24);
        }
    };
    bridge(140, 150, 372, 150, 2);
    bridge(140, 150, 140, 372, 1);
    const struct {
        double x, y;
        const char* number;
    } islands[] = {{140, 150, "3"}, {372, 150, "2"}, {140, 372, "1"}};
    for (const auto& island : islands) {
        DrawIsland(cr, island.x, island.y, 68, EIsland::GOOD, false);
        Digit(cr, island.number, island.x, island.y, 74);
    }
}

// --- Tiling textures. Anything crossing an edge is drawn again one tile over, so the tile wraps.

void Wrapped(cairo_t* cr, double w, double h, const std::function<void()>& draw) {
    for (int j = -1; j <= 1; ++j)
        for (int i = -1; i <= 1; ++i) {
            cairo_save(cr);
            cairo_translate(cr, i * w, j * h);
            draw();
            cairo_restore(cr);
        }
}

void BridgeStrip(cairo_t* cr) {
    // 32 × 10, drawn as tall as the texture (times the screen's height / 960) and 16 units apart
    // when doubled: rows 0 and 9 stay clear so the strip's soft edges wrap onto each other.
    VerticalGradient(cr, 1, 9, Mix(CREAM, INK, 0.5), Mix(CREAM, SHADOW, 0.25));
    cairo_rectangle(cr, 0, 1.5, 32, 7);
    cairo_fill(cr);
    // Plank joints every 16 units.
    Set(cr, SHADOW, 0.1);
    Wrapped(cr, 32, 10, [&] {
        for (double x : {0.0, 16.0}) {
            cairo_rectangle(cr, x - 0.75, 1.5, 1.5, 7);
        }
        cairo_fill(cr);
    });
}

void GridDots(cairo_t* cr) {
    // 16 × 4: one soft dash per 16 units, the same on every row.
    cairo_set_source_rgb(cr, 1, 1, 1);
    Wrapped(cr, 16, 4, [&] {
        cairo_rectangle(cr, 3, 0, 10, 4);
        cairo_fill(cr);
    });
}

void BackgroundPattern(cairo_t* cr) {
    Set(cr, BACKGROUND);
    cairo_paint(cr);
    Set(cr, Mix(BACKGROUND, RIM, 0.07));
    Wrapped(cr, 64, 64, [&] {
        Circle(cr, 16, 16, 1.6);
        Circle(cr, 48, 48, 1.6);
        cairo_fill(cr);
    });
}

void DialogPattern(cairo_t* cr) {
    Set(cr, PANEL);
    cairo_paint(cr);
    Set(cr, Mix(PANEL, RIM, 0.07));
    Wrapped(cr, 32, 32, [&] {
        for (double k : {0.0, 16.0}) {
            cairo_move_to(cr, k - 32, 32);
            cairo_line_to(cr, k, 0);
            cairo_line_to(cr, k + 3, 0);
            cairo_line_to(cr, k - 29, 32);
            cairo_close_path(cr);
        }
        cairo_fill(cr);
    });
}

void VerticalBand(cairo_t* cr) {
    // 360 × 32: a faint light band with soft sides and a dotted rail along each side.
    cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, 360, 0);
    cairo_pattern_add_color_stop_rgba(p, 0, 1, 1, 1, 0);
    cairo_pattern_add_color_stop_rgba(p, 0.08, 1, 1, 1, 0.045);
    cairo_pattern_add_color_stop_rgba(p, 0.92, 1, 1, 1, 0.045);
    cairo_pattern_add_color_stop_rgba(p, 1, 1, 1, 1, 0);
    cairo_set_source(cr, p);
    cairo_rectangle(cr, 0, 0, 360, 32);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
    Set(cr, RIM, 0.16);
    Wrapped(cr, 360, 32, [&] {
        for (double x : {24.0, 336.0}) {
            cairo_rectangle(cr, x - 1, 4, 2, 24);
        }
        cairo_fill(cr);
    });
}

ArtImage Frame(const char* name, int w, int h, std::function<void(cairo_t*)> draw, bool trim = false) {
    return {name, EArtKind::FRAME, w, h, trim, false, false, std::move(draw)};
}
ArtImage Tinted(const char* name, int w, int h, std::function<void(cairo_t*)> draw) {
    return {name, EArtKind::FRAME, w, h, false, false, true, std::move(draw)};
}

}  // namespace

bool SetTypeface(const std::string& ttfPath, std::string& error) {
    if (!g_ft && FT_Init_FreeType(&g_ft) != 0) {
        error = "cannot start FreeType";
        return false;
    }
    FT_Face face = nullptr;
    if (FT_New_Face(g_ft, ttfPath.c_str(), 0, &face) != 0) {
        error = "cannot read " + ttfPath;
        return false;
    }
    if (g_font) cairo_font_face_destroy(g_font);
    // The face lives as long as the program: the font face may be kept in Cairo's caches.
    g_face = face;
    g_font = cairo_ft_font_face_create_for_ft_face(g_face, FT_LOAD_NO_HINTING);
    return true;
}

const std::vector<ArtImage>& AllArt() {
    static const std::vector<ArtImage> all = [] {
        std::vector<ArtImage> a;
        const EIsland states[3] = {EIsland::NORMAL, EIsland::GOOD, EIsland::BAD};
        const char* names[3] = {"normal", "good", "bad"};
        for (int octo = 0; octo < 2; ++octo)
            for (int s = 0; s < 3; ++s) {
                EIsland state = states[s];
                std::string name = std::string("img/island_") + names[s] + (octo ? "_octo" : "") + ".png";
                a.push_back({name, EArtKind::FRAME, 176, 176, false, false, false,
                             [state, octo](cairo_t* cr) { IslandFrame(cr, state, octo != 0); }});
            }
        auto round = [](const char* name, int size, void (*glyph)(cairo_t*)) {
            return Frame(name, size, size, [size, glyph](cairo_t* cr) { RoundButton(cr, size, glyph); });
        };
        a.push_back(round("img/hint_button.png", 92, Bulb));
        a.push_back(round("img/reload_button.png", 92, Reload));
        a.push_back(round("img/back_button.png", 92, Back));
        a.push_back(round("img/undo_button.png", 92, Undo));
        a.push_back(round("img/redo_button.png", 92, Redo));
        a.push_back(round("img/mail_button.png", 76, Envelope));
        a.push_back(round("img/facebook.png", 76, People));
        a.push_back(round("img/twitter.png", 76, Bubble));
        a.push_back(round("img/sound_on.png", 76, SoundOn));
        a.push_back(round("img/sound_off.png", 76, SoundOff));
        // Pack rows put the completion disc and the play disc 270 units either side of this button's
        // centre and right-align the size texts 218 units right of it: 472 wide leaves both clear.
        a.push_back(Tinted("img/menu_button.png", 472, 88, [](cairo_t* cr) { TintedPanel(cr, 4, 2, 468, 86, 30); }));
        a.push_back(Tinted("img/level_button.png", 112, 112, [](cairo_t* cr) { TintedPanel(cr, 4, 4, 108, 108, 20); }));
        // A group header: its name 36 units below its top, the rule icons 106 below; 136 high so that,
        // stretched to 1.15, it ends where the group's first row begins (200 below its top).
        a.push_back(Tinted("img/pack_bg.png", 640, 136, [](cairo_t* cr) {
            TintedPanel(cr, 4, 4, 636, 134, 28);
            cairo_set_source_rgba(cr, 1, 1, 1, 0.18);
            Line(cr, 40, 72, 600, 72, 2);
        }));
        a.push_back(Tinted("img/completion.png", 72, 72, [](cairo_t* cr) {
            TintedDisc(cr, 36, 32);
            cairo_set_source_rgba(cr, 1, 1, 1, 0.7);
            Line(cr, 18, 36, 54, 36, 2.5);
        }));
        a.push_back(Tinted("img/btn_bg.png", 72, 72, [](cairo_t* cr) { TintedDisc(cr, 36, 32); }));
        a.push_back(Frame("img/play.png", 40, 40, [](cairo_t* cr) {
            InBox(cr, 0, 0, 40, [&] {
                Set(cr, INK);
                Play(cr);
            });
        }));
        a.push_back(Frame("img/level_done.png", 112, 112, [](cairo_t* cr) {
            RoundRect(cr, 9, 9, 103, 99, 15);
            Set(cr, INK, 0.8);
            cairo_set_line_width(cr, 3);
            cairo_stroke(cr);
            Check(cr, 28, 28, 17, TEAL);
        }));
        // Over a level tile the star takes the top right corner, clear of the check mark (top left)
        // and the level number (bottom right); over a pack's completion disc, its top right edge.
        a.push_back(Frame("img/level_star.png", 112, 112, [](cairo_t* cr) { Star(cr, 82, 30, 22); }, true));
        auto rule = [](const char* name, std::function<void(cairo_t*)> glyph) {
            return Frame(name, 64, 64, [glyph](cairo_t* cr) { RuleIcon(cr, [&] { glyph(cr); }); });
        };
        a.push_back(rule("img/2_bridges.png", [](cairo_t* cr) { Bars(cr, 2); }));
        a.push_back(rule("img/3_bridges.png", [](cairo_t* cr) { Bars(cr, 3); }));
        a.push_back(rule("img/diago.png", Diagonal));
        a.push_back(rule("img/no_diago.png", NoDiagonal));
        auto icon = [](const char* name, void (*glyph)(cairo_t*)) {
            return Frame(name, 88, 88, [glyph](cairo_t* cr) {
                InBox(cr, 10, 10, 68, [&] {
                    Set(cr, INK);
                    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
                    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
                    glyph(cr);
                });
            });
        };
        a.push_back(icon("img/gpg_cloud.png", CloudGlyph));
        a.push_back(icon("img/gpg_savedgames.png", SavedGamesGlyph));
        // The tutorial stacks each picture under a text column five reference letters (240 units)
        // wide: drawn on a 440 × 200 board, shown a little wider than that column.
        auto tuto = [](const char* name, void (*draw)(cairo_t*)) {
            return Frame(name, 286, 130, [draw](cairo_t* cr) {
                cairo_scale(cr, 0.65, 0.65);
                draw(cr);
            }, true);
        };
        a.push_back(tuto("img/tuto1.png", Tuto1));
        a.push_back(tuto("img/tuto2.png", Tuto2));
        a.push_back(tuto("img/tuto_cross.png", TutoCross));
        a.push_back(tuto("img/tuto_isolated.png", TutoIsolated));
        // Trimmed: the drawing fills only the lowest third of its box, the rest is room for the title.
        ArtImage logo = Frame("img/game_logo.png", 720, 300, GameLogo, true);
        logo.scalable = true;
        a.push_back(logo);
        a.push_back(Frame("popup_bg.png", 160, 160, [](cairo_t* cr) {
            RoundRect(cr, 4, 8, 156, 156, 30);
            Set(cr, SHADOW, 0.5);
            cairo_fill(cr);
            RoundRect(cr, 4, 4, 156, 152, 30);
            Set(cr, PANEL);
            cairo_fill_preserve(cr);
            Set(cr, RIM, 0.8);
            cairo_set_line_width(cr, 3);
            cairo_stroke(cr);
        }));
        const Colour greenTop{140, 214, 160}, greenBottom{64, 150, 100}, redTop{236, 130, 118}, redBottom{168, 58, 52};
        for (bool down : {false, true}) {
            std::string suffix = down ? "_down.png" : ".png";
            a.push_back({"popup_button_green" + suffix, EArtKind::FRAME, 51, 66, false, false, false,
                         [=](cairo_t* cr) { PopupButton(cr, greenTop, greenBottom, down); }});
            a.push_back({"popup_button_red" + suffix, EArtKind::FRAME, 51, 66, false, false, false,
                         [=](cairo_t* cr) { PopupButton(cr, redTop, redBottom, down); }});
        }
        a.push_back({"bridge.png", EArtKind::TILING, 32, 10, false, false, false, BridgeStrip});
        a.push_back({"dialog_bg.png", EArtKind::TILING, 32, 32, false, false, false, DialogPattern});
        a.push_back({"bg_pattern.png", EArtKind::TILING, 64, 64, false, false, false, BackgroundPattern});
        a.push_back({"grid_pattern.png", EArtKind::TILING, 16, 4, false, false, false, GridDots});
        a.push_back({"vertical_pattern.png", EArtKind::TILING, 360, 32, false, false, false, VerticalBand});
        a.push_back({"kelvara.png", EArtKind::TEXTURE, 512, 128, false, true, false, MakerLogo});
        // The game keeps its name in every language, so each language's title pictures are the same drawing.
        for (const char* stem : {"title", "text"})
            for (const char* language : {"en", "fr", "de", "es", "it", "pt", "nl", "pl", "ru", "tr", "ja", "zh", "ko"})
                a.push_back({std::string(stem) + "_" + language + ".png", EArtKind::TEXTURE, 520, 150, false, true,
                             false, [](cairo_t* cr) { Title(cr, 520, 150); }});
        return a;
    }();
    return all;
}

void DrawAppIcon(cairo_t* cr) { AppIconDrawing(cr); }

Picture Render(const ArtImage& image, double density) {
    Canvas canvas(int(std::lround(image.width * density)), int(std::lround(image.height * density)), density);
    image.draw(canvas.Cr());
    return canvas.ToPicture();
}

}  // namespace artbuilder
