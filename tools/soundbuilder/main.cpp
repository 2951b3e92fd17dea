// spanwise-sounds: synthesises the game's sound effects and writes them under the resource folder.
#include <cstdio>
#include <filesystem>
#include <string>

#include "tools/soundbuilder/SoundBuilder.h"

int main(int argc, char** argv) {
    std::string resources = "resources";
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--resources" && i + 1 < argc) {
            resources = argv[++i];
            continue;
        }
        // Asking for help prints to stdout and exits with 0. Anything else unknown, including
        // --resources without a folder, prints the same text to stderr and exits with 2.
        std::fprintf(arg == "--help" || arg == "-h" ? stdout : stderr,
                     "usage: spanwise-sounds [--resources DIR]\n\n"
                     "Writes DIR/sounds/btn_advance.ogg, btn_back.ogg, bridge.ogg, eol.ogg, open_popup.ogg\n"
                     "(default DIR: resources), the same bytes on every run. From the repository root:\n"
                     "  bash tools/artbuilder/build-art.sh     (art and sounds; or: cmake --build BUILD --target sounds)\n");
        return arg == "--help" || arg == "-h" ? 0 : 2;
    }
    // All sounds are encoded before the first file is opened, so an encoder failure leaves the
    // folder untouched.
    std::map<std::string, std::vector<uint8_t>> files;
    std::string error;
    if (!soundbuilder::BuildSounds(files, error)) {
        std::fprintf(stderr, "spanwise-sounds: %s\n", error.c_str());
        return 1;
    }
    for (const auto& f : files) {
        std::filesystem::path path = std::filesystem::path(resources) / f.first;
        std::error_code ec;
        // With ec the call does not throw; a folder that could not be made shows up as a failed
        // fopen.
        std::filesystem::create_directories(path.parent_path(), ec);
        FILE* out = std::fopen(path.c_str(), "wb");
        bool ok = out && std::fwrite(f.second.data(), 1, f.second.size(), out) == f.second.size();
        // A full disk may show only when the close flushes the buffer. Files written earlier in
        // the loop stay in place after a failure.
        if (out && std::fclose(out) != 0) ok = false;
        if (!ok) {
            std::fprintf(stderr, "spanwise-sounds: cannot write %s\n", path.c_str());
            return 1;
        }
        std::printf("%s: %zu bytes\n", path.c_str(), f.second.size());
    }
    return 0;
}
