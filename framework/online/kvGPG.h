#pragma once
// Google Play Games: sign-in and sign-out, and the progress snapshot. The service runs on a
// provider (kvGPGProvider) whose callbacks arrive on its own thread; kvGPG hands every result to
// the receivers (kvGPGCbk) on the main thread, in its next Update.
//
// Cloud progress is never overwritten with a record that has not seen it: after each sign-in,
// SaveGame commits nothing until a load has succeeded (an empty snapshot counts) and the
// receiver that merged it into the local record has called CloudMerged. A commit is made only
// over the snapshot version this device merged last; when another device committed meanwhile,
// the snapshot is loaded again to be merged, and the receiver's next save commits. A read that
// comes back empty while the snapshot's metadata says it holds progress is a failed load. A
// damaged snapshot is set aside (kept, never deleted), and the local record takes its place.
// Commits run one at a time; bytes given while one runs wait, and only the newest is committed
// next. While signed in, failed loads and commits are tried again with a growing delay.
#include <atomic>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "framework/core/kvManager.h"
#include "framework/online/kvGPGProvider.h"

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
    using ProviderFactory = std::function<std::unique_ptr<kvGPGProvider>()>;

    kvGPG();
    ~kvGPG() override;

    // Builds the services from the provider factory (the desktop provider when none is set).
    void Install() override;
    void Uninstall() override;
    void Update(float dt) override;

    void Connect();
    void Disconnect();
    // Nothing (and no error) without services or while the player is not signed in.
    void SaveGame(const std::vector<uint8_t>& bytes, const std::string& description = "", int progress = 0,
                  float playTime = 0.0f, const std::string& name = "");
    // The description is made when the commit starts, once the text table has been read.
    using Describe = std::function<std::string()>;
    void SaveGame(const std::vector<uint8_t>& bytes, Describe describe, int progress, float playTime,
                  const std::string& name);
    void LoadGame(const std::string& name = "");
    // Called by the receiver that folded the loaded data into the local record; opens commits.
    // Ignored (logged) when no load has succeeded since the last sign-in.
    void CloudMerged();
    bool CanCommit() const { return _cloudMerged; }
    // The receiver found the loaded data damaged (it lost part of the progress): the snapshot is
    // set aside before anything replaces it, then delivered again as an empty load.
    void SetAsideLoaded();
    // Failed loads and commits waiting for their next try are tried now (back in the foreground).
    void RetryNow();
    // The last load replaced a damaged snapshot by an empty one (set by the load's delivery).
    bool LoadSetAsideDamaged() const { return _loadSetAside; }
    // Seconds until the next try of a failed load or commit; negative when none waits.
    float LoadRetryIn() const { return _loadRetryIn; }
    float CommitRetryIn() const { return _commitRetryIn; }

    static constexpr float FIRST_RETRY_SECONDS = 2.0f;
    static constexpr float LAST_RETRY_SECONDS = 300.0f;

    kvGPGConnectionState GetConnectionState() const { return kvGPGConnectionState(_connectionState.load()); }
    bool IsLoading() const { return _loading.load(); }
    bool IsSaving() const { return _saving.load(); }
    kvGPGProvider* GetServices() const { return _services.get(); }

    // The host's activity result, passed to the running provider (from the host's thread: the
    // provider is reached under a lock of its own, never through Get). Logged.
    static void OnActivityResult(const kvActivityResult& result);

    // Class-wide: receivers may register before the instance exists.
    static void AddCallbacks(kvGPGCbk* callbacks);
    static void RemoveCallbacks(kvGPGCbk* callbacks);
    static const char* _ConnStateToStr(int state);

    // The SDK's authentication callbacks (provider thread).
    void OnAuthActionStarted(kvGPGAuthOperation operation);
    void OnAuthActionFinished(kvGPGAuthOperation operation, bool success, const std::string& status);

    // Read and written by one thread at a time, or as single atomic values (the main menu reads
    // the state and the flags every frame).
    std::atomic<int32_t> _connectionState{GPG_UNKNOWN};
    std::atomic<bool> _loading{false};
    std::atomic<bool> _saving{false};
    std::atomic<bool> _signInRequested{false};
    // Main thread only: filled from the load result in Update.
    std::vector<uint8_t> _loadedData;
    int64_t _lastModified = 0;
    bool _loadOk = false;
    bool _saveOk = false;
    // Versions of the snapshot last loaded and last merged (or committed) by this device.
    uint64_t _loadedVersion = 0;
    uint64_t _mergedVersion = 0;

    static std::list<kvGPGCbk*> _callbacks;
    static ProviderFactory Factory;
    static kvGPG* Get;

private:
    struct SaveRequest {
        std::vector<uint8_t> bytes;
        kvGPGSnapshot snapshot;
        Describe describe;
        uint64_t overVersion = 0;  // the version merged: the only one this commit may replace
    };
    struct SaveResult {
        kvGPGCommitResult result = GPG_COMMIT_FAILED;
        uint64_t version = 0;  // the new version, after a commit
        std::shared_ptr<SaveRequest> request;
    };
    struct LoadResult {
        bool ok = false;
        bool setAside = false;
        std::vector<uint8_t> bytes;
        int64_t lastModifiedMs = 0;
        uint64_t version = 0;
    };
    struct ConnectionEvent {
        bool signOut = false;
        bool ok = false;
        bool requested = false;  // asked for by the player, not the silent sign-in at start
        // The provider's status of a failed sign-in; the localized message around it is made on
        // the main thread, where the text table lives.
        std::string status;
    };

    // Logged, so every step the main menu could show is on record.
    void _SetConnectionState(kvGPGConnectionState state);
    void _StartCommit();
    void _ResetMerge();
    void _PostLoad(const std::string& name, bool setAsideVersion, uint64_t version);
    void _DeliverSave(SaveResult& result);
    void _DeliverLoad(LoadResult& result);
    void _UpdateRetries(float dt);
    static float _NextBackoff(float& backoff);

    std::unique_ptr<kvGPGProvider> _services;
    // Hand-over from the provider's thread, under _mutex.
    std::mutex _mutex;
    std::vector<ConnectionEvent> _connectionEvents;
    std::vector<SaveResult> _saveResults;
    std::vector<LoadResult> _loadResults;
    // Main thread only.
    bool _commitRunning = false;
    bool _hasWaitingSave = false;
    SaveRequest _waitingSave;
    int _loadsRunning = 0;
    bool _loadedSinceSignIn = false;
    bool _cloudMerged = false;
    bool _loadSetAside = false;
    std::shared_ptr<SaveRequest> _failedSave;  // tried again when _commitRetryIn runs out
    float _loadRetryIn = -1.0f;
    float _commitRetryIn = -1.0f;
    float _loadBackoff = FIRST_RETRY_SECONDS;
    float _commitBackoff = FIRST_RETRY_SECONDS;
};
