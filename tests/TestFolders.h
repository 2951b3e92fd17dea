#pragma once
// A fresh folder per test, and the file paths put back afterwards, so tests never share files
// or leak their paths into the next test.
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/platform/FileUtils.h"

class ScopedTempFolder {
public:
    explicit ScopedTempFolder(const char* prefix = "spanwise") {
        std::string pattern = (std::filesystem::temp_directory_path() / (std::string(prefix) + "-XXXXXX")).string();
        if (mkdtemp(pattern.data())) _path = pattern + "/";
    }
    ~ScopedTempFolder() {
        std::error_code ignored;
        if (!_path.empty()) std::filesystem::remove_all(_path, ignored);
    }
    ScopedTempFolder(const ScopedTempFolder&) = delete;
    ScopedTempFolder& operator=(const ScopedTempFolder&) = delete;

    bool Made() const { return !_path.empty(); }
    // Ends with a slash.
    const std::string& Path() const { return _path; }

private:
    std::string _path;
};

// For helpers that hand out plain paths: the folder lives until the test process ends.
inline std::string MakeTempFolderUntilExit(const char* prefix) {
    struct Folders {
        std::vector<ScopedTempFolder*> made;
        ~Folders() {
            for (ScopedTempFolder* folder : made) delete folder;
        }
    };
    static Folders folders;
    auto* folder = new ScopedTempFolder(prefix);
    folders.made.push_back(folder);
    return folder->Path();
}

class ScopedFilePaths {
public:
    ScopedFilePaths()
        : _searchPaths(engine::FileUtils::Get().GetSearchPaths()),
          _writable(engine::FileUtils::Get().GetWritablePath()) {}
    ~ScopedFilePaths() {
        engine::FileUtils::Get().SetSearchPaths(_searchPaths);
        engine::FileUtils::Get().SetWritablePath(_writable);
    }
    ScopedFilePaths(const ScopedFilePaths&) = delete;
    ScopedFilePaths& operator=(const ScopedFilePaths&) = delete;

private:
    std::vector<std::string> _searchPaths;
    std::string _writable;
};
