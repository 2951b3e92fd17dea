// spanwise-art: draws every image of the game and writes them under the resource folder.
#include <cstdio>
#include <string>

#include "tools/artbuilder/ArtBuilder.h"

namespace {

// The text holds %d and %s as plain characters, so it may only be passed as an argument or to
// fputs, never as a format string.
const char* USAGE =
    "usage: spanwise-art [--resources DIR] [--ttf FILE] [--contact-sheet FILE]\n"
    "\n"
    "Writes, under DIR (default: resources):\n"
    "  1_%d.plist, 1_%d.png          the sprite sheets of every UI image (\"img/...\" frames, popups)\n"
    "  instant_%d.plist, instant_%d.png\n"
    "                                the same sheets for the instant application (also in hd/)\n"
    "  hd/1_%d.plist, hd/1_%d.png    the same sheets with the logo drawn twice as large\n"
    "  bridge.png, dialog_bg.png, bg_pattern.png, grid_pattern.png, vertical_pattern.png\n"
    "                                the tiling textures\n"
    "  kelvara.png, title_%s.png and text_%s.png for every language code (en, fr, de, es, it, pt, nl,\n"
    "  pl, ru, tr, ja, zh, ko) (and in hd/ twice as large)\n"
    "\n"
    "  --ttf FILE            typeface of the titles (default: Debian's fonts-dejavu-core\n"
    "                        /usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf)\n"
    "  --contact-sheet FILE  also writes a PNG showing every image\n"
    "\n"
    "The output depends only on the drawings and the typeface. From the repository root:\n"
    "  bash tools/artbuilder/build-art.sh     (art and sounds; or: cmake --build BUILD --target art)\n";

}  // namespace

// Exit status is 0 on success or after the help text, 1 when building or writing fails, and 2 for
// a bad command line.
int main(int argc, char** argv) {
    std::string resources = "resources", ttf = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf", contact;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            std::fputs(USAGE, stdout);
            return 0;
        }
        // An option given last without its value fails the i + 1 test and is reported below as
        // unknown: "spanwise-art --ttf" ends with status 2.
        if ((arg == "--resources" || arg == "--ttf" || arg == "--contact-sheet") && i + 1 < argc) {
            (arg == "--resources" ? resources : arg == "--ttf" ? ttf : contact) = argv[++i];
            continue;
        }
        std::fprintf(stderr, "unknown argument %s\n%s", arg.c_str(), USAGE);
        return 2;
    }
    std::string error;
    artbuilder::FileSet files;
    // The order matters: the typeface must be set before anything is drawn, and WriteFiles runs
    // only once BuildArt has filled the whole set in memory, so a failed drawing leaves the
    // resource folder untouched.
    if (!artbuilder::SetTypeface(ttf, error) || !artbuilder::BuildArt(files, error) ||
        !artbuilder::WriteFiles(files, resources, error)) {
        std::fprintf(stderr, "spanwise-art: %s\n", error.c_str());
        return 1;
    }
    for (const auto& f : files) std::printf("%s/%s: %zu bytes\n", resources.c_str(), f.first.c_str(), f.second.size());
    // The contact sheet comes last and is given relative to the working directory, not to the
    // resource folder. If it fails, the status is 1 although the art itself has already been
    // written.
    if (!contact.empty()) {
        std::vector<uint8_t> png;
        if (!artbuilder::ContactSheet(png, error) || !artbuilder::WriteFiles({{contact, png}}, ".", error)) {
            std::fprintf(stderr, "spanwise-art: %s\n", error.c_str());
            return 1;
        }
        std::printf("contact sheet %s\n", contact.c_str());
    }
    return 0;
}
