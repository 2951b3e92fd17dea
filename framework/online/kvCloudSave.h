#pragma once
// Cloud save through a provider. The one provider here sits on kvGPG: it keeps the last error of
// a failed sign-in or save for the cloud dialog and reports failed loads and saves to analytics.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "framework/core/kvContent.h"
#include "framework/core/kvManager.h"
#include "framework/online/kvGPG.h"

class kvCloudSaveInterface {
public:
    virtual ~kvCloudSaveInterface() = default;
    virtual void Install() {}
    virtual void Uninstall() {}
    virtual void Update(float dt) { (void)dt; }
    virtual void SaveToCloud(const std::vector<uint8_t>& bytes, float playTime) = 0;
    virtual void LoadFromCloud() = 0;
    virtual bool IsConnected() = 0;
    virtual bool IsDisconnected() = 0;
    virtual bool IsLoading() = 0;
    virtual bool IsSaving() = 0;
    virtual bool IsSupported() { return true; }
    virtual void Connect() = 0;
    virtual void Disconnect() = 0;
    virtual bool CanDisconnect() { return true; }
    virtual std::string GetLocId() = 0;
};

class kvCloudSaveGPGInterface : public kvCloudSaveInterface, public kvGPGCbk {
public:
    void SaveToCloud(const std::vector<uint8_t>& bytes, float playTime) override;
    void LoadFromCloud() override;
    bool IsConnected() override;
    bool IsDisconnected() override;
    bool IsLoading() override;
    bool IsSaving() override;
    void Connect() override;
    void Disconnect() override;
    std::string GetLocId() override { return "cs_gpg"; }

    void kvGPGGameLoaded(bool ok) override;
    void kvGPGGameSaved(bool ok) override;
    void kvGPGConnected(bool ok, const std::string& message) override;

    // The text "cloudsave_playtime_hours" with its count placeholder filled by the whole hours.
    static std::string PlayTimeDescription(float playTime);
};

class kvCloudSave : public kvManager {
public:
    using LoadCallback = std::function<void(const std::vector<std::vector<uint8_t>>&, bool)>;

    kvCloudSave();
    ~kvCloudSave() override;

    void Install() override;
    void Uninstall() override;
    void Update(float dt) override;

    void Connect();
    void Disconnect();
    std::string GetLocId();
    void SetLastError(const std::string& error) { _lastError = error; }
    const std::string& GetLastError() const { return _lastError; }
    void SaveToCloud(const std::vector<uint8_t>& bytes, float playTime);
    bool LoadFromCloud(LoadCallback callback);
    void SavingCompleted(bool ok);
    void _Event(const std::string& info);
    bool _LoadFromCloud(LoadCallback callback, bool fromUpdate);

    std::unique_ptr<kvCloudSaveInterface> _provider;
    bool _loadRequested = false;
    LoadCallback _loadCallback;
    std::string _lastError;

    static kvCloudSave* Get;
};

// A start-up content that, in an instant app, holds the loading screen up to 3 s while a cloud
// load runs, so a copy arriving in time is merged before the first screen.
class kvCloudSaveContent : public kvContent {
public:
    static constexpr float MAX_WAIT_SECONDS = 3.0f;
    kvCloudSaveContent() : kvContent("CloudSave", true, 0.0f) {}
    void Load() override;
    void LoadUpdate(float dt) override;

private:
    void _Decide();
};
