#pragma once
// Ads: one state machine per kind (interstitial, rewarded video, banner) over the ad SDK
// (kvAdProvider). Each ad initialises, loads on request, shows on request, and after a failure
// waits 30 s and starts again. Only kinds with an ad-unit id are active.
#include <functional>
#include <memory>
#include <string>

#include "engine/base/Types.h"
#include "framework/core/kvManager.h"
#include "framework/online/kvAdProvider.h"

enum kvAdsEvent : int {
    ADSEVENT_CLOSED = 0,       // "closed_ad": the ad left the screen
    ADSEVENT_REWARD = 1,       // "reward"
    ADSEVENT_SHOWN = 2,        // the ad reached the screen
    ADSEVENT_SHOW_FAILED = 3,  // a show request ended without a close: it failed or was abandoned
};

enum kvAdState : int {
    ADSTATE_DISABLED = 0,
    ADSTATE_FAILURE = 1,
    ADSTATE_TO_INITIALIZE = 2,
    ADSTATE_INITIALIZING = 3,
    ADSTATE_INITIALIZED = 4,
    ADSTATE_LOADING_AD = 5,
    ADSTATE_LOADED_AD = 6,
    ADSTATE_LAUNCHED_AD = 7,
    ADSTATE_SHOWING_AD = 8,
    ADSTATE_SHOWED_AD = 9,
};

const char* kvAdTypeName(int type);
const char* kvAdStateName(int state);
const char* kvAdsEventName(int event);

class kvAdBase {
public:
    static constexpr float FAILURE_RETRY_SECONDS = 30.0f;
    static constexpr float SHOWING_TIMEOUT_SECONDS = 180.0f;

    kvAdBase(kvAdType type, const std::string& adUnitId, bool sdkFailed);
    virtual ~kvAdBase() = default;

    bool Load();
    void Show();
    void Hide();
    kvAdState GetState() const { return state; }
    void _Event(kvAdsEvent event);

    virtual engine::Rect GetBannerAdRect() { return engine::Rect(); }
    // One frame: the state machine runs until it rests, with dt counted once.
    virtual void Update(float dt);
    virtual void _SetState(kvAdState next);
    virtual void _UpdateStateMachine(float dt);
    virtual kvAdState _GetNextAdState() { return ADSTATE_INITIALIZING; }
    virtual void _Load() {}
    virtual bool _Show() { return false; }
    virtual bool _Hide() { return false; }
    virtual void _Initialize() {}
    virtual bool _InitializationComplete(std::string& result) { result = "Success"; return true; }
    virtual bool _AdLoaded(std::string& result) { result = "Success"; return true; }
    virtual bool _AdShowed(std::string& result) { result = "Success"; return true; }
    virtual bool _AdClosed() { return false; }

    kvAdType type;
    std::string adUnitId;
    kvAdState state;
    bool loadRequested = false;
    bool showRequested = false;
    bool hideRequested = false;
    float stateTime = 0.0f;
    std::string initResult, loadResult, showResult;

protected:
    void _Report(const std::string& result);
};

// An ad over one SDK object of the provider.
class kvAdSdk : public kvAdBase {
public:
    kvAdSdk(kvAdProvider* provider, kvAdType type, const std::string& adUnitId, bool sdkFailed);
    ~kvAdSdk() override;

    engine::Rect GetBannerAdRect() override { return _bannerRect; }
    void Update(float dt) override;
    kvAdState _GetNextAdState() override;
    void _Initialize() override;
    void _Load() override;
    bool _Show() override;
    bool _Hide() override;
    bool _InitializationComplete(std::string& result) override;
    bool _AdLoaded(std::string& result) override;
    bool _AdShowed(std::string& result) override;
    bool _AdClosed() override { return adClosed; }

    // The SDK's future as a result text; false while it is pending.
    static bool _CheckFutureCompleted(const kvAdFuture& future, std::string& result);

    bool adClosed = false;

private:
    void _Create();
    kvAdProvider* _provider;
    std::unique_ptr<kvAdSdkObject> _object;
    engine::Rect _bannerRect;
    int _rewards = 0;
};

class kvAds : public kvManager {
public:
    using ProviderFactory = std::function<std::unique_ptr<kvAdProvider>()>;
    using EventCallback = std::function<void(kvAdType, kvAdsEvent)>;

    kvAds();
    ~kvAds() override;

    void Install() override;
    void Uninstall() override;
    void Update(float dt) override;
    kvAdBase* Ad(int type);
    kvAdProvider* GetProvider() const { return _provider.get(); }

    EventCallback _eventCallback;

    static std::string AdMobId, InterstitialId, RewardedId, BannerId;
    static ProviderFactory Factory;
    static kvAds* Get;

private:
    std::unique_ptr<kvAdProvider> _provider;
    std::unique_ptr<kvAdBase> _rewarded, _interstitial, _banner;
};
