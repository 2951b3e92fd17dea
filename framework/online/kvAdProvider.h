#pragma once
// The ad SDK that kvAds drives, one object per ad. Modelled on the AdMob SDK for native code:
// every call answers at once and its outcome is polled later through the call's last-result
// future; the SDK tells its listener when an ad leaves the screen or earns a reward. Everything
// is called and polled on the main thread, once per frame.
#include <functional>
#include <memory>
#include <string>

#include "engine/base/Types.h"

enum kvAdType : int { ADTYPE_INTERSTITIAL = 0, ADTYPE_REWARDED = 1, ADTYPE_BANNER = 2 };

// The SDK's error codes; 0 is success.
enum kvAdError : int {
    ADERROR_NONE = 0,
    ADERROR_UNINITIALIZED = 1,
    ADERROR_ALREADY_INITIALIZED = 2,
    ADERROR_LOAD_IN_PROGRESS = 3,
    ADERROR_INTERNAL_ERROR = 4,
    ADERROR_INVALID_REQUEST = 5,
    ADERROR_NETWORK_ERROR = 6,
    ADERROR_NO_FILL = 7,
    ADERROR_NO_WINDOW_TOKEN = 8,
};

struct kvAdFuture {
    enum EStatus { INVALID, PENDING, COMPLETE };
    EStatus status = INVALID;
    int error = ADERROR_NONE;
};

class kvAdSdkObject {
public:
    // Presentation state 0: the ad is hidden (it left the screen).
    using PresentationListener = std::function<void(int state)>;

    virtual ~kvAdSdkObject() = default;
    virtual void Initialize() = 0;
    virtual void LoadAd() = 0;
    virtual void Show() = 0;
    virtual void Hide() = 0;
    virtual kvAdFuture InitializeLastResult() = 0;
    virtual kvAdFuture LoadAdLastResult() = 0;
    virtual kvAdFuture ShowLastResult() = 0;
    virtual void SetListener(PresentationListener presentation, std::function<void()> reward) = 0;
    // Banners: where the banner is on the screen (empty until known).
    virtual engine::Rect BoundingBox() = 0;
};

class kvAdProvider {
public:
    virtual ~kvAdProvider() = default;
    // 0 when the SDK started.
    virtual int Initialize(const std::string& appId) = 0;
    virtual std::unique_ptr<kvAdSdkObject> Create(kvAdType type, const std::string& adUnitId) = 0;
    // Advances the SDK's own work (network, timers, screens) by one frame.
    virtual void Update(float dt) = 0;
};
