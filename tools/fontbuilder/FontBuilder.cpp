/*
 * Turns typeface outlines and drawn icons into bitmap fonts: one coverage page plus a text
 * description with metrics and kernings. AllFonts lists the recipes, taking characters from fixed
 * sets and from the columns of a CSV text table. Build renders one recipe with FreeType, packs the
 * rectangles and copies them onto the page, and WriteFont stores the result as a PNG and a .fnt
 * file. Glyphs pass through a map keyed by code point, so their order in the output is ascending
 * and free of duplicates. RenderLine and Stack work on finished fonts in memory, without FreeType.
 */
#include "tools/fontbuilder/FontBuilder.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <filesystem>
#include <map>

#include "engine/render/Image.h"
#include "framework/core/kvCSVParser.h"
#include "tools/fontbuilder/Icons.h"

namespace fontbuilder {
namespace {

constexpr int PADDING = 1;  // transparent border inside each glyph's rectangle
constexpr int SPACING = 1;  // free pixels between rectangles
// Compared with the height after rounding to a power of two: 2049 used rows become 4096 and pass,
// 4097 become 8192 and fail.
constexpr int MAX_PAGE_HEIGHT = 4096;

// Copies coverage into a tightly packed bitmap with a clear border, so a 10 × 12 glyph becomes 12
// × 14 and its first pixel lands at (1, 1). `pitch` is the distance between source rows and may
// exceed `width`. Empty input gives an empty bitmap, which Pack leaves out.
Bitmap Padded(const uint8_t* rows, int width, int height, int pitch) {
    Bitmap bm;
    if (width <= 0 || height <= 0) return bm;
    bm.width = width + 2 * PADDING;
    bm.height = height + 2 * PADDING;
    bm.alpha.assign(static_cast<size_t>(bm.width) * bm.height, 0);
    for (int y = 0; y < height; ++y)
        std::copy(rows + static_cast<ptrdiff_t>(y) * pitch, rows + static_cast<ptrdiff_t>(y) * pitch + width,
                  bm.alpha.begin() + static_cast<ptrdiff_t>(y + PADDING) * bm.width + PADDING);
    return bm;
}

// Owns the FreeType library and the open face for the length of one Build; both are released on
// every return path.
class FreeTypeFace {
public:
    ~FreeTypeFace() {
        // The face goes first: FT_Done_FreeType also destroys the faces of its library, which
        // would leave this handle dangling.
        if (face) FT_Done_Face(face);
        if (library) FT_Done_FreeType(library);
    }
    // `family` picks a face of a collection by its family name; empty takes the first.
    bool Open(const std::string& path, const std::string& family, int pixels) {
        if (FT_Init_FreeType(&library) != 0 || FT_New_Face(library, path.c_str(), 0, &face) != 0) return false;
        // Face 0 is already open, so the search starts at index 1 and replaces the open face until
        // the family name matches. An empty family skips the loop.
        for (FT_Long index = 1; !family.empty() && family != (face->family_name ? face->family_name : ""); ++index) {
            // Read before the face is released, since the count belongs to it.
            const FT_Long count = face->num_faces;
            FT_Done_Face(face);
            // Cleared so that the destructor does not release the same face again if the search
            // ends here.
            face = nullptr;
            if (index >= count || FT_New_Face(library, path.c_str(), index, &face) != 0) return false;
        }
        return FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixels)) == 0;
    }
    FT_Library library = nullptr;
    FT_Face face = nullptr;
};

// Shelf packing, tallest first, in a page of the given width; the height grows to a power of two.
bool Pack(std::vector<Glyph>& glyphs, int pageWidth, int& pageHeight, std::string& error) {
    std::vector<Glyph*> order;
    // Glyphs without pixels, such as spaces, take no room on the page. The list points into
    // `glyphs`, which must not grow or shrink while it is in use.
    for (Glyph& g : glyphs)
        if (g.bitmap.width > 0) order.push_back(&g);
    std::stable_sort(order.begin(), order.end(), [](const Glyph* a, const Glyph* b) {
        // Similar heights share a shelf and waste little space. The id breaks ties, which keeps
        // the layout the same from run to run.
        return a->bitmap.height != b->bitmap.height ? a->bitmap.height > b->bitmap.height : a->id < b->id;
    });
    int x = 0, y = 0, rowHeight = 0;
    for (Glyph* g : order) {
        if (g->bitmap.width > pageWidth) {
            error = "glyph wider than the page";
            return false;
        }
        // Spacing counts between rectangles but not at the right edge. With a width of 256 and
        // glyphs 100 wide, the first two start at 0 and 101; the third would end at 302, so it
        // opens a new shelf.
        if (x + g->bitmap.width > pageWidth) {
            x = 0;
            y += rowHeight + SPACING;
            rowHeight = 0;
        }
        g->x = x;
        g->y = y;
        x += g->bitmap.width + SPACING;
        rowHeight = std::max(rowHeight, g->bitmap.height);
    }
    int used = y + rowHeight;
    // The smallest power of two that holds the used rows: 130 rows give 256. With nothing to place
    // the height is 1, so the page is never empty.
    pageHeight = 1;
    while (pageHeight < used) pageHeight *= 2;
    if (pageHeight > MAX_PAGE_HEIGHT) {
        error = "glyphs do not fit one page";
        return false;
    }
    return true;
}

// Gathers the code points used in the chosen language columns of the text table. It keeps
// references to the caller's sets and warnings, which must outlive it.
class TableReader : public kvCSVParser {
public:
    TableReader(const std::set<std::string>& codes, std::set<uint32_t>& out, std::vector<std::string>& warnings)
        : _codes(codes), _out(out), _warnings(warnings) {}
    void Parse(const std::string& text) { _Load(text); }
    void ReadLine(int lineIndex, std::vector<std::string>& fields) override {
        // The header row must come first: it decides which columns are read, and until then
        // `_columns` is empty. Language columns start at index 2; index 1 holds the name that
        // warnings quote.
        if (lineIndex == 0) {
            for (size_t c = 2; c < fields.size(); ++c)
                if (_codes.count(fields[c])) _columns.push_back(c);
            return;
        }
        if (fields.size() < 2 || fields[1].empty()) return;
        for (size_t c : _columns) {
            // A row may be shorter than the header; its absent cells add nothing.
            if (c >= fields.size()) continue;
            std::vector<uint32_t> cps;
            if (!DecodeUtf8(fields[c], cps))
                _warnings.push_back("text " + fields[1] + " is not valid UTF-8; its bad bytes are ignored");
            // Control characters such as line breaks have no glyph and would make Build fail as
            // missing. Code points 0x80 to 0x9F are dropped too, unless they stand for icons.
            for (uint32_t cp : cps)
                if (cp >= 0x20 && cp != 0x7F && !(cp >= 0x80 && cp < 0xA0 && !IsIcon(cp))) _out.insert(cp);
        }
    }

private:
    const std::set<std::string>& _codes;
    std::set<uint32_t>& _out;
    std::vector<std::string>& _warnings;
    std::vector<size_t> _columns;
};

// The attribute lets GCC and Clang check the arguments against the format: parameter 2 is the
// format, the values start at 3.
void AppendF(std::string& out, const char* format, ...) __attribute__((format(printf, 2, 3)));
void AppendF(std::string& out, const char* format, ...) {
    char buffer[512];
    va_list args;
    va_start(args, format);
    int n = std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    // vsnprintf returns the length the full text would have had, so the count is capped at the 511
    // characters the buffer can really hold.
    if (n > 0) out.append(buffer, static_cast<size_t>(std::min(n, static_cast<int>(sizeof buffer) - 1)));
}

}  // namespace

// Icons are a fifth taller than capitals, with a floor of 8 pixels: a cap height of 35 gives 42,
// and 5 gives 6, raised to 8.
int IconSize(int capHeight) { return std::max(8, static_cast<int>(std::lround(capHeight * 1.2))); }

// `out` is reset first and filled along the way, so it is only meaningful when the result is true.
// On false, `error` names the cause.
bool Build(const Recipe& recipe, Font& out, std::string& error) {
    out = Font();
    FreeTypeFace ft;
    if (recipe.pixels <= 0 || !ft.Open(recipe.ttf, recipe.family, recipe.pixels)) {
        error = "cannot read " + recipe.ttf + (recipe.family.empty() ? "" : " (" + recipe.family + ")");
        return false;
    }
    FT_Face face = ft.face;
    out.face = face->family_name ? face->family_name : "";
    out.size = recipe.pixels;
    out.bold = recipe.bold;
    // FreeType gives these metrics in 1/64 pixel; the shift drops the fraction. `base` is the
    // distance from the top of the line to the baseline, and every vertical offset below is
    // measured from it.
    out.lineHeight = static_cast<int>(face->size->metrics.height >> 6);
    out.base = static_cast<int>(face->size->metrics.ascender >> 6);
    out.pageFile = recipe.pageFile;

    std::map<uint32_t, Glyph> glyphs;
    // Glyph indices of typeface characters only; the kerning pass walks this map, so icons never
    // get kerning pairs.
    std::map<uint32_t, FT_UInt> indices;
    std::string missing;
    for (uint32_t cp : recipe.characters) {
        // Icons are drawn further down, so they must not be looked up in the typeface, where they
        // could be counted as missing.
        if (std::find(recipe.icons.begin(), recipe.icons.end(), cp) != recipe.icons.end()) continue;
        // Index 0 means the typeface lacks the character. Such characters are collected rather
        // than failing at once, so the error lists them all.
        FT_UInt index = FT_Get_Char_Index(face, cp);
        // Spaces render to an empty bitmap, which may carry no pixel mode.
        if (index == 0 || FT_Load_Glyph(face, index, FT_LOAD_RENDER) != 0 ||
            (face->glyph->bitmap.width > 0 && face->glyph->bitmap.pixel_mode != FT_PIXEL_MODE_GRAY)) {
            char name[16];
            std::snprintf(name, sizeof name, " U+%04X", cp);
            missing += name;
            continue;
        }
        const FT_GlyphSlot slot = face->glyph;
        Glyph g;
        g.id = cp;
        // The pixels are copied now because the next FT_Load_Glyph reuses the slot and its buffer.
        g.bitmap = Padded(slot->bitmap.buffer, static_cast<int>(slot->bitmap.width), static_cast<int>(slot->bitmap.rows),
                          slot->bitmap.pitch);
        g.xAdvance = static_cast<int>(std::lround(slot->advance.x / 64.0));
        if (g.bitmap.width > 0) {
            // The border moves the rectangle up and left by one pixel so the ink stays where it
            // was. With base 45 and bitmap_top 35 the ink starts at row 10 and the rectangle at
            // row 9.
            g.xOffset = slot->bitmap_left - PADDING;
            g.yOffset = out.base - slot->bitmap_top - PADDING;
        }
        glyphs[cp] = std::move(g);
        indices[cp] = index;
    }
    if (!missing.empty()) {
        error = "no glyph in " + recipe.ttf + " for" + missing;
        return false;
    }

    if (!recipe.icons.empty()) {
        // Icons stand on the line like capitals, centred on their middle.
        FT_UInt h = FT_Get_Char_Index(face, 'H');
        // Only the metrics of "H" are needed, so it is loaded without rendering. If the typeface
        // has no "H", three quarters of the base stand in for the cap height.
        int capHeight = h != 0 && FT_Load_Glyph(face, h, FT_LOAD_DEFAULT) == 0
                            ? static_cast<int>(std::lround(face->glyph->metrics.horiBearingY / 64.0))
                            : out.base * 3 / 4;
        const int side = IconSize(capHeight);
        const int margin = std::max(1, static_cast<int>(std::lround(side * 0.08)));
        // Worked through for a cap height of 35 and base 45: side 42, margin 3, top 45 - 39 = 6.
        // The icon spans rows 6 to 48, centred on 27, next to the capitals' middle at 27.5, and
        // advances the pen by 48.
        const int top = out.base - static_cast<int>(std::lround((capHeight + side) * 0.5));
        for (uint32_t cp : recipe.icons) {
            Shape shape;
            if (!IconShape(cp, shape)) {
                char name[16];
                std::snprintf(name, sizeof name, "U+%04X", cp);
                error = std::string("no icon drawn for ") + name;
                return false;
            }
            Bitmap bm = shape.Render(side);
            Glyph g;
            g.id = cp;
            g.bitmap = Padded(bm.alpha.data(), bm.width, bm.height, bm.width);
            g.xOffset = margin - PADDING;
            g.yOffset = top - PADDING;
            g.xAdvance = side + 2 * margin;
            glyphs[cp] = std::move(g);
        }
    }

    // Moving out of the map keeps code point order. The vector is complete before Pack takes
    // pointers into it.
    for (auto& entry : glyphs) out.glyphs.push_back(std::move(entry.second));
    int pageHeight = 0;
    if (!Pack(out.glyphs, recipe.pageWidth, pageHeight, error)) return false;
    out.page.width = recipe.pageWidth;
    out.page.height = pageHeight;
    // The page starts fully clear, so the gaps between rectangles and the unused rows stay
    // transparent.
    out.page.alpha.assign(static_cast<size_t>(out.page.width) * pageHeight, 0);
    for (const Glyph& g : out.glyphs)
        for (int y = 0; y < g.bitmap.height; ++y)
            std::copy(g.bitmap.alpha.begin() + static_cast<ptrdiff_t>(y) * g.bitmap.width,
                      g.bitmap.alpha.begin() + static_cast<ptrdiff_t>(y + 1) * g.bitmap.width,
                      out.page.alpha.begin() + static_cast<ptrdiff_t>(g.y + y) * out.page.width + g.x);

    if (FT_HAS_KERNING(face)) {
        // Every ordered pair is asked for, because "AV" and "VA" can differ; the cost grows with
        // the square of the character count. Pairs that round to zero are left out.
        for (const auto& a : indices)
            for (const auto& b : indices) {
                FT_Vector v;
                if (FT_Get_Kerning(face, a.second, b.second, FT_KERNING_DEFAULT, &v) != 0) continue;
                int amount = static_cast<int>(std::lround(v.x / 64.0));
                if (amount != 0) out.kernings.push_back({a.first, b.first, amount});
            }
    }
    return true;
}

// Writes the BMFont text form. The width and height of a char line include the border, and its
// offsets are already corrected for it, so a reader needs no further adjustment.
std::string FntText(const Font& font) {
    std::string text;
    AppendF(text,
            "info face=\"%s\" size=%d bold=%d italic=0 charset=\"\" unicode=1 stretchH=100 smooth=1 aa=1 "
            "padding=%d,%d,%d,%d spacing=%d,%d outline=0\n",
            font.face.c_str(), font.size, font.bold ? 1 : 0, PADDING, PADDING, PADDING, PADDING, SPACING, SPACING);
    AppendF(text, "common lineHeight=%d base=%d scaleW=%d scaleH=%d pages=1 packed=0\n", font.lineHeight, font.base,
            font.page.width, font.page.height);
    AppendF(text, "page id=0 file=\"%s\"\n", font.pageFile.c_str());
    AppendF(text, "chars count=%zu\n", font.glyphs.size());
    for (const Glyph& g : font.glyphs)
        AppendF(text, "char id=%u x=%d y=%d width=%d height=%d xoffset=%d yoffset=%d xadvance=%d page=0 chnl=15\n", g.id,
                g.x, g.y, g.bitmap.width, g.bitmap.height, g.xOffset, g.yOffset, g.xAdvance);
    // Fonts without kerning pairs get no kernings section at all, not a count of zero.
    if (!font.kernings.empty()) {
        AppendF(text, "kernings count=%zu\n", font.kernings.size());
        for (const Kerning& k : font.kernings)
            AppendF(text, "kerning first=%u second=%u amount=%d\n", k.first, k.second, k.amount);
    }
    return text;
}

// By default the coverage is handed to EncodeWhitePng; with `onDark` it becomes an opaque grey
// picture for viewing. An empty bitmap returns false with `out` cleared.
bool EncodePng(const Bitmap& coverage, std::vector<uint8_t>& out, bool onDark) {
    out.clear();
    if (coverage.width <= 0 || coverage.height <= 0) return false;
    // Best compression: these are the files the repository keeps.
    if (!onDark) return engine::Image::EncodeWhitePng(coverage.alpha.data(), coverage.width, coverage.height, out, 9);
    std::vector<uint8_t> rgba(static_cast<size_t>(coverage.width) * static_cast<size_t>(coverage.height) * 4);
    uint8_t* p = rgba.data();
    for (int y = 0; y < coverage.height; ++y) {
        for (int x = 0; x < coverage.width; ++x, p += 4) {
            uint8_t a = coverage.At(x, y);
            // Maps coverage 0 to the background grey 40 and 255 to white, rounding in between: 128
            // gives 40 + 108 = 148.
            p[0] = p[1] = p[2] = static_cast<uint8_t>(40 + (215 * a + 127) / 255);
            p[3] = 255;
        }
    }
    return engine::Image::EncodePng(rgba.data(), coverage.width, coverage.height, out, 9);
}

// Lays out one line in two passes: the first moves the pen and finds the extent, the second draws
// into a bitmap of exactly that width.
Bitmap RenderLine(const Font& font, const std::vector<uint32_t>& text) {
    std::map<uint32_t, const Glyph*> byId;
    for (const Glyph& g : font.glyphs) byId[g.id] = &g;
    std::map<std::pair<uint32_t, uint32_t>, int> kerning;
    for (const Kerning& k : font.kernings) kerning[{k.first, k.second}] = k.amount;
    struct Placed {
        const Glyph* glyph;
        int x;
    };
    std::vector<Placed> placed;
    // Both bounds start at 0 and only move outwards, so the width cannot become negative; text
    // without known glyphs gives a width of 0.
    int pen = 0, left = 0, right = 0;
    uint32_t previous = 0;
    for (uint32_t cp : text) {
        auto it = byId.find(cp);
        // A character the font lacks takes no space and leaves `previous` alone, so its neighbours
        // are kerned as if they were adjacent.
        if (it == byId.end()) continue;
        auto k = kerning.find({previous, cp});
        if (k != kerning.end()) pen += k->second;
        const Glyph* g = it->second;
        placed.push_back({g, pen + g->xOffset});
        left = std::min(left, pen + g->xOffset);
        // Takes the larger of advance and ink, so neither a trailing space nor a glyph reaching
        // past its advance is cut off.
        right = std::max({right, pen + g->xAdvance, pen + g->xOffset + g->bitmap.width});
        pen += g->xAdvance;
        previous = cp;
    }
    Bitmap line;
    line.width = right - left;
    line.height = font.lineHeight;
    line.alpha.assign(static_cast<size_t>(line.width) * std::max(line.height, 0), 0);
    for (const Placed& p : placed)
        for (int y = 0; y < p.glyph->bitmap.height; ++y)
            for (int x = 0; x < p.glyph->bitmap.width; ++x) {
                // Subtracting `left` shifts a line that starts before the pen: with a first offset
                // of -1, that glyph's column 0 lands at 0. Rows outside the line height are
                // dropped.
                int tx = p.x - left + x, ty = p.glyph->yOffset + y;
                if (tx < 0 || ty < 0 || tx >= line.width || ty >= line.height) continue;
                uint8_t& dst = line.alpha[static_cast<size_t>(ty) * line.width + tx];
                // Taking the maximum keeps the clear border of one glyph from erasing its
                // neighbour where rectangles overlap.
                dst = std::max(dst, p.glyph->bitmap.At(x, y));
            }
    return line;
}

// Puts bitmaps below each other, left-aligned; narrower ones leave clear pixels on their right.
Bitmap Stack(const std::vector<Bitmap>& parts, int gap) {
    Bitmap out;
    for (const Bitmap& b : parts) {
        out.width = std::max(out.width, b.width);
        out.height += b.height + gap;
    }
    // The loop adds a gap after each part, so the last one is taken off: heights 10 and 20 with a
    // gap of 4 give 14 + 24 - 4 = 34. The clamp covers an empty list.
    out.height = std::max(0, out.height - gap);
    out.alpha.assign(static_cast<size_t>(out.width) * out.height, 0);
    int top = 0;
    for (const Bitmap& b : parts) {
        for (int y = 0; y < b.height; ++y)
            std::copy(b.alpha.begin() + static_cast<ptrdiff_t>(y) * b.width,
                      b.alpha.begin() + static_cast<ptrdiff_t>(y + 1) * b.width,
                      out.alpha.begin() + static_cast<ptrdiff_t>(top + y) * out.width);
        top += b.height + gap;
    }
    return out;
}

std::string FirstPageName(const std::string& fntPath) {
    // Without a slash find_last_of gives npos, and adding 1 wraps to 0, which keeps the whole
    // name. "fonts/eu.fnt" becomes "eu_0.png".
    std::string name = fntPath.substr(fntPath.find_last_of('/') + 1);
    size_t dot = name.rfind(".fnt");
    if (dot != std::string::npos) name.erase(dot);
    return name + "_0.png";
}

bool WriteFont(const Font& font, const std::string& fntPath, std::string& error) {
    std::vector<uint8_t> png;
    // Encoding comes before any folder or file is touched, so a page that cannot be encoded leaves
    // the disk as it was.
    if (!EncodePng(font.page, png)) {
        error = "cannot encode the page of " + fntPath;
        return false;
    }
    size_t slash = fntPath.find_last_of('/');
    if (slash != std::string::npos) {
        std::error_code ec;
        // The error code is not examined: if the folder could not be made, opening the file below
        // fails and reports the path.
        std::filesystem::create_directories(fntPath.substr(0, slash), ec);
    }
    // The page goes beside the description, which names it without a folder.
    std::string pagePath = (slash == std::string::npos ? std::string() : fntPath.substr(0, slash + 1)) + font.pageFile;
    std::string text = FntText(font);
    auto write = [&](const std::string& path, const void* data, size_t size) {
        FILE* f = std::fopen(path.c_str(), "wb");
        bool ok = f && std::fwrite(data, 1, size, f) == size;
        // Buffered data may only reach the disk on closing, so a failed fclose counts as a failed
        // write.
        if (f && std::fclose(f) != 0) ok = false;
        if (!ok) error = "cannot write " + path;
        return ok;
    };
    // The page is written first; if that fails, the description is not written.
    return write(pagePath, png.data(), png.size()) && write(fntPath, text.data(), text.size());
}

// Appends the decoded code points to `out` without clearing it. Invalid input does not stop
// decoding: the result is false and the valid remainder is still added.
bool DecodeUtf8(const std::string& text, std::vector<uint32_t>& out) {
    bool valid = true;
    size_t i = 0, n = text.size();
    while (i < n) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        // The leading bits give the number of continuation bytes; -1 marks a byte that cannot
        // start a character.
        int extra = c < 0x80 ? 0 : (c >> 5) == 0x6 ? 1 : (c >> 4) == 0xE ? 2 : (c >> 3) == 0x1E ? 3 : -1;
        if (extra < 0 || i + static_cast<size_t>(extra) >= n) {
            valid = false;
            // Skipping a single byte finds the next valid character as early as possible; leftover
            // continuation bytes are rejected one by one in the same way.
            ++i;
            continue;
        }
        // The mask keeps the payload of the lead byte. For C3 A9 it leaves 3, and (3 << 6) | 0x29
        // gives 0xE9.
        uint32_t cp = extra == 0 ? c : c & (0x3F >> extra);
        bool ok = true;
        for (int k = 1; k <= extra; ++k) {
            unsigned char cc = static_cast<unsigned char>(text[i + k]);
            if ((cc & 0xC0) != 0x80) {
                ok = false;
                break;
            }
            cp = (cp << 6) | (cc & 0x3F);
        }
        // The smallest value each length may encode. This refuses overlong forms: C0 80 decodes to
        // 0, below 0x80.
        static const uint32_t minimum[] = {0, 0x80, 0x800, 0x10000};
        if (!ok || cp < minimum[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            valid = false;
            ++i;
            continue;
        }
        out.push_back(cp);
        i += static_cast<size_t>(extra) + 1;
    }
    return valid;
}

std::set<uint32_t> BaseTextCharacters() {
    std::set<uint32_t> set;
    // Stops before 0x7F, and the next range starts at 0xA0, so no control characters enter the
    // set.
    for (uint32_t c = 0x20; c < 0x7F; ++c) set.insert(c);
    for (uint32_t c = 0xA0; c <= 0xFF; ++c) set.insert(c);
    for (uint32_t c : {0x0152u, 0x0153u, 0x0178u,                                  // Œ œ Ÿ
                       0x2009u, 0x202Fu,                                           // thin, narrow no-break space
                       0x2013u, 0x2014u,                                           // dashes
                       0x2018u, 0x2019u, 0x201Au, 0x201Cu, 0x201Du, 0x201Eu,       // quotes
                       0x2039u, 0x203Au, 0x2022u, 0x2026u, 0x20ACu, 0x2122u})       // ‹ › • … € ™
        set.insert(c);
    return set;
}

std::set<uint32_t> NumberCharacters() {
    std::set<uint32_t> set = {' ', '+', '-', '?', '/', ':', '.', ',', '%', 'x', 0x00D7};
    for (uint32_t c = '0'; c <= '9'; ++c) set.insert(c);
    return set;
}

const std::set<std::string>& EuropeanLanguageCodes() {
    static const std::set<std::string> codes = {"en", "fr", "it", "de", "es", "nl", "pt"};
    return codes;
}

std::set<uint32_t> TableCharacters(const std::string& csvText, const std::set<std::string>& codes,
                                   std::vector<std::string>& warnings) {
    std::set<uint32_t> out;
    TableReader reader(codes, out, warnings);
    reader.Parse(csvText);
    return out;
}

// The code becomes the file name in AllFonts, and the columns say which languages feed the font.
// The list is built once, so the returned reference stays valid.
const std::vector<TextFont>& TextFonts() {
    // Han characters take the shapes each language's readers expect: one face per language.
    static const std::vector<TextFont> fonts = {
        {"eu", EuropeanLanguageCodes(), false, ""},
        {"nd", {"no", "da", "pl"}, false, ""},
        {"tr", {"tr"}, false, ""},
        {"ru", {"ru"}, false, ""},
        {"ja", {"ja"}, true, "Noto Sans CJK JP"},
        {"zh", {"zh"}, true, "Noto Sans CJK SC"},
        {"ko", {"ko"}, true, "Noto Sans CJK KR"},
    };
    return fonts;
}

// Only describes the fonts; nothing is rendered here. The table is read again for every text font,
// and `warnings` collects the messages of all these passes.
std::vector<FontJob> AllFonts(const FontSources& sources, const std::string& table, std::vector<std::string>& warnings) {
    const std::string& ttfDir = sources.dejavuDir;
    // Adds a slash only where one is needed; an empty folder stays empty, leaving the bare file
    // name.
    std::string dir = ttfDir.empty() || ttfDir.back() == '/' ? ttfDir : ttfDir + "/";
    std::vector<FontJob> jobs;
    for (const TextFont& textFont : TextFonts()) {
        FontJob text;
        text.fntPath = "fonts/" + textFont.code + ".fnt";
        text.recipe.ttf = textFont.cjk ? sources.cjkFile : dir + "DejaVuSans.ttf";
        text.recipe.family = textFont.family;
        text.recipe.pixels = 48;
        // CJK fonts get printable ASCII plus what the table uses, which keeps the page small; the
        // others also get the full set of accented letters and punctuation.
        if (textFont.cjk) {
            for (uint32_t c = 0x20; c < 0x7F; ++c) text.recipe.characters.insert(c);
        } else {
            text.recipe.characters = BaseTextCharacters();
        }
        for (uint32_t cp : TableCharacters(table, textFont.columns, warnings))
            if (!IsIcon(cp)) text.recipe.characters.insert(cp);
        text.recipe.icons = AllIcons();
        text.recipe.pageWidth = 1024;
        text.recipe.pageFile = FirstPageName(text.fntPath);
        jobs.push_back(std::move(text));
    }

    // The game names this font "numbers.fnt" as it stands, so it sits at the top of the resources.
    FontJob numbers;
    numbers.fntPath = "numbers.fnt";
    numbers.recipe.ttf = dir + "DejaVuSans-Bold.ttf";
    numbers.recipe.pixels = 96;
    numbers.recipe.bold = true;
    numbers.recipe.characters = NumberCharacters();
    numbers.recipe.icons = {ICON_REFERENCE};
    numbers.recipe.pageWidth = 512;
    numbers.recipe.pageFile = FirstPageName(numbers.fntPath);

    jobs.push_back(std::move(numbers));

    FontJob showcase;
    showcase.fntPath = "showcase/font.fnt";
    showcase.recipe.ttf = dir + "DejaVuSans.ttf";
    showcase.recipe.pixels = 28;
    for (uint32_t c = 0x20; c < 0x7F; ++c) showcase.recipe.characters.insert(c);
    showcase.recipe.pageWidth = 256;
    // Set directly, because FirstPageName would give "font_0.png".
    showcase.recipe.pageFile = "font.png";
    jobs.push_back(std::move(showcase));
    return jobs;
}

}  // namespace fontbuilder
