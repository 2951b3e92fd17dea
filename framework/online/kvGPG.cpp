#include "framework/online/kvGPG.h"

#include <cmath>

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

kvGPG::kvGPG() { kvRegisterSingleton(Get, this, kTag); }

kvGPG::~kvGPG() {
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
}

void kvGPG::CloudMerged() {
    if (!_loadedSinceSignIn) {
        KV_LOG(kTag, "no cloud copy loaded to merge");
        return;
    }
    _cloudMerged = true;
}

void kvGPG::SaveGame(const std::vector<uint8_t>& bytes, const std::string& description, int progress,
                     float playTime, const std::string& name) {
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
    _waitingSave.snapshot.description = description;
    _waitingSave.snapshot.progress = progress;
    _waitingSave.snapshot.playedTimeMs = static_cast<int64_t>(std::floor(double(playTime) * 1000.0));
    _hasWaitingSave = true;
    _saving = true;
    if (!_commitRunning) _StartCommit();
}

void kvGPG::_StartCommit() {
    _commitRunning = true;
    _hasWaitingSave = false;
    auto request = std::make_shared<SaveRequest>(std::move(_waitingSave));
    _waitingSave = SaveRequest();
    kvGPGProvider* services = _services.get();
    services->Open(request->snapshot.name, GPG_CONFLICT_LONGEST_PLAYTIME,
                   [this, services, request](bool ok, const kvGPGSnapshot& opened) {
                       kvGPGSnapshot change = request->snapshot;
                       change.lastModifiedMs = opened.lastModifiedMs;
                       bool committed = ok && services->CommitBlocking(change, request->bytes);
                       std::lock_guard<std::mutex> lock(_mutex);
                       _saveResults.push_back(committed);
                   });
}

void kvGPG::LoadGame(const std::string& name) {
    if (!_services) return;
    ++_loadsRunning;
    _loading = true;
    kvGPGProvider* services = _services.get();
    services->Open(name.empty() ? kDefaultName : name, GPG_CONFLICT_LONGEST_PLAYTIME,
                   [this, services](bool ok, const kvGPGSnapshot& opened) {
                       LoadResult result;
                       result.ok = ok && services->ReadBlocking(kReadTimeoutMs, opened, result.bytes);
                       result.lastModifiedMs = opened.lastModifiedMs;
                       // The bytes travel inside the result: a later load cannot touch them while
                       // the main thread takes them.
                       std::lock_guard<std::mutex> lock(_mutex);
                       _loadResults.push_back(std::move(result));
                   });
}

void kvGPG::Update(float dt) {
    (void)dt;
    std::vector<ConnectionEvent> connections;
    std::vector<bool> saves;
    std::vector<LoadResult> loads;
    {
        std::lock_guard<std::mutex> lock(_mutex);
        connections.swap(_connectionEvents);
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
    for (bool ok : saves) {
        _commitRunning = false;
        _saveOk = ok;
        if (_hasWaitingSave && _connectionState.load() == GPG_CONNECTED && _services) {
            _StartCommit();
        } else {
            _hasWaitingSave = false;
        }
        _saving = _commitRunning;
        for (kvGPGCbk* receiver : std::list<kvGPGCbk*>(_callbacks)) receiver->kvGPGGameSaved(ok);
    }
    for (LoadResult& result : loads) {
        --_loadsRunning;
        _loading = _loadsRunning > 0;
        _loadOk = result.ok;
        if (result.ok) {
            _loadedData = std::move(result.bytes);
            _lastModified = result.lastModifiedMs / 1000;
            _loadedSinceSignIn = true;
        }
        for (kvGPGCbk* receiver : std::list<kvGPGCbk*>(_callbacks)) receiver->kvGPGGameLoaded(result.ok);
    }
}

void kvGPG::AddCallbacks(kvGPGCbk* callbacks) { _callbacks.push_back(callbacks); }

void kvGPG::RemoveCallbacks(kvGPGCbk* callbacks) { _callbacks.remove(callbacks); }
