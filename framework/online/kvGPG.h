#pragma once
// Google Play Games connection. There is no Play Games SDK on this platform yet: SaveGame keeps
// the last bytes it was given (the cloud copy that would be uploaded) and nothing is delivered to
// receivers. The cloud-save work replaces the placeholder parts.
#include <cstdint>
#include <list>
#include <string>
#include <vector>

#include "framework/core/kvManager.h"

enum kvGPGConnectionState : int32_t {
    GPG_UNKNOWN = 0,
    GPG_CONNECTED = 1,
    GPG_DISCONNECTED = 2,
    GPG_CONNECTING = 3,
    GPG_DISCONNECTING = 4,
};

class kvGPGCbk {
public:
    virtual ~kvGPGCbk() = default;
    virtual void kvGPGGameLoaded(bool ok) { (void)ok; }
    virtual void kvGPGConnected(bool ok, const std::string& message) {
        (void)ok;
        (void)message;
    }
    virtual void kvGPGDisconnected() {}
    virtual void kvGPGGameSaved(bool ok) { (void)ok; }
};

class kvGPG : public kvManager {
public:
    kvGPG();
    ~kvGPG() override;

    void SaveGame(const std::vector<uint8_t>& bytes, const std::string& description = "", int progress = 0,
                  float playTime = 0.0f, const std::string& name = "");
    void LoadGame(const std::string& name = "");

    // Class-wide: receivers may register before the instance exists.
    static void AddCallbacks(kvGPGCbk* callbacks);
    static void RemoveCallbacks(kvGPGCbk* callbacks);

    kvGPGConnectionState _connectionState = GPG_UNKNOWN;
    bool _loading = false;
    bool _saving = false;
    std::vector<uint8_t> _loadedData;
    int64_t _lastModified = 0;

    // Placeholder: what the last SaveGame was asked to upload, and how many times it was called.
    std::vector<uint8_t> _lastSavedData;
    std::string _lastSavedDescription;
    int _lastSavedProgress = 0;
    float _lastSavedPlayTime = 0.0f;
    int _nbSaveRequests = 0;

    static std::list<kvGPGCbk*> _callbacks;
    static kvGPG* Get;
};
