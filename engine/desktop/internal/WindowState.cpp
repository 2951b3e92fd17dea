/*
 * Saves and reloads the window's place as whitespace-separated key and integer pairs. The reader
 * gathers values in a local copy and hands them over only once the whole file has passed; the
 * writer fills a temporary file and renames it over the real one.
 */
#include "engine/desktop/internal/WindowState.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/base/Log.h"

namespace engine {
namespace {

const char* const kTag = "desktop";
// Larger than any display and still far from overflowing the sums SDL does with them.
constexpr int MAX_COORDINATE = 1 << 16;

}  // namespace

bool ReadWindowState(const std::string& path, WindowState& state) {
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) return false;
    std::ifstream in(path);
    std::string key;
    long long value = 0;
    WindowState read;
    int seen = 0;
    bool ok = in.good();
    while (ok && in >> key) {
        // Applies to unknown keys too: each needs an integer strictly between -65536 and 65536, or
        // the file is refused.
        ok = bool(in >> value) && value > -MAX_COORDINATE && value < MAX_COORDINATE;
        if (!ok) break;
        if (key == "x") read.x = int(value);
        else if (key == "y") read.y = int(value);
        else if (key == "width") read.width = int(value);
        else if (key == "height") read.height = int(value);
        else if (key == "fullscreen") read.fullscreen = value != 0;
        else continue;  // a key a later version writes
        // Each required key sets its own bit, so all four give 1 + 2 + 4 + 8 = 15. A repeated key
        // sets the same bit and its last value wins; fullscreen adds none and may be absent.
        seen |= key == "x" ? 1 : key == "y" ? 2 : key == "width" ? 4 : key == "height" ? 8 : 0;
    }
    if (!ok || seen != 15 || read.width <= 0 || read.height <= 0) {
        LogWarning(kTag, "ignoring the damaged window state %s", path.c_str());
        return false;
    }
    state = read;
    return true;
}

bool WriteWindowState(const std::string& path, const WindowState& state) {
    std::error_code ec;
    std::filesystem::path file(path);
    // The error isn't checked here: a folder that could not be made shows up as a failed stream
    // below.
    std::filesystem::create_directories(file.parent_path(), ec);
    const std::string temp = path + ".new";
    {
        std::ofstream out(temp, std::ios::trunc);
        out << "x " << state.x << "\ny " << state.y << "\nwidth " << state.width << "\nheight " << state.height
            << "\nfullscreen " << (state.fullscreen ? 1 : 0) << "\n";
        // Flushing brings out buffered write errors before the check, and the scope closes the
        // file before the rename.
        out.flush();
        if (!out) {
            LogWarning(kTag, "could not write the window state %s", path.c_str());
            std::filesystem::remove(temp, ec);
            return false;
        }
    }
    std::filesystem::rename(temp, file, ec);
    if (ec) {
        LogWarning(kTag, "could not write the window state %s: %s", path.c_str(), ec.message().c_str());
        std::filesystem::remove(temp, ec);
        return false;
    }
    return true;
}

}  // namespace engine
