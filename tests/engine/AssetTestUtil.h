#pragma once
// Helpers for tests that need image, sheet and font files: a fresh temporary folder that becomes
// the resource root, and small generated files in it.
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/platform/FileUtils.h"
#include "engine/render/Image.h"
#include "../TestFolders.h"

namespace testutil {

inline std::string MakeTempDir(const char* tag) {
    const std::string dir = MakeTempFolderUntilExit((std::string("spanwise-") + tag).c_str());
    return dir.empty() ? std::string("/tmp/") : dir;
}

// Makes `dir` the only place files are looked up in.
inline void UseResourceRoot(const std::string& dir) {
    engine::FileUtils::Get().SetResourceRoot(dir);
    engine::FileUtils::Get().SetSearchPaths({});
}

inline void WriteText(const std::string& path, const std::string& text) {
    engine::FileUtils::Get().CreateDirectories(path.substr(0, path.find_last_of('/')));
    engine::FileUtils::Get().WriteStringToFile(text, path);
}

// A width × height PNG of one straight-alpha colour.
inline void WritePng(const std::string& path, int width, int height, uint8_t r, uint8_t g, uint8_t b,
                     uint8_t a = 255) {
    std::vector<uint8_t> rgba(size_t(width) * height * 4);
    for (size_t i = 0; i < rgba.size(); i += 4) {
        rgba[i] = r;
        rgba[i + 1] = g;
        rgba[i + 2] = b;
        rgba[i + 3] = a;
    }
    engine::Image image;
    image.InitWithRawData(rgba.data(), width, height);
    engine::FileUtils::Get().CreateDirectories(path.substr(0, path.find_last_of('/')));
    image.SaveToFile(path);
}

}  // namespace testutil
