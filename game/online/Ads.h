#pragma once
// The game's ad policy: when an interstitial may be loaded and shown (time played since the last
// one, an optional daily cap), the pacing counters in the progress record, the play mode's
// callback when the ad is over, and the screen share of the banner zone.
//
// An interstitial counts as viewed (and restarts the gap) only once it reached the screen. The
// close callback runs once: when the ad closes, and also when it fails to show or is abandoned,
// so the play mode always gets control back.
#include <functional>
#include <memory>

#include "framework/core/kvManager.h"
#include "framework/online/kvAds.h"

struct AdsSaveData;

class Ads : public kvManager {
public:
    Ads();
    ~Ads() override;

    void Update(float dt) override;
    bool WantToPlayInterstitial();
    // True when the interstitial is on its way; `callback` runs once it is over (closed, failed
    // or abandoned). False at once otherwise: the caller goes on by itself.
    bool PlayInterstitialIfAvailable(std::function<void()> callback);
    static void AdsCallback(kvAdType kind, kvAdsEvent event, Ads& ads);
    float GetBannerTopAsRatio();

    std::function<void()> _interstitialCallback;
    std::function<void()> _rewardedCallback;

    // Day of the year (0-365) of the local date; tests replace it.
    static std::function<int()> DayOfYear;
    static Ads* Get;

    // The progress record's counters (this run's own when there is no record).
    AdsSaveData& Data();

private:
    bool _PacingHolds(int offsetSeconds);
    void _EndInterstitial();
    std::unique_ptr<AdsSaveData> _ownData;
};
