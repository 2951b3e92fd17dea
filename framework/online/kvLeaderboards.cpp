/*
 * Forwards leaderboard requests to the provider that kvGPG holds at that moment, and drops them
 * silently while there is none. Boards are addressed by their index in _ids, so a score sent
 * before that list is filled goes nowhere. The object is on kvGPG's callback list for as long as
 * it lives.
 */
#include "framework/online/kvLeaderboards.h"

#include "framework/core/kvSingleton.h"
#include "framework/online/kvCloudSave.h"

kvLeaderboards* kvLeaderboards::Get = nullptr;

kvLeaderboards::kvLeaderboards() {
    kvRegisterSingleton(Get, this, "kvLeaderboards");
    kvGPG::AddCallbacks(this);
}

kvLeaderboards::~kvLeaderboards() {
    kvGPG::RemoveCallbacks(this);
    kvUnregisterSingleton(Get, this);
}

void kvLeaderboards::OpenUI() {
    kvGPGProvider* services = kvGPG::Get ? kvGPG::Get->GetServices() : nullptr;
    if (services == nullptr) return;
    if (_ids.size() == 1) {
        services->ShowLeaderboard(_ids[0]);
    } else {
        services->ShowAllLeaderboards();
    }
}

bool kvLeaderboards::IsConnected() { return kvGPG::Get && kvGPG::Get->GetConnectionState() == GPG_CONNECTED; }

bool kvLeaderboards::IsSupported() {
    return kvCloudSave::Get && kvCloudSave::Get->_provider && kvCloudSave::Get->_provider->IsSupported();
}

void kvLeaderboards::SubmitScore(unsigned index, uint64_t score) {
    kvGPGProvider* services = kvGPG::Get ? kvGPG::Get->GetServices() : nullptr;
    if (services != nullptr && index < _ids.size()) services->SubmitScore(_ids[index], score);
}
