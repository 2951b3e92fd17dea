// spanwise-fonts: regenerates every bitmap font under the resource folder.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "tools/fontbuilder/FontBuilder.h"

namespace {

// Goes to stdout when help is asked for and to stderr after a bad argument. The defaults quoted
// here are plain text, so they must be kept in step with FontSources and main by hand.
const char* USAGE =
    "usage: spanwise-fonts [--resources DIR] [--ttf-dir DIR] [--cjk FILE] [--loc FILE] [--preview FILE]\n"
    "\n"
    "Writes the bitmap fonts (AngelCode BMFont text files with one PNG page each):\n"
    "  DIR/fonts/eu.fnt, DIR/fonts/eu_0.png   texts: printable ASCII, Latin-1, French ligatures,\n"
    "                                         quotes, ellipsis, special spaces, euro, every character\n"
    "                                         of the European columns of the text table, and the icons\n"
    "  DIR/fonts/nd.fnt, tr.fnt, ru.fnt       the same for the Norwegian, Danish and Polish, the\n"
    "                                         Turkish and the Russian columns\n"
    "  DIR/fonts/ja.fnt, zh.fnt, ko.fnt       printable ASCII, the icons and only the characters of\n"
    "                                         the Japanese, Chinese and Korean columns\n"
    "  DIR/numbers.fnt, DIR/numbers_0.png     island numbers, large and bold, and the reference icon\n"
    "  DIR/showcase/font.fnt, font.png        printable ASCII for the engine showcase\n"
    "\n"
    "  --resources DIR  resource folder to write into (default: resources)\n"
    "  --ttf-dir DIR    folder of DejaVuSans.ttf and DejaVuSans-Bold.ttf\n"
    "                   (default: /usr/share/fonts/truetype/dejavu, Debian's fonts-dejavu-core)\n"
    "  --cjk FILE       the Noto Sans CJK collection (default:\n"
    "                   /usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc, Debian's fonts-noto-cjk)\n"
    "  --loc FILE       text table whose characters the text font must draw\n"
    "                   (default: DIR/loc/loc.csv; without it only the fixed set is drawn)\n"
    "  --preview FILE   also writes a PNG of the pages and sample lines, light on dark\n"
    "\n"
    "The output depends only on the inputs. To regenerate everything from the repository root:\n"
    "  bash tools/fontbuilder/build-fonts.sh     (or: cmake --build BUILD --target fonts)\n";

// Sample lines for the preview, icons given by their UTF-8 bytes.
const char* const SAMPLES[] = {
    "Relie les \u00eeles \u00e0 l\u2019aide de ponts\u202f: \u00ab\u00a0\u0152uvre\u00a0\u00bb, 12,50\u202f\u20ac\u2026",
    "AVATAR Tokyo WAVE \u201cQuoted\u201d \u2013 \u00c9t\u00e9 \u00c0 \u00c7a 0123456789",
    "\u0080 \u0089 \u20cb \u20cc \u0082 \u008a \u20d0 \u20d1 \u20d2 \u20d3 \u20d4",
    "Hint \u0089 OK \u20cb No \u20cc Bridges \u20d1\u20d2 Diag \u20d3\u20d4 Xx",
    "1 2 3 4 5 6 7 8 10 12 ?",
};

// Nearest-neighbour enlargement, to judge single pixels in the preview.
fontbuilder::Bitmap Zoom(const fontbuilder::Bitmap& in, int factor) {
    fontbuilder::Bitmap out;
    out.width = in.width * factor;
    out.height = in.height * factor;
    out.alpha.resize(static_cast<size_t>(out.width) * out.height);
    // Integer division maps each block of factor × factor output pixels to one source pixel: with
    // factor 3, columns 0 to 2 read column 0 and columns 3 to 5 read column 1.
    for (int y = 0; y < out.height; ++y)
        for (int x = 0; x < out.width; ++x) out.alpha[static_cast<size_t>(y) * out.width + x] = in.At(x / factor, y / factor);
    return out;
}

// Reads the whole file as raw bytes, with no line-end conversion. Returns false and leaves `out`
// untouched when the file cannot be opened; an empty file gives true and an empty string.
bool ReadFile(const std::string& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream ss;
    ss << in.rdbuf();
    out = ss.str();
    return true;
}

}  // namespace

// Returns 0 on success or after printing help, 1 when a font or the preview cannot be made, and 2
// for a bad command line.
int main(int argc, char** argv) {
    fontbuilder::FontSources sources;
    // An empty `loc` means "use the default", which can only be worked out once the resource
    // folder is known; an empty `preview` means none is written.
    std::string resources = "resources", loc, preview;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            std::fputs(USAGE, stdout);
            return 0;
        }
        // The chain of conditions picks the string to fill, and the next argument is stored in it
        // as it stands, even if it begins with dashes. The bound check keeps argv[++i] on a real
        // argument, so an option name given last, with no value, falls through to the error below.
        if ((arg == "--resources" || arg == "--ttf-dir" || arg == "--cjk" || arg == "--loc" || arg == "--preview") &&
            i + 1 < argc) {
            (arg == "--resources" ? resources
             : arg == "--ttf-dir" ? sources.dejavuDir
             : arg == "--cjk"     ? sources.cjkFile
             : arg == "--loc"     ? loc
                                  : preview) = argv[++i];
            continue;
        }
        std::fprintf(stderr, "unknown argument %s\n%s", arg.c_str(), USAGE);
        return 2;
    }
    // Done after all arguments are read, so the order of --resources and --loc does not matter:
    // "--resources out" alone gives out/loc/loc.csv.
    if (loc.empty()) loc = resources + "/loc/loc.csv";

    std::string table;
    // A table that cannot be opened is no failure: `table` stays empty, the run goes on and the
    // exit code is unaffected.
    if (!ReadFile(loc, table)) {
        std::printf("no text table at %s: the text fonts get the fixed character sets\n", loc.c_str());
    }
    std::vector<std::string> warnings;
    const std::vector<fontbuilder::FontJob> jobs = fontbuilder::AllFonts(sources, table, warnings);
    // Warnings are only printed, under the table's path since they concern its texts; they do not
    // stop the build.
    for (const std::string& w : warnings) std::fprintf(stderr, "%s: %s\n", loc.c_str(), w.c_str());

    std::vector<fontbuilder::Bitmap> previewParts;
    for (const fontbuilder::FontJob& job : jobs) {
        fontbuilder::Font font;
        std::string error;
        std::string path = resources + "/" + job.fntPath;
        // WriteFont runs only once Build has succeeded, and both report through the same `error`.
        // The first failure ends the run, while fonts written by earlier jobs stay on disk.
        if (!fontbuilder::Build(job.recipe, font, error) || !fontbuilder::WriteFont(font, path, error)) {
            std::fprintf(stderr, "%s: %s\n", path.c_str(), error.c_str());
            return 1;
        }
        // Copies the page, because `font` is gone at the end of this pass while the preview is put
        // together after the last job. Each font adds seven parts: its page, five sample lines and
        // one enlarged line.
        previewParts.push_back(font.page);
        // Every font gets the same lines. Characters it lacks take no room, so a font with few
        // characters shows shorter lines rather than failing.
        for (const char* sample : SAMPLES) {
            std::vector<uint32_t> text;
            fontbuilder::DecodeUtf8(sample, text);
            previewParts.push_back(fontbuilder::RenderLine(font, text));
        }
        std::vector<uint32_t> icons;
        // Relies on the icon line being at index 2 of SAMPLES; reordering the samples would
        // enlarge a different line.
        fontbuilder::DecodeUtf8(SAMPLES[2], icons);
        previewParts.push_back(Zoom(fontbuilder::RenderLine(font, icons), 3));
        std::printf("%s: %zu glyphs, %zu kerning pairs, page %dx%d\n", path.c_str(), font.glyphs.size(),
                    font.kernings.size(), font.page.width, font.page.height);
    }
    // Comes last, so a preview that cannot be written gives exit code 1 although all the fonts are
    // already in place.
    if (!preview.empty()) {
        std::vector<uint8_t> png;
        std::ofstream out(preview, std::ios::binary);
        // A file that failed to open is noticed here too, since writing to a failed stream fails.
        // The last argument asks for opaque light-on-dark pixels, and 12 is the gap between parts
        // in pixels.
        if (!fontbuilder::EncodePng(fontbuilder::Stack(previewParts, 12), png, true) ||
            !out.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()))) {
            std::fprintf(stderr, "cannot write %s\n", preview.c_str());
            return 1;
        }
    }
    return 0;
}
