#include "framework/online/kvGPG.h"

#include "framework/core/kvSingleton.h"

std::list<kvGPGCbk*> kvGPG::_callbacks;
kvGPG* kvGPG::Get = nullptr;

kvGPG::kvGPG() { kvRegisterSingleton(Get, this, "kvGPG"); }

kvGPG::~kvGPG() { kvUnregisterSingleton(Get, this); }

void kvGPG::SaveGame(const std::vector<uint8_t>& bytes, const std::string& description, int progress,
                     float playTime, const std::string& name) {
    (void)name;
    // TODO(cloud save): open and commit the snapshot.
    _lastSavedData = bytes;
    _lastSavedDescription = description;
    _lastSavedProgress = progress;
    _lastSavedPlayTime = playTime;
    ++_nbSaveRequests;
}

void kvGPG::LoadGame(const std::string& name) {
    (void)name;  // TODO(cloud save): open and read the snapshot.
}

void kvGPG::AddCallbacks(kvGPGCbk* callbacks) { _callbacks.push_back(callbacks); }

void kvGPG::RemoveCallbacks(kvGPGCbk* callbacks) { _callbacks.remove(callbacks); }
