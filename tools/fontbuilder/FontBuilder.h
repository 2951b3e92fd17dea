#pragma once
// Builds the game's bitmap fonts: glyphs rendered from a TrueType file with FreeType plus the icon
// glyphs drawn here, packed into one page, written as an AngelCode BMFont text file and a
// white-on-transparent PNG page. The output depends only on its inputs.
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "tools/fontbuilder/Raster.h"

namespace fontbuilder {

struct Glyph {
    uint32_t id = 0;
    Bitmap bitmap;  // with a transparent pixel border, so filtering never picks up a neighbour
    int xOffset = 0;
    int yOffset = 0;  // from the line top, y down
    int xAdvance = 0;
    int x = 0;  // place in the page
    int y = 0;
};

struct Kerning {
    uint32_t first;
    uint32_t second;
    int amount;
};

struct Font {
    std::string face;
    int size = 0;
    bool bold = false;
    int lineHeight = 0;
    int base = 0;
    std::string pageFile;
    std::vector<Glyph> glyphs;      // ascending id
    std::vector<Kerning> kernings;  // ascending (first, second)
    Bitmap page;                    // coverage; written white with this alpha
};

struct Recipe {
    std::string ttf;
    std::string family;  // the face of a font collection to use (its family name); empty: the first
    int pixels = 0;
    bool bold = false;
    std::set<uint32_t> characters;  // rendered from the TrueType file
    std::vector<uint32_t> icons;    // drawn by the builder, replacing any glyph the file has there
    int pageWidth = 512;
    std::string pageFile;
};

// The icon square's side for a font whose capital letters are capHeight pixels tall.
int IconSize(int capHeight);

// False with a reason when the TrueType file cannot be read, a character has no glyph in it, or
// the glyphs do not fit one page.
bool Build(const Recipe& recipe, Font& out, std::string& error);

std::string FntText(const Font& font);
// White with the coverage as alpha; `onDark` writes opaque light-on-dark pixels instead (previews).
bool EncodePng(const Bitmap& coverage, std::vector<uint8_t>& out, bool onDark = false);
// One line of text set with the font's advances, offsets and kerning, `lineHeight` tall; a
// character the font lacks takes no room.
Bitmap RenderLine(const Font& font, const std::vector<uint32_t>& text);
// Bitmaps one under another, left-aligned, `gap` pixels apart.
Bitmap Stack(const std::vector<Bitmap>& parts, int gap);
// Writes the .fnt file and its page beside it, creating the folder.
bool WriteFont(const Font& font, const std::string& fntPath, std::string& error);
// "fonts/eu.fnt" → "eu_0.png": the first page of a font is named after the font file.
std::string FirstPageName(const std::string& fntPath);

// Code points of UTF-8 text; false when some bytes were not UTF-8 (they are skipped).
bool DecodeUtf8(const std::string& text, std::vector<uint32_t>& out);

// The letters every European text font carries whatever the table holds: printable ASCII, the
// Latin-1 Supplement, the French ligatures, typographic quotes and dashes, ellipsis, narrow and
// non-breaking spaces, euro.
std::set<uint32_t> BaseTextCharacters();
// Island numbers: digits and a few signs.
std::set<uint32_t> NumberCharacters();
// Language codes of the text columns the European font draws.
const std::set<std::string>& EuropeanLanguageCodes();

// A text font of one script: the table columns it draws and where its glyphs come from.
struct TextFont {
    std::string code;              // "eu" gives fonts/eu.fnt
    std::set<std::string> columns;  // language codes of the text table
    bool cjk = false;              // from Noto CJK (face `family`), else DejaVu Sans
    std::string family;
};
// Every text font the languages use, "eu" first.
const std::vector<TextFont>& TextFonts();

// Printable characters of the text table's columns whose header holds one of `codes` (control
// characters such as line breaks are not glyphs). `warnings` receives a line per undecodable text.
std::set<uint32_t> TableCharacters(const std::string& csvText, const std::set<std::string>& codes,
                                   std::vector<std::string>& warnings);

struct FontJob {
    std::string fntPath;  // relative to the resource folder
    Recipe recipe;
};
struct FontSources {
    std::string dejavuDir = "/usr/share/fonts/truetype/dejavu";  // Debian's fonts-dejavu-core
    std::string cjkFile = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc";  // fonts-noto-cjk
};
// Every generated font: the text fonts "fonts/<code>.fnt" of TextFonts() (each with every icon and
// the characters its columns of `table` use: the European ones on top of BaseTextCharacters, the
// CJK ones on top of printable ASCII only, so their pages hold just what is shown), "numbers.fnt"
// (island numbers, with the reference icon) and "showcase/font.fnt" (printable ASCII for the engine
// showcase). `warnings` receives a line per undecodable text.
std::vector<FontJob> AllFonts(const FontSources& sources, const std::string& table, std::vector<std::string>& warnings);

}  // namespace fontbuilder
