#include "engine/platform/FileUtils.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/base/Log.h"

namespace engine {
namespace {

std::string WithSlash(std::string p) {
    if (!p.empty() && p.back() != '/') p += '/';
    return p;
}

// A relative writable folder is taken against the current folder once: every later path built
// from it is then absolute and never gets the folder's prefix a second time.
std::string Absolute(const std::string& folder) {
    if (folder.empty() || folder[0] == '/') return folder;
    std::vector<char> cwd(4096);
    if (::getcwd(cwd.data(), cwd.size()) == nullptr) return folder;
    std::string base = WithSlash(cwd.data());
    std::string rest = folder;
    while (rest.compare(0, 2, "./") == 0) rest.erase(0, 2);
    return base + rest;
}

bool IsRegularFile(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Regular files only, opened without blocking: a FIFO or a device put where a file was expected
// must not hang the caller.
bool ReadWhole(const std::string& path, std::vector<uint8_t>& out) {
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return false;
    }
    std::vector<uint8_t> data;
    data.reserve(static_cast<size_t>(st.st_size));
    uint8_t buffer[65536];
    bool ok = true;
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) ok = false;
        if (n <= 0) break;
        data.insert(data.end(), buffer, buffer + n);
    }
    ::close(fd);
    if (ok) out.swap(data);
    return ok;
}

bool WriteAll(int fd, const uint8_t* data, size_t size) {
    while (size > 0) {
        ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// A rename reaches the disk only with its folder: without this a power loss can bring the old
// name back. False (errno set) when the folder could not be flushed.
bool SyncFolderOf(const std::string& path) {
    std::string dir = path.substr(0, path.find_last_of('/') + 1);
    int dfd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd < 0) return false;
    bool ok = ::fsync(dfd) == 0;
    int error = errno;
    ::close(dfd);
    errno = error;
    return ok;
}

// Where a write to `path` lands: the file a symbolic link names (followed to its end, and
// relative to the link's folder), so replacing the file keeps the link and writes through it.
std::string WriteTarget(const std::string& path) {
    std::string target = path;
    for (int hops = 0; hops < 16; ++hops) {
        struct stat st;
        if (::lstat(target.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return target;
        std::vector<char> link(4096);
        ssize_t n = ::readlink(target.c_str(), link.data(), link.size() - 1);
        if (n <= 0) return target;
        std::string next(link.data(), size_t(n));
        if (next[0] != '/') next = target.substr(0, target.find_last_of('/') + 1) + next;
        target = next;
    }
    return target;
}

}  // namespace

FileUtils& FileUtils::Get() {
    static FileUtils instance;
    return instance;
}

FileUtils::FileUtils() { Reset(); }

void FileUtils::Reset() {
    const char* root = std::getenv("SPANWISE_RESOURCES");
    _resourceRoot = root ? WithSlash(root) : std::string();
    _searchPaths.clear();
    _writablePath.clear();
    _durableWriteListener = nullptr;
}

void FileUtils::SetResourceRoot(const std::string& root) { _resourceRoot = WithSlash(root); }

void FileUtils::SetSearchPaths(const std::vector<std::string>& paths) {
    _searchPaths.clear();
    for (const auto& p : paths) _searchPaths.push_back(WithSlash(p));
}

void FileUtils::AddSearchPath(const std::string& path, bool front) {
    std::string p = WithSlash(path);
    if (front)
        _searchPaths.insert(_searchPaths.begin(), p);
    else
        _searchPaths.push_back(p);
}

std::string FileUtils::FullPathForFilename(const std::string& filename) const {
    if (filename.empty()) return "";
    if (IsAbsolutePath(filename)) return IsRegularFile(filename) ? filename : "";
    for (const auto& sp : _searchPaths) {
        std::string candidate = IsAbsolutePath(sp) ? sp + filename : _resourceRoot + sp + filename;
        if (IsRegularFile(candidate)) return candidate;
    }
    std::string candidate = _resourceRoot + filename;
    if (IsRegularFile(candidate)) return candidate;
    return "";
}

bool FileUtils::IsFileExist(const std::string& filename) const { return !FullPathForFilename(filename).empty(); }

bool FileUtils::IsDirectoryExist(const std::string& path) const {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool FileUtils::CreateDirectories(const std::string& path) const {
    if (path.empty()) return false;
    std::string partial;
    size_t pos = 0;
    while (pos != std::string::npos) {
        pos = path.find('/', pos + 1);
        partial = path.substr(0, pos);
        if (partial.empty()) continue;
        if (::mkdir(partial.c_str(), 0755) != 0 && errno != EEXIST) return false;
    }
    return IsDirectoryExist(path);
}

bool FileUtils::GetDataFromFile(const std::string& filename, std::vector<uint8_t>& out) const {
    std::string full = FullPathForFilename(filename);
    if (full.empty()) return false;
    return ReadWhole(full, out);
}

bool FileUtils::GetStringFromFile(const std::string& filename, std::string& out) const {
    std::vector<uint8_t> data;
    if (!GetDataFromFile(filename, data)) return false;
    out.assign(data.begin(), data.end());
    return true;
}

std::string FileUtils::_ResolveWritable(const std::string& path) const {
    std::string full = IsAbsolutePath(path) ? path : GetWritablePath() + path;
    // The writable folder is made when something is first written into it, not when asked for.
    std::string folder = full.substr(0, full.find_last_of('/') + 1);
    if (folder == GetWritablePath() && !IsDirectoryExist(folder)) CreateDirectories(folder.substr(0, folder.size() - 1));
    return full;
}

bool FileUtils::WriteDataToFile(const std::vector<uint8_t>& data, const std::string& path) const {
    std::string full = _ResolveWritable(path);
    FILE* f = std::fopen(full.c_str(), "wb");
    if (!f) {
        LogWarning("engine", "could not create %s: %s", full.c_str(), std::strerror(errno));
        return false;
    }
    bool ok = data.empty() || std::fwrite(data.data(), 1, data.size(), f) == data.size();
    ok = (std::fclose(f) == 0) && ok;
    if (!ok) LogWarning("engine", "could not write %s: %s", full.c_str(), std::strerror(errno));
    return ok;
}

bool FileUtils::WriteStringToFile(const std::string& text, const std::string& path) const {
    return WriteDataToFile(std::vector<uint8_t>(text.begin(), text.end()), path);
}

bool FileUtils::WriteDataToFileAtomic(const std::vector<uint8_t>& data, const std::string& path,
                                      std::string* error) const {
    // Reported once, by the caller when it asks for the reason, else here as a warning.
    auto fail = [&](const char* what, const std::string& file) {
        std::string why = std::string(what) + " " + file + ": " + std::strerror(errno);
        if (error)
            *error = why;
        else
            LogWarning("engine", "%s", why.c_str());
        return false;
    };
    std::string full = WriteTarget(_ResolveWritable(path));
    // A temporary file of this write's own, created exclusively: two writers of the same file
    // (two instances of the game, say) never rename each other's half-written bytes into place.
    std::string temp = full + TEMP_SUFFIX + "XXXXXX";
    int fd = ::mkostemp(&temp[0], O_CLOEXEC);
    if (fd < 0) return fail("could not create", temp);
    bool ok = ::fchmod(fd, 0644) == 0 && WriteAll(fd, data.data(), data.size()) && ::fsync(fd) == 0;
    int writeError = errno;
    ok = (::close(fd) == 0) && ok;
    if (!ok) {
        if (writeError != 0) errno = writeError;
        fail("could not write", temp);
        ::unlink(temp.c_str());
        return false;
    }
    if (::rename(temp.c_str(), full.c_str()) != 0) {
        fail("could not rename", temp + " to " + full);
        ::unlink(temp.c_str());
        return false;
    }
    // The new bytes are in place but may not survive a power loss: the caller tries again.
    if (!SyncFolderOf(full)) return fail("could not sync the folder of", full);
    if (_durableWriteListener) _durableWriteListener(full);
    return true;
}

bool FileUtils::RenameFile(const std::string& oldPath, const std::string& newPath) const {
    std::string from = _ResolveWritable(oldPath), to = _ResolveWritable(newPath);
    if (::rename(from.c_str(), to.c_str()) != 0) {
        LogWarning("engine", "could not rename %s to %s: %s", from.c_str(), to.c_str(),
                    std::strerror(errno));
        return false;
    }
    if (!SyncFolderOf(to)) LogWarning("engine", "could not sync the folder of %s: %s", to.c_str(), std::strerror(errno));
    if (_durableWriteListener) _durableWriteListener(to);
    return true;
}

bool FileUtils::RemoveFile(const std::string& path) const {
    std::string full = _ResolveWritable(path);
    if (::unlink(full.c_str()) != 0) {
        LogWarning("engine", "could not remove %s: %s", full.c_str(), std::strerror(errno));
        return false;
    }
    return true;
}

void FileUtils::SetWritablePath(const std::string& path) { _writablePath = WithSlash(Absolute(path)); }

std::string FileUtils::GetWritablePath() const {
    std::string path = _writablePath;
    if (path.empty()) {
        const char* env = std::getenv("SPANWISE_DATA_DIR");
        if (env && *env) {
            path = WithSlash(env);
        } else {
            const char* xdg = std::getenv("XDG_DATA_HOME");
            const char* home = std::getenv("HOME");
            if (xdg && *xdg)
                path = WithSlash(xdg) + "spanwise/";
            else if (home && *home)
                path = WithSlash(home) + ".local/share/spanwise/";
            else
                path = "/tmp/spanwise/";
        }
    }
    return WithSlash(Absolute(path));
}

}  // namespace engine
