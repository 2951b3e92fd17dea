#include "framework/online/kvGPGDesktop.h"

#include <json/json.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>

#include "engine/platform/FileUtils.h"
#include "engine/base/Log.h"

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

bool kvGPGDesktop::_ReadSnapshotFile(const std::string& name, kvGPGSnapshot& snapshot, std::vector<uint8_t>* bytes) {
    snapshot = kvGPGSnapshot();
    snapshot.name = name;
    std::ifstream in(SnapshotPath(_folder, name), std::ios::binary);
    if (!in) return true;  // never written: a new, empty snapshot
    std::string header;
    std::getline(in, header);
    Json::Value meta;
    Json::CharReaderBuilder builder;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    std::string errors;
    if (!reader->parse(header.data(), header.data() + header.size(), &meta, &errors) || !meta.isObject() ||
        !meta["size"].isUInt64()) {
        return false;
    }
    snapshot.description = meta["description"].asString();
    snapshot.progress = meta["progress"].asInt64();
    snapshot.playedTimeMs = meta["played_time_ms"].asInt64();
    snapshot.lastModifiedMs = meta["last_modified_ms"].asInt64();
    if (bytes == nullptr) return true;
    bytes->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return bytes->size() == meta["size"].asUInt64();
}

void kvGPGDesktop::Open(const std::string& name, int conflictPolicy, OpenCallback callback) {
    (void)conflictPolicy;  // one copy per name is kept, so there is never a conflict to resolve
    _Post([this, name, callback = std::move(callback)]() {
        kvGPGSnapshot snapshot;
        bool ok = _signedIn.load();
        if (ok && _failOpens.load() > 0) {
            --_failOpens;
            ok = false;
        }
        ok = ok && _ReadSnapshotFile(name, snapshot, nullptr);
        callback(ok, snapshot);
    });
}

bool kvGPGDesktop::ReadBlocking(int timeoutMs, const kvGPGSnapshot& snapshot, std::vector<uint8_t>& out) {
    (void)timeoutMs;  // a local file answers at once
    if (_failReads.load() > 0) {
        --_failReads;
        return false;
    }
    if (_emptyFirstSnapshot.exchange(false)) {
        out.clear();
        return true;
    }
    kvGPGSnapshot stored;
    std::vector<uint8_t> bytes;
    if (!_ReadSnapshotFile(snapshot.name, stored, &bytes)) {
        KV_LOG(kTag, "damaged snapshot %s", snapshot.name.c_str());
        return false;
    }
    out = std::move(bytes);
    return true;
}

bool kvGPGDesktop::CommitBlocking(const kvGPGSnapshot& snapshot, const std::vector<uint8_t>& bytes) {
    if (!_signedIn.load()) return false;
    if (_failCommits.load() > 0) {
        --_failCommits;
        return false;
    }
    Json::Value meta;
    meta["description"] = snapshot.description;
    meta["progress"] = Json::Int64(snapshot.progress);
    meta["played_time_ms"] = Json::Int64(snapshot.playedTimeMs);
    meta["last_modified_ms"] = Json::Int64(NowMs());
    meta["size"] = Json::UInt64(bytes.size());
    Json::StreamWriterBuilder writer;
    writer["indentation"] = "";
    std::string path = SnapshotPath(_folder, snapshot.name);
    // A temporary file per thread and process, renamed over the snapshot: a profile sharing the
    // folder never reads half a record.
    std::ostringstream tmpName;
    tmpName << path << ".tmp" << std::this_thread::get_id() << "." << NowMs();
    {
        std::ofstream out(tmpName.str(), std::ios::binary | std::ios::trunc);
        out << Json::writeString(writer, meta) << '\n';
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        out.flush();
        if (!out) {
            std::remove(tmpName.str().c_str());
            return false;
        }
    }
    if (std::rename(tmpName.str().c_str(), path.c_str()) != 0) {
        std::remove(tmpName.str().c_str());
        return false;
    }
    return true;
}

void kvGPGDesktop::ShowAllLeaderboards() { KV_LOG(kTag, "leaderboards: all"); }

void kvGPGDesktop::ShowLeaderboard(const std::string& id) { KV_LOG(kTag, "leaderboards: %s", id.c_str()); }

void kvGPGDesktop::SubmitScore(const std::string& id, uint64_t score) {
    KV_LOG(kTag, "leaderboards: score %llu to %s", static_cast<unsigned long long>(score), id.c_str());
}
