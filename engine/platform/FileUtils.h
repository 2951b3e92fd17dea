#pragma once
// File access for the engine and everything above it: search paths under a resource root,
// full-path resolution, whole-file read and write, rename, and the writable folder.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace engine {

class FileUtils {
public:
    static FileUtils& Get();

    // Folder that relative search paths and file names are resolved against.
    void SetResourceRoot(const std::string& root);
    const std::string& GetResourceRoot() const { return _resourceRoot; }

    // Search paths are relative to the resource root (or absolute) and end with "/".
    // The root itself ("") is always searched last.
    void SetSearchPaths(const std::vector<std::string>& paths);
    const std::vector<std::string>& GetSearchPaths() const { return _searchPaths; }
    void AddSearchPath(const std::string& path, bool front = false);

    // An absolute path is returned unchanged; a relative one is looked up in each search path in
    // order and the first existing file wins. Returns "" when nothing is found.
    std::string FullPathForFilename(const std::string& filename) const;
    bool IsAbsolutePath(const std::string& path) const { return !path.empty() && path[0] == '/'; }

    bool IsFileExist(const std::string& filename) const;
    bool IsDirectoryExist(const std::string& path) const;
    bool CreateDirectories(const std::string& path) const;

    // Whole-file reads through the search paths. False when missing or unreadable; `out` untouched.
    bool GetDataFromFile(const std::string& filename, std::vector<uint8_t>& out) const;
    bool GetStringFromFile(const std::string& filename, std::string& out) const;

    // Whole-file writes to a path (relative paths go to the writable folder).
    bool WriteDataToFile(const std::vector<uint8_t>& data, const std::string& path) const;
    bool WriteStringToFile(const std::string& text, const std::string& path) const;
    // Writes to a temporary file of its own beside `path` (created exclusively, named `path` +
    // TEMP_SUFFIX + six characters), flushes it to disk, then renames it over `path`, so a crash
    // mid-write or a second writer leaves the old file whole. A `path` that is a symbolic link is
    // written through: the file it names is replaced and the link stays. A failure is logged as a
    // warning, or, when `error` is given, described there ("could not write <file>: <reason>")
    // for the caller to report.
    static constexpr const char* TEMP_SUFFIX = ".tmp.";
    bool WriteDataToFileAtomic(const std::vector<uint8_t>& data, const std::string& path,
                               std::string* error = nullptr) const;

    // Both log a warning on failure. A rename is flushed to disk with its folder.
    bool RenameFile(const std::string& oldPath, const std::string& newPath) const;
    bool RemoveFile(const std::string& path) const;

    // Called with the full path after each atomic write or rename has reached the disk, for a
    // platform whose storage needs a flush of its own (the browser's IndexedDB). Main thread.
    void SetDurableWriteListener(std::function<void(const std::string& path)> listener) {
        _durableWriteListener = std::move(listener);
    }

    // Folder the game may write to; always absolute (a relative one, given here or by
    // SPANWISE_DATA_DIR or XDG_DATA_HOME, is taken against the current folder) and ends with "/".
    // Asking does not create it: the writes above
    // create it when they write into it, and the backend's start makes it for code that opens
    // its files itself.
    void SetWritablePath(const std::string& path);
    std::string GetWritablePath() const;

    // Back to how the process started: the root from SPANWISE_RESOURCES, no search paths, the
    // writable folder from the environment, no durable-write listener.
    void Reset();

private:
    FileUtils();
    std::string _ResolveWritable(const std::string& path) const;

    std::string _resourceRoot;
    std::vector<std::string> _searchPaths;
    std::string _writablePath;
    std::function<void(const std::string&)> _durableWriteListener;
};

}  // namespace engine
