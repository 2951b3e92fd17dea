#pragma once
// The desktop stand-in for the AdMob SDK. Ads "load" after a delay and can be told to fail with
// any of the SDK's error codes; an interstitial or rewarded video "shows" as a house card of our
// own over the whole window, closed by a click or when its time is up (a rewarded video earns
// its reward only when watched to the end). Everything runs on the main thread in Update.
#include <memory>
#include <string>
#include <vector>

#include "engine/base/RefPtr.h"
#include "framework/online/kvAdProvider.h"

namespace engine {
class Node;
class EventListenerTouchOneByOne;
}  // namespace engine

struct kvAdsDesktopOptions {
    bool sdkFails = false;         // the SDK does not start: every ad stays disabled
    float initDelay = 0.1f;        // seconds
    float loadDelay = 1.0f;
    int loadError = ADERROR_NONE;  // error code of every load
    int showError = ADERROR_NONE;  // error code of every show
    float cardSeconds = 5.0f;      // how long the house card stays up unless clicked
    bool neverReportClose = false; // the card goes away but the SDK never says so
};

class kvAdsDesktop : public kvAdProvider {
public:
    // Node name of the house card in the running scene.
    static constexpr const char* CARD_NAME = "house_ad";

    explicit kvAdsDesktop(kvAdsDesktopOptions options);
    // The ad objects it made must be gone first (kvAds deletes its ads before the provider).
    ~kvAdsDesktop() override;

    int Initialize(const std::string& appId) override;
    std::unique_ptr<kvAdSdkObject> Create(kvAdType type, const std::string& adUnitId) override;
    void Update(float dt) override;

    kvAdsDesktopOptions& Options() { return _options; }
    bool IsCardShown() const { return _card != nullptr; }
    // Closes the card as a click on it would.
    void CloseCard();

    class Object;

private:
    friend class Object;
    void _OpenCard(Object* owner);
    void _CloseCard(bool watched);
    void _Forget(Object* object);

    kvAdsDesktopOptions _options;
    double _clock = 0.0;
    std::vector<Object*> _objects;
    engine::RefPtr<engine::Node> _card;
    engine::RefPtr<engine::EventListenerTouchOneByOne> _cardListener;
    Object* _cardOwner = nullptr;
    float _cardTime = 0.0f;
};
