#include "framework/online/kvGPGDesktop.h"

#include <fcntl.h>
#include <json/json.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <sstream>

#include "engine/platform/FileUtils.h"
#include "engine/base/Log.h"
#include "framework/core/kvGenerics.h"

namespace {
const char* const kTag = "kvGPGDesktop";

int64_t NowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

// Snapshot names become file names: anything but letters, digits, '-' and '_' is replaced.
std::string SafeName(const std::string& name) {
    std::string out;
    for (char c : name) {
        bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
        out += keep ? c : '_';
    }
    return out.empty() ? "_" : out;
}
}  // namespace

std::string kvGPGDesktop::SnapshotPath(const std::string& folder, const std::string& name) {
    return folder + SafeName(name) + ".snapshot";
}

kvGPGDesktop::kvGPGDesktop(kvGPGDesktopOptions options)
    : _folder(options.folder),
      _accountFile(options.accountFile),
      _delayMs(options.delayMs),
      _signIn(options.signIn),
      _failReads(options.failReads),
      _failCommits(options.failCommits),
      _failOpens(options.failOpens),
      _emptyFirstSnapshot(options.emptyFirstSnapshot),
      _signInAtStart(options.signInAtStart) {
    // Paths are settled here, on the caller's thread: the worker never asks the file utilities.
    std::string writable = engine::FileUtils::Get().GetWritablePath();
    if (_folder.empty()) _folder = writable + "cloud/";
    if (_folder.back() != '/') _folder += '/';
    if (_accountFile.empty()) _accountFile = writable + "cloud_account";
    std::error_code error;
    std::filesystem::create_directories(_folder, error);
    if (error) KV_LOG(kTag, "could not create the snapshot folder %s", _folder.c_str());
    _worker = std::thread([this]() { _Run(); });
}

kvGPGDesktop::~kvGPGDesktop() {
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _stop = true;
    }
    _wake.notify_all();
    _worker.join();
}

void kvGPGDesktop::_Post(std::function<void()> job) {
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _jobs.push_back(std::move(job));
    }
    _wake.notify_all();
}

void kvGPGDesktop::_Run() {
    std::unique_lock<std::mutex> lock(_mutex);
    for (;;) {
        _wake.wait(lock, [this]() { return _stop || (!_held && !_jobs.empty()); });
        if (_stop) break;
        std::function<void()> job = std::move(_jobs.front());
        _jobs.pop_front();
        _busy = true;
        // The delay is a wait that a shutdown cuts short, so closing never hangs on it.
        if (_delayMs > 0 && _wake.wait_for(lock, std::chrono::milliseconds(_delayMs), [this]() { return _stop; })) {
            break;
        }
        lock.unlock();
        job();
        lock.lock();
        _busy = false;
        if (_jobs.empty()) _idle.notify_all();
    }
    _busy = false;
    _jobs.clear();
    _idle.notify_all();
}

void kvGPGDesktop::Hold() {
    std::lock_guard<std::mutex> lock(_mutex);
    _held = true;
}

void kvGPGDesktop::Release() {
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _held = false;
    }
    _wake.notify_all();
}

void kvGPGDesktop::WaitIdle() {
    std::unique_lock<std::mutex> lock(_mutex);
    _idle.wait(lock, [this]() { return _stop || (!_busy && _jobs.empty()); });
}

void kvGPGDesktop::Start(kvGPGAuthListener listener) {
    _listener = std::move(listener);
    // As the SDK does at start, a silent sign-in: it succeeds only for a player who signed in on
    // this profile before (or when asked to), and otherwise reports that a sign-in is needed.
    std::error_code error;
    bool remembered = _signInAtStart || std::filesystem::exists(_accountFile, error);
    _Post([this, remembered]() {
        if (_listener.started) _listener.started(GPG_AUTH_SIGN_IN);
        if (remembered) {
            _FinishSignIn();
        } else if (_listener.finished) {
            _listener.finished(GPG_AUTH_SIGN_IN, false, "ERROR_NOT_AUTHORIZED");
        }
    });
}

void kvGPGDesktop::StartAuthorizationUI() {
    _Post([this]() {
        if (_listener.started) _listener.started(GPG_AUTH_SIGN_IN);
        _FinishSignIn();
    });
}

void kvGPGDesktop::_FinishSignIn() {
    int outcome = _signIn.load();
    bool ok = outcome == kvGPGDesktopOptions::SIGN_IN_OK;
    std::string status = ok ? "VALID" : outcome == kvGPGDesktopOptions::SIGN_IN_CANCEL ? "ERROR_CANCELED" : "ERROR_NETWORK_OPERATION_FAILED";
    _signedIn = ok;
    if (ok) {
        std::ofstream(_accountFile) << "signed in\n";
    }
    if (_listener.finished) _listener.finished(GPG_AUTH_SIGN_IN, ok, status);
}

void kvGPGDesktop::SignOut() {
    _Post([this]() {
        if (_listener.started) _listener.started(GPG_AUTH_SIGN_OUT);
        _signedIn = false;
        std::error_code error;
        std::filesystem::remove(_accountFile, error);
        if (_listener.finished) _listener.finished(GPG_AUTH_SIGN_OUT, true, "VALID");
    });
}

namespace {

#define WARN(...) engine::LogLevelled(engine::LogLevel::Warning, kTag, __VA_ARGS__)

// Every file call of the provider, through the fault hook.
int Fault(const char* call) {
    const std::function<int(const char*)>& hook = kvGPGDesktop::FileFault;
    int error = hook ? hook(call) : 0;
    if (error != 0) errno = error;
    return error;
}

int FileOpen(const std::string& path, int flags, mode_t mode = 0644) {
    if (Fault("open") != 0) return -1;
    int fd;
    do {
        fd = ::open(path.c_str(), flags | O_CLOEXEC, mode);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

int Close(int fd) {
    if (Fault("close") != 0) {
        ::close(fd);  // the descriptor is released all the same, as close does on EIO
        return -1;
    }
    return ::close(fd);
}

int Fstat(int fd, struct stat* st) { return Fault("fstat") != 0 ? -1 : ::fstat(fd, st); }

int Fsync(int fd) { return Fault("fsync") != 0 ? -1 : ::fsync(fd); }

int Rename(const std::string& from, const std::string& to) {
    return Fault("rename") != 0 ? -1 : ::rename(from.c_str(), to.c_str());
}

int Unlink(const std::string& path) { return Fault("unlink") != 0 ? -1 : ::unlink(path.c_str()); }

int Flock(int fd, int operation) { return Fault("flock") != 0 ? -1 : ::flock(fd, operation); }

// Up to `count` bytes; fewer only at the end of the file. -1 on an error.
ssize_t ReadAll(int fd, char* data, size_t count) {
    size_t done = 0;
    while (done < count) {
        if (Fault("read") != 0) return -1;
        ssize_t n = ::read(fd, data + done, count - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return -1;
        if (n == 0) break;
        done += size_t(n);
    }
    return ssize_t(done);
}

bool WriteAll(int fd, const char* data, size_t count) {
    size_t done = 0;
    while (done < count) {
        if (Fault("write") != 0) return false;
        ssize_t n = ::write(fd, data + done, count - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += size_t(n);
    }
    return true;
}

// Closes its descriptor (a lock's too, which releases it) on every way out.
struct FdGuard {
    int fd;
    ~FdGuard() {
        if (fd >= 0) Close(fd);
    }
};

uint64_t NewVersion() {
    static std::mutex mutex;
    static std::mt19937_64 generator(std::random_device{}() ^ uint64_t(NowMs()));
    std::lock_guard<std::mutex> lock(mutex);
    uint64_t version = 0;
    while (version == 0) version = generator();
    return version;
}

std::string FolderOf(const std::string& path) {
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash + 1);
}

}  // namespace

std::function<int(const char*)> kvGPGDesktop::FileFault;

kvGPGDesktop::EFile kvGPGDesktop::_ReadSnapshotFile(const std::string& name, kvGPGSnapshot& snapshot,
                                                    std::vector<uint8_t>* bytes, bool report) {
    snapshot = kvGPGSnapshot();
    snapshot.name = name;
    const std::string path = SnapshotPath(_folder, name);
    // Never blocking: a FIFO (or a device) put at the path must not hold the worker, and with it
    // the game's exit.
    int fd = FileOpen(path, O_RDONLY | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        if (errno == ENOENT) return FILE_MISSING;  // never written: a new, empty snapshot
        WARN("could not open snapshot %s: %s", path.c_str(), std::strerror(errno));
        return FILE_FAILED;
    }
    auto damaged = [&](const char* why) {
        if (report) engine::LogLevelled(engine::LogLevel::Warning, kTag, "damaged snapshot %s: %s", path.c_str(), why);
        snapshot.damaged = true;
        return FILE_DAMAGED;
    };
    FdGuard closer{fd};
    struct stat st;
    if (Fstat(fd, &st) != 0) return FILE_FAILED;
    if (!S_ISREG(st.st_mode)) return damaged("not a regular file");
    std::string head(MAX_HEADER_BYTES + 1, '\0');
    ssize_t got = ReadAll(fd, &head[0], head.size());
    if (got < 0) return FILE_FAILED;
    head.resize(size_t(got));
    size_t newline = head.find('\n');
    if (newline == std::string::npos) return damaged(head.size() > MAX_HEADER_BYTES ? "metadata too long" : "no metadata");
    Json::Value meta;
    if (!kvGenerics::ReadJson(head.substr(0, newline), meta) || !meta.isObject()) return damaged("unreadable metadata");
    const Json::Value& size = meta["size"];
    if (!size.isUInt64() || size.asUInt64() > MAX_SNAPSHOT_BYTES) return damaged("size missing or too large");
    auto number = [&meta](const char* key) { return meta[key].isInt64() ? meta[key].asInt64() : int64_t(0); };
    snapshot.description = meta["description"].isString() ? meta["description"].asString() : std::string();
    snapshot.progress = number("progress");
    snapshot.playedTimeMs = number("played_time_ms");
    snapshot.lastModifiedMs = number("last_modified_ms");
    snapshot.sizeBytes = int64_t(size.asUInt64());
    // Files written before versions were kept: their time of writing stands for one.
    snapshot.version = meta["version"].isUInt64() ? meta["version"].asUInt64() : uint64_t(snapshot.lastModifiedMs) | 1u;
    if (uint64_t(st.st_size) != newline + 1 + size.asUInt64()) return damaged("size does not match");
    if (bytes == nullptr) return FILE_OK;
    bytes->assign(head.begin() + long(newline + 1), head.end());
    size_t have = bytes->size();
    bytes->resize(size.asUInt64());
    if (have < bytes->size()) {
        ssize_t rest = ReadAll(fd, reinterpret_cast<char*>(bytes->data() + have), bytes->size() - have);
        if (rest < 0) return FILE_FAILED;
        if (size_t(rest) != bytes->size() - have) return damaged("shorter than its size");
    }
    return FILE_OK;
}

void kvGPGDesktop::Open(const std::string& name, int conflictPolicy, OpenCallback callback) {
    // One copy per name is kept, and a commit over a version replaced meanwhile is refused as a
    // conflict, as under the SDK's manual policy: the device resolves it by merging. The
    // automatic policies are not offered.
    if (conflictPolicy != GPG_CONFLICT_MANUAL) KV_LOG(kTag, "conflict policy %d taken as manual", conflictPolicy);
    _Post([this, name, callback = std::move(callback)]() {
        kvGPGSnapshot snapshot;
        snapshot.name = name;
        bool ok = _signedIn.load();
        if (ok && _failOpens.load() > 0) {
            --_failOpens;
            ok = false;
        }
        ok = ok && _ReadSnapshotFile(name, snapshot, nullptr) != FILE_FAILED;
        callback(ok, snapshot);
    });
}

kvGPGReadResult kvGPGDesktop::ReadBlocking(int timeoutMs, const kvGPGSnapshot& snapshot, std::vector<uint8_t>& out) {
    (void)timeoutMs;  // a local file answers at once
    if (_failReads.load() > 0) {
        --_failReads;
        return GPG_READ_FAILED;
    }
    if (_emptyFirstSnapshot.exchange(false)) {
        out.clear();
        return GPG_READ_OK;
    }
    kvGPGSnapshot stored;
    std::vector<uint8_t> bytes;
    switch (_ReadSnapshotFile(snapshot.name, stored, &bytes)) {
        case FILE_MISSING: out.clear(); return GPG_READ_OK;
        case FILE_FAILED: return GPG_READ_FAILED;
        case FILE_DAMAGED: return GPG_READ_DAMAGED;
        case FILE_OK: break;
    }
    // Replaced since it was opened: what was opened can no longer be read.
    if (stored.version != snapshot.version) return GPG_READ_FAILED;
    out = std::move(bytes);
    return GPG_READ_OK;
}

int kvGPGDesktop::_Lock(const std::string& name) {
    // Several profiles (and processes) share the folder: a commit's check of the version and
    // its rename are one step for all of them.
    int fd = FileOpen(SnapshotPath(_folder, name) + ".lock", O_RDWR | O_CREAT | O_NONBLOCK);
    if (fd < 0) {
        WARN("could not open the lock of snapshot %s: %s", name.c_str(), std::strerror(errno));
        return -1;
    }
    constexpr int kTries = 200;  // 2 s: another profile's commit takes milliseconds
    for (int i = 0; i < kTries; ++i) {
        if (Flock(fd, LOCK_EX | LOCK_NB) == 0) return fd;
        if (errno == ENOLCK || errno == EOPNOTSUPP || errno == ENOSYS) {
            KV_LOG(kTag, "no file locks in %s: committing without one", _folder.c_str());
            return fd;
        }
        if (errno != EWOULDBLOCK && errno != EINTR) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    WARN("could not lock snapshot %s: %s", name.c_str(), std::strerror(errno));
    Close(fd);
    return -1;
}

kvGPGCommitResult kvGPGDesktop::CommitBlocking(kvGPGSnapshot& snapshot, const std::vector<uint8_t>& bytes) {
    if (!_signedIn.load()) return GPG_COMMIT_FAILED;
    if (_failCommits.load() > 0) {
        --_failCommits;
        return GPG_COMMIT_FAILED;
    }
    if (bytes.size() > MAX_SNAPSHOT_BYTES) {
        engine::LogLevelled(engine::LogLevel::Warning, kTag, "snapshot %s of %zu bytes is too large", snapshot.name.c_str(),
                            bytes.size());
        return GPG_COMMIT_FAILED;
    }
    FdGuard lock{_Lock(snapshot.name)};
    if (lock.fd < 0) return GPG_COMMIT_FAILED;
    kvGPGSnapshot stored;
    EFile current = _ReadSnapshotFile(snapshot.name, stored, nullptr, false);
    if (current == FILE_FAILED) return GPG_COMMIT_FAILED;
    const uint64_t storedVersion = current == FILE_MISSING ? 0 : stored.version;
    if (current == FILE_DAMAGED || storedVersion != snapshot.version) return GPG_COMMIT_CONFLICT;

    const uint64_t version = NewVersion();
    Json::Value meta;
    meta["description"] = snapshot.description;
    meta["progress"] = Json::Int64(snapshot.progress);
    meta["played_time_ms"] = Json::Int64(snapshot.playedTimeMs);
    meta["last_modified_ms"] = Json::Int64(NowMs());
    meta["size"] = Json::UInt64(bytes.size());
    meta["version"] = Json::UInt64(version);
    Json::StreamWriterBuilder writer;
    writer["indentation"] = "";
    const std::string path = SnapshotPath(_folder, snapshot.name);
    std::string data = Json::writeString(writer, meta) + '\n';
    data.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    // A temporary file per thread and process, synced, then renamed over the snapshot: a
    // profile sharing the folder never reads half a record, and a crash leaves the old one.
    std::ostringstream tmpName;
    tmpName << path << ".tmp" << std::this_thread::get_id() << "." << NowMs();
    const std::string tmp = tmpName.str();
    int fd = FileOpen(tmp, O_WRONLY | O_CREAT | O_EXCL);
    if (fd < 0) {
        WARN("could not create %s: %s", tmp.c_str(), std::strerror(errno));
        return GPG_COMMIT_FAILED;
    }
    bool written = WriteAll(fd, data.data(), data.size()) && Fsync(fd) == 0;
    int error = written ? 0 : errno;
    if (Close(fd) != 0 && written) {
        written = false;
        error = errno;
    }
    if (written && Rename(tmp, path) != 0) {
        written = false;
        error = errno;
    }
    if (!written) {
        WARN("could not write snapshot %s: %s", path.c_str(), std::strerror(error));
        Unlink(tmp);
        return GPG_COMMIT_FAILED;
    }
    // The rename itself reaches the disk with the folder's sync. When that fails the commit is
    // not reported done; the next try finds its own version and merges it back.
    int dir = FileOpen(FolderOf(path), O_RDONLY | O_DIRECTORY);
    bool synced = dir >= 0 && Fsync(dir) == 0;
    if (dir >= 0) synced = Close(dir) == 0 && synced;
    if (!synced) {
        WARN("could not sync the snapshot folder %s: %s", _folder.c_str(), std::strerror(errno));
        return GPG_COMMIT_FAILED;
    }
    snapshot.version = version;
    return GPG_COMMIT_OK;
}

bool kvGPGDesktop::SetAsideBlocking(const kvGPGSnapshot& snapshot) {
    FdGuard lock{_Lock(snapshot.name)};
    if (lock.fd < 0) return false;
    kvGPGSnapshot stored;
    EFile current = _ReadSnapshotFile(snapshot.name, stored, nullptr, false);
    if (current == FILE_MISSING) return true;
    // Only what was found damaged (or the version the caller found damaged) goes aside.
    if (current == FILE_FAILED || (current == FILE_OK && stored.version != snapshot.version)) return false;
    const std::string path = SnapshotPath(_folder, snapshot.name);
    std::ostringstream aside;
    aside << path << ".damaged." << NowMs();
    if (Rename(path, aside.str()) != 0) {
        WARN("could not set aside %s: %s", path.c_str(), std::strerror(errno));
        return false;
    }
    KV_LOG(kTag, "snapshot %s kept as %s", path.c_str(), aside.str().c_str());
    return true;
}

// No screen of ours returns a result; it is only recorded.
void kvGPGDesktop::OnActivityResult(const kvActivityResult& result) {
    KV_LOG(kTag, "activity result for request %d taken", result.requestCode);
}

void kvGPGDesktop::ShowAllLeaderboards() { KV_LOG(kTag, "leaderboards: all"); }

void kvGPGDesktop::ShowLeaderboard(const std::string& id) { KV_LOG(kTag, "leaderboards: %s", id.c_str()); }

void kvGPGDesktop::SubmitScore(const std::string& id, uint64_t score) {
    KV_LOG(kTag, "leaderboards: score %llu to %s", static_cast<unsigned long long>(score), id.c_str());
}
