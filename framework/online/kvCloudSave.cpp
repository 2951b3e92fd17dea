/*
 * Passes saves and loads from the game down to kvGPG and brings the results back later through
 * kvGPG's callbacks, which reach the manager through kvCloudSave::Get. A save asked for at a bad
 * moment is dropped, while a load is remembered in _loadRequested and _loadCallback until Update
 * finds the provider connected and idle. The start-up content at the end reads the same state to
 * decide whether loading may finish.
 */
#include "framework/online/kvCloudSave.h"

#include "framework/core/kvGame.h"
#include "framework/core/kvLoc.h"
#include "framework/core/kvSingleton.h"
#include "framework/core/kvTextIds.h"
#include "framework/online/kvAnalytics.h"

namespace {
const char* const kTag = "kvCloudSave";

std::string Text(const char* id) { return kvLoc::Get ? kvLoc::Get->GetText(id) : id; }

}  // namespace

// ---- kvCloudSaveGPGInterface ----

std::string kvCloudSaveGPGInterface::PlayTimeDescription(float playTime) {
    // Whole hours, rounded down: 7199 s gives 1 and 7200 s gives 2. Zero or negative time gives 0.
    int hours = playTime > 0.0f ? int(playTime / 60.0f / 60.0f) : 0;
    return kvLoc::FormatInts(Text("cloudsave_playtime_hours"), {hours});
}

void kvCloudSaveGPGInterface::SaveToCloud(const std::vector<uint8_t>& bytes, float playTime) {
    if (kvGPG::Get) {
        // The text is built by a lambda because kvGPG calls it only when the commit starts, after
        // the text table has been read. The empty name selects kvGPG's default snapshot, the same
        // one LoadFromCloud reads.
        kvGPG::Get->SaveGame(bytes, kvGPG::Describe([playTime]() { return PlayTimeDescription(playTime); }), 0, playTime,
                             "");
    }
}

void kvCloudSaveGPGInterface::LoadFromCloud() {
    if (kvGPG::Get) kvGPG::Get->LoadGame("");
}

bool kvCloudSaveGPGInterface::IsConnected() {
    return kvGPG::Get && kvGPG::Get->GetConnectionState() == GPG_CONNECTED;
}

// Not the opposite of IsConnected: while connecting, disconnecting, unknown or without a kvGPG,
// both are false.
bool kvCloudSaveGPGInterface::IsDisconnected() {
    return kvGPG::Get && kvGPG::Get->GetConnectionState() == GPG_DISCONNECTED;
}

bool kvCloudSaveGPGInterface::IsLoading() { return kvGPG::Get && kvGPG::Get->IsLoading(); }

bool kvCloudSaveGPGInterface::IsSaving() { return kvGPG::Get && kvGPG::Get->IsSaving(); }

void kvCloudSaveGPGInterface::Connect() {
    if (kvGPG::Get) kvGPG::Get->Connect();
}

void kvCloudSaveGPGInterface::Disconnect() {
    if (kvGPG::Get) kvGPG::Get->Disconnect();
}

void kvCloudSaveGPGInterface::kvGPGConnected(bool ok, const std::string& message) {
    if (ok || kvCloudSave::Get == nullptr) return;
    kvCloudSave::Get->SetLastError(message.empty() ? Text("no_connection") : message);
}

void kvCloudSaveGPGInterface::kvGPGGameLoaded(bool ok) {
    kvCloudSave* cloud = kvCloudSave::Get;
    if (cloud == nullptr) return;
    if (!ok) cloud->_Event("load_err");
    // A damaged copy that was set aside still counts as a successful load, so the callback gets
    // true and a list holding one empty byte vector. A failed load gives false and an empty list.
    if (ok && kvGPG::Get && kvGPG::Get->LoadSetAsideDamaged()) {
        cloud->_Event("set_aside");
        cloud->SetLastError(Text(kvTextIds::CLOUD_DAMAGED));
    }
    std::vector<std::vector<uint8_t>> list;
    if (ok && kvGPG::Get) list.push_back(kvGPG::Get->_loadedData);
    if (cloud->_loadCallback) {
        // Moved out and cleared before the call, so a callback that asks for another load can
        // store a new one without it being wiped here.
        kvCloudSave::LoadCallback callback = std::move(cloud->_loadCallback);
        cloud->_loadCallback = nullptr;
        callback(list, ok);
    }
}

void kvCloudSaveGPGInterface::kvGPGGameSaved(bool ok) {
    if (kvCloudSave::Get) kvCloudSave::Get->SavingCompleted(ok);
}

// ---- kvCloudSave ----

kvCloudSave* kvCloudSave::Get = nullptr;

kvCloudSave::kvCloudSave() {
    kvRegisterSingleton(Get, this, kTag);
    auto provider = std::make_unique<kvCloudSaveGPGInterface>();
    // kvGPG keeps this raw pointer in a static list, so registering works even before a kvGPG
    // exists, but the destructor must take it out before the provider is freed.
    kvGPG::AddCallbacks(provider.get());
    _provider = std::move(provider);
}

kvCloudSave::~kvCloudSave() {
    if (auto* gpg = dynamic_cast<kvCloudSaveGPGInterface*>(_provider.get())) kvGPG::RemoveCallbacks(gpg);
    _provider.reset();
    kvUnregisterSingleton(Get, this);
}

void kvCloudSave::Install() {
    if (_provider) _provider->Install();
}

void kvCloudSave::Uninstall() {
    if (_provider) _provider->Uninstall();
}

void kvCloudSave::Update(float dt) {
    if (!_provider) return;
    if (_loadRequested && _provider->IsConnected() && !_provider->IsLoading() && !_provider->IsSaving()) {
        // Cleared first, or the same load would start again each time the provider became idle.
        // The callback is copied because _LoadFromCloud writes to _loadCallback itself.
        _loadRequested = false;
        LoadCallback callback = _loadCallback;
        _LoadFromCloud(callback, true);
    }
    _provider->Update(dt);
}

void kvCloudSave::Connect() {
    _lastError.clear();
    if (_provider) _provider->Connect();
}

void kvCloudSave::Disconnect() {
    _lastError.clear();
    if (_provider) _provider->Disconnect();
}

std::string kvCloudSave::GetLocId() { return _provider ? _provider->GetLocId() : std::string(); }

void kvCloudSave::SaveToCloud(const std::vector<uint8_t>& bytes, float playTime) {
    if (!_provider || !_provider->IsConnected() || _provider->IsLoading() || _provider->IsSaving()) return;
    if (_provider->IsSupported()) {
        _lastError.clear();
        _provider->SaveToCloud(bytes, playTime);
    } else {
        _lastError = Text("csnotsupported");
    }
}

bool kvCloudSave::LoadFromCloud(LoadCallback callback) { return _LoadFromCloud(std::move(callback), false); }

bool kvCloudSave::_LoadFromCloud(LoadCallback callback, bool fromUpdate) {
    (void)fromUpdate;
    if (!_provider) return false;
    _lastError.clear();
    // One slot only: a second request replaces the callback of a load still waiting or running.
    _loadCallback = std::move(callback);
    if (!_provider->IsConnected() || _provider->IsLoading() || _provider->IsSaving()) {
        _loadRequested = true;
        // True here means accepted, not started. False is returned only without a provider or when
        // it is unsupported.
        return true;
    }
    if (_provider->IsSupported()) {
        _provider->LoadFromCloud();
        return true;
    }
    _lastError = Text("csnotsupported");
    return false;
}

void kvCloudSave::SavingCompleted(bool ok) {
    if (ok) return;
    _Event("save_err");
    _lastError = Text("cstoclouderror");
}

void kvCloudSave::_Event(const std::string& info) {
    if (kvAnalytics::Get) kvAnalytics::Get->AddEvent("ui", "action", "cloud_save", "info", info);
}

// ---- kvCloudSaveContent ----

void kvCloudSaveContent::Load() {
    kvContent::Load();
    _Decide();
}

void kvCloudSaveContent::LoadUpdate(float dt) {
    kvContent::LoadUpdate(dt);
    _Decide();
}

void kvCloudSaveContent::_Decide() {
    kvCloudSave* cloud = kvCloudSave::Get;
    // A disconnected service ends the wait at once, even with a load still requested. Otherwise
    // loading is held while _loadTime is at most 3 s.
    bool wait = kvGame::_googleplay_instant && cloud && cloud->_provider &&
                (cloud->_loadRequested || cloud->_provider->IsLoading()) && !cloud->_provider->IsDisconnected() &&
                _loadTime <= MAX_WAIT_SECONDS;
    _state = wait ? STATE_IN_PROGRESS : STATE_LOADED;
}
