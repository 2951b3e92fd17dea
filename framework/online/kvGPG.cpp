#include "framework/online/kvGPG.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <mutex>

#include "engine/base/Log.h"
#include "framework/core/kvGame.h"
#include "framework/core/kvLoc.h"
#include "framework/core/kvSingleton.h"
#include "framework/online/kvGPGDesktop.h"

namespace {
const char* const kTag = "kvGPG";
const char* const kDefaultName = "save";
constexpr int kReadTimeoutMs = 10000;

std::string Text(const char* id) { return kvLoc::Get ? kvLoc::Get->GetText(id) : id; }
}  // namespace

std::list<kvGPGCbk*> kvGPG::_callbacks;
kvGPG::ProviderFactory kvGPG::Factory;
kvGPG* kvGPG::Get = nullptr;

namespace {
// The provider an activity result goes to, set and cleared on the main thread under the lock the
// host's thread takes.
std::mutex g_activityMutex;
kvGPGProvider* g_activityProvider = nullptr;

void SetActivityProvider(kvGPGProvider* provider) {
    std::lock_guard<std::mutex> lock(g_activityMutex);
    g_activityProvider = provider;
}

void ForgetActivityProvider(kvGPGProvider* provider) {
    std::lock_guard<std::mutex> lock(g_activityMutex);
    if (g_activityProvider == provider) g_activityProvider = nullptr;
}
}  // namespace

kvGPG::kvGPG() { kvRegisterSingleton(Get, this, kTag); }

kvGPG::~kvGPG() {
    ForgetActivityProvider(_services.get());
    // The provider's thread calls back into this object: it must stop first.
    _services.reset();
    kvUnregisterSingleton(Get, this);
}

const char* kvGPG::_ConnStateToStr(int state) {
    switch (state) {
        case GPG_UNKNOWN: return "UNKNOWN";
        case GPG_CONNECTED: return "CONNECTED";
        case GPG_DISCONNECTED: return "DISCONNECTED";
        case GPG_CONNECTING: return "CONNECTING";
        case GPG_DISCONNECTING: return "DISCONNECTING";
        default: return "*invalid*";
    }
}

void kvGPG::Install() {
    if (_services) return;
    _services = Factory ? Factory() : std::make_unique<kvGPGDesktop>(kvGPGDesktopOptions());
    if (!_services) return;
    kvGPGAuthListener listener;
    listener.started = [this](kvGPGAuthOperation operation) { OnAuthActionStarted(operation); };
    listener.finished = [this](kvGPGAuthOperation operation, bool ok, const std::string& status) {
        OnAuthActionFinished(operation, ok, status);
    };
    _services->Start(std::move(listener));
    SetActivityProvider(_services.get());
}

void kvGPG::OnActivityResult(const kvActivityResult& result) {
    std::lock_guard<std::mutex> lock(g_activityMutex);
    KV_LOG(kTag, "activity result %d: %d", result.requestCode, result.resultCode);
    if (g_activityProvider != nullptr) g_activityProvider->OnActivityResult(result);
}

void kvGPG::Uninstall() {}

// The state follows the request at once: the provider reports the start of the action later, on
// its own thread, and a screen that looked in between would take the old state for the outcome.
void kvGPG::Connect() {
    if (!_services) return;
    _signInRequested = true;
    _SetConnectionState(GPG_CONNECTING);
    _services->StartAuthorizationUI();
}

void kvGPG::Disconnect() {
    if (!_services) return;
    _SetConnectionState(GPG_DISCONNECTING);
    _services->SignOut();
}

void kvGPG::_SetConnectionState(kvGPGConnectionState state) {
    int32_t before = _connectionState.exchange(state);
    if (before != state) KV_LOG(kTag, "connection %s -> %s", _ConnStateToStr(before), _ConnStateToStr(state));
}

void kvGPG::OnAuthActionStarted(kvGPGAuthOperation operation) {
    _SetConnectionState(operation == GPG_AUTH_SIGN_IN ? GPG_CONNECTING : GPG_DISCONNECTING);
}

void kvGPG::OnAuthActionFinished(kvGPGAuthOperation operation, bool success, const std::string& status) {
    ConnectionEvent event;
    if (operation == GPG_AUTH_SIGN_OUT) {
        _SetConnectionState(GPG_DISCONNECTED);
        event.signOut = true;
    } else {
        bool requested = _signInRequested.exchange(false);
        // The outcome is set in one step: passing through DISCONNECTED first would show the
        // "connect" face for a frame on every successful sign-in.
        _SetConnectionState(success ? GPG_CONNECTED : GPG_DISCONNECTED);
        event.ok = success;
        event.requested = requested;
        if (!success) event.status = status;
    }
    std::lock_guard<std::mutex> lock(_mutex);
    _connectionEvents.push_back(std::move(event));
}

void kvGPG::_ResetMerge() {
    _loadedSinceSignIn = false;
    _cloudMerged = false;
    _hasWaitingSave = false;
    _waitingSave = SaveRequest();
    _failedSave.reset();
    _loadRetryIn = _commitRetryIn = -1.0f;
    _loadBackoff = _commitBackoff = FIRST_RETRY_SECONDS;
}

void kvGPG::CloudMerged() {
    if (!_loadedSinceSignIn) {
        KV_LOG(kTag, "no cloud copy loaded to merge");
        return;
    }
    _cloudMerged = true;
    _mergedVersion = _loadedVersion;
}

void kvGPG::SaveGame(const std::vector<uint8_t>& bytes, const std::string& description, int progress,
                     float playTime, const std::string& name) {
    SaveGame(bytes, Describe([description]() { return description; }), progress, playTime, name);
}

void kvGPG::SaveGame(const std::vector<uint8_t>& bytes, Describe describe, int progress, float playTime,
                     const std::string& name) {
    if (!_services || _connectionState.load() != GPG_CONNECTED) return;
    if (!_cloudMerged) {
        KV_LOG(kTag, "cloud copy not merged yet: progress kept on the device");
        // A first load that failed is tried again, so the merge (and the commits) can follow.
        if (_loadsRunning == 0 && !_loadedSinceSignIn) LoadGame(name);
        return;
    }
    _waitingSave.bytes = bytes;
    _waitingSave.snapshot = kvGPGSnapshot();
    _waitingSave.snapshot.name = name.empty() ? kDefaultName : name;
    _waitingSave.snapshot.progress = progress;
    _waitingSave.snapshot.playedTimeMs = static_cast<int64_t>(std::floor(double(playTime) * 1000.0));
    _waitingSave.describe = std::move(describe);
    _hasWaitingSave = true;
    // Newer bytes than a failed commit's: they are what the next try sends.
    _failedSave.reset();
    _commitRetryIn = -1.0f;
    if (!_commitRunning) _StartCommit();
}

namespace {
// A description (and the sign-in failure's message) read from the text table before it has
// been read would be the unknown-id marker.
bool TextsReady() { return kvLoc::Get == nullptr || kvLoc::Get->TextsReady(); }
}  // namespace

void kvGPG::_StartCommit() {
    if (!TextsReady()) return;  // started from Update once they are
    _commitRunning = true;
    _saving = true;
    _hasWaitingSave = false;
    auto request = std::make_shared<SaveRequest>(std::move(_waitingSave));
    _waitingSave = SaveRequest();
    if (request->describe) request->snapshot.description = request->describe();
    request->describe = nullptr;
    request->overVersion = _mergedVersion;
    kvGPGProvider* services = _services.get();
    services->Open(request->snapshot.name, GPG_CONFLICT_MANUAL,
                   [this, services, request](bool ok, const kvGPGSnapshot& opened) {
                       SaveResult result;
                       result.request = request;
                       if (!ok) {
                           result.result = GPG_COMMIT_FAILED;
                       } else if (opened.damaged || opened.version != request->overVersion) {
                           // Another device committed since this one merged (or the snapshot
                           // is damaged): never replaced unseen.
                           result.result = GPG_COMMIT_CONFLICT;
                       } else {
                           kvGPGSnapshot change = request->snapshot;
                           change.lastModifiedMs = opened.lastModifiedMs;
                           change.version = opened.version;
                           result.result = services->CommitBlocking(change, request->bytes);
                           result.version = change.version;
                       }
                       std::lock_guard<std::mutex> lock(_mutex);
                       _saveResults.push_back(std::move(result));
                   });
}

void kvGPG::LoadGame(const std::string& name) {
    if (!_services) return;
    _PostLoad(name, false, 0);
}

void kvGPG::SetAsideLoaded() {
    if (!_services) return;
    _cloudMerged = false;
    _loadedSinceSignIn = false;
    _PostLoad("", true, _loadedVersion);
}

void kvGPG::_PostLoad(const std::string& name, bool setAsideVersion, uint64_t version) {
    ++_loadsRunning;
    _loading = true;
    _loadRetryIn = -1.0f;
    kvGPGProvider* services = _services.get();
    const std::string snapshotName = name.empty() ? kDefaultName : name;
    services->Open(snapshotName, GPG_CONFLICT_MANUAL, [services, snapshotName, setAsideVersion, version,
                                                       this](bool ok, const kvGPGSnapshot& opened) mutable {
        LoadResult result;
        result.lastModifiedMs = opened.lastModifiedMs;
        result.version = opened.version;
        kvGPGReadResult read = GPG_READ_FAILED;
        if (ok && setAsideVersion && !opened.damaged && opened.version != version) {
            // Replaced since it was loaded: the new copy is read instead.
            setAsideVersion = false;
        }
        if (ok && !opened.damaged && !setAsideVersion) read = services->ReadBlocking(kReadTimeoutMs, opened, result.bytes);
        if (ok && (opened.damaged || setAsideVersion || read == GPG_READ_DAMAGED)) {
            // Kept aside, then loaded as the empty snapshot it leaves: the local record is
            // committed in its place.
            if (services->SetAsideBlocking(opened)) {
                KV_LOG(kTag, "damaged snapshot %s set aside", snapshotName.c_str());
                result.ok = true;
                result.setAside = true;
                result.bytes.clear();
                result.version = 0;
            }
        } else if (ok && read == GPG_READ_OK) {
            result.ok = true;
            if (result.bytes.empty() && (opened.sizeBytes > 0 || opened.progress > 0)) {
                engine::LogLevelled(engine::LogLevel::Warning, kTag,
                                    "empty read of snapshot %s holding %lld bytes and progress %lld: load failed",
                                    snapshotName.c_str(), static_cast<long long>(opened.sizeBytes),
                                    static_cast<long long>(opened.progress));
                result.ok = false;
            }
        }
        // The bytes travel inside the result: a later load cannot touch them while the main
        // thread takes them.
        std::lock_guard<std::mutex> lock(_mutex);
        _loadResults.push_back(std::move(result));
    });
}

float kvGPG::_NextBackoff(float& backoff) {
    float wait = backoff;
    backoff = std::min(backoff * 2.0f, LAST_RETRY_SECONDS);
    return wait;
}

void kvGPG::RetryNow() {
    if (_loadRetryIn > 0.0f) _loadRetryIn = 0.0f;
    if (_commitRetryIn > 0.0f) _commitRetryIn = 0.0f;
}

void kvGPG::_DeliverSave(SaveResult& result) {
    _commitRunning = false;
    const bool connected = _connectionState.load() == GPG_CONNECTED && _services;
    if (result.result == GPG_COMMIT_CONFLICT) {
        // Not a failure of the service: what it holds must be merged first, then the receiver's
        // next save (made with the merge) commits.
        KV_LOG(kTag, "the cloud copy changed since this device merged it: loading it to merge");
        _cloudMerged = false;
        _loadedSinceSignIn = false;
        _hasWaitingSave = false;
        _waitingSave = SaveRequest();
        if (connected && _loadsRunning == 0) LoadGame(result.request->snapshot.name);
        _saving = false;
        return;
    }
    const bool ok = result.result == GPG_COMMIT_OK;
    _saveOk = ok;
    if (ok) {
        _mergedVersion = result.version;
        _commitBackoff = FIRST_RETRY_SECONDS;
    } else if (!_hasWaitingSave && connected) {
        _failedSave = result.request;
        _commitRetryIn = _NextBackoff(_commitBackoff);
        engine::LogLevelled(engine::LogLevel::Warning, kTag, "cloud commit failed: trying again in %.0f s",
                            double(_commitRetryIn));
    }
    if (_hasWaitingSave && connected && _cloudMerged) {
        _StartCommit();
    } else if (!connected) {
        _hasWaitingSave = false;
    }
    _saving = _commitRunning;
    for (kvGPGCbk* receiver : std::list<kvGPGCbk*>(_callbacks)) receiver->kvGPGGameSaved(ok);
}

void kvGPG::_DeliverLoad(LoadResult& result) {
    --_loadsRunning;
    _loading = _loadsRunning > 0;
    _loadOk = result.ok;
    _loadSetAside = result.ok && result.setAside;
    if (result.ok) {
        _loadedData = std::move(result.bytes);
        _lastModified = result.lastModifiedMs / 1000;
        _loadedVersion = result.version;
        _loadedSinceSignIn = true;
        _loadBackoff = FIRST_RETRY_SECONDS;
        _loadRetryIn = -1.0f;
    } else if (!_loadedSinceSignIn && _loadsRunning == 0 && _connectionState.load() == GPG_CONNECTED) {
        _loadRetryIn = _NextBackoff(_loadBackoff);
        engine::LogLevelled(engine::LogLevel::Warning, kTag, "cloud load failed: trying again in %.0f s",
                            double(_loadRetryIn));
    }
    for (kvGPGCbk* receiver : std::list<kvGPGCbk*>(_callbacks)) receiver->kvGPGGameLoaded(result.ok);
}

void kvGPG::_UpdateRetries(float dt) {
    if (!_services || _connectionState.load() != GPG_CONNECTED) return;
    if (_loadRetryIn >= 0.0f) {
        _loadRetryIn -= dt;
        if (_loadRetryIn <= 0.0f) {
            _loadRetryIn = -1.0f;
            if (_loadsRunning == 0 && !_loadedSinceSignIn) LoadGame();
        }
    }
    if (_commitRetryIn >= 0.0f) {
        _commitRetryIn -= dt;
        if (_commitRetryIn <= 0.0f && _cloudMerged && !_commitRunning) {
            _commitRetryIn = -1.0f;
            if (!_hasWaitingSave && _failedSave) {
                _waitingSave = *_failedSave;
                _hasWaitingSave = true;
            }
            _failedSave.reset();
            if (_hasWaitingSave) _StartCommit();
        }
    }
}

void kvGPG::Update(float dt) {
    std::vector<ConnectionEvent> connections;
    std::vector<SaveResult> saves;
    std::vector<LoadResult> loads;
    {
        std::lock_guard<std::mutex> lock(_mutex);
        // A failed sign-in's message is a text of the table: it waits (with what follows it)
        // until the table has been read.
        size_t ready = 0;
        while (ready < _connectionEvents.size() &&
               (_connectionEvents[ready].ok || _connectionEvents[ready].signOut || TextsReady())) {
            ++ready;
        }
        connections.assign(std::make_move_iterator(_connectionEvents.begin()),
                           std::make_move_iterator(_connectionEvents.begin() + long(ready)));
        _connectionEvents.erase(_connectionEvents.begin(), _connectionEvents.begin() + long(ready));
        saves.swap(_saveResults);
        loads.swap(_loadResults);
    }
    for (const ConnectionEvent& event : connections) {
        const std::string message = event.ok || event.signOut ? std::string() : Text("no_connection") + "\n" + event.status;
        _ResetMerge();  // a new account, or none: its cloud copy must be loaded again
        for (kvGPGCbk* receiver : std::list<kvGPGCbk*>(_callbacks)) {
            if (event.signOut) {
                receiver->kvGPGDisconnected();
            } else {
                receiver->kvGPGConnected(event.ok, message);
            }
        }
        // An instant app gets one interactive try after a failed silent sign-in. Decided here, on
        // the main thread, because the instant flag belongs to the game.
        if (!event.signOut && !event.ok && !event.requested && kvGame::_googleplay_instant) Connect();
    }
    for (SaveResult& result : saves) _DeliverSave(result);
    for (LoadResult& result : loads) _DeliverLoad(result);
    // A commit waiting for the text table, started once it has been read.
    if (_hasWaitingSave && !_commitRunning && _cloudMerged && _services && _connectionState.load() == GPG_CONNECTED) {
        _StartCommit();
    }
    _UpdateRetries(dt);
}

void kvGPG::AddCallbacks(kvGPGCbk* callbacks) { _callbacks.push_back(callbacks); }

void kvGPG::RemoveCallbacks(kvGPGCbk* callbacks) { _callbacks.remove(callbacks); }
