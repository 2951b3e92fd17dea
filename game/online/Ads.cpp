/*
 * Decides when ads are requested and shown. Update handles the change of day and the play-time
 * clock, remembers the banner's rectangle and requests the interstitial and rewarded ads that are
 * neither loading nor loaded. Showing goes through PlayInterstitialIfAvailable, and the outcome
 * comes back through AdsCallback, which updates the counters and releases the stored callback.
 * Both paths share the counters that Data returns.
 */
#include "game/online/Ads.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <ctime>

#include "engine/platform/Director.h"
#include "engine/platform/View.h"
#include "framework/core/kvSingleton.h"
#include "game/online/Config.h"
#include "game/progress/SaveLegacy.h"

namespace {
const char* const kTag = "Ads";
// The interstitial is requested this long before it may be shown, so it is usually ready.
constexpr int kLoadAheadSeconds = 60;

int LocalDayOfYear() {
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    if (!localtime_r(&now, &tm)) return 0;
    return tm.tm_yday;
}

int Param(const char* name) { return Config::Get ? Config::Get->GetParam(name) : 0; }
}  // namespace

std::function<int()> Ads::DayOfYear = LocalDayOfYear;
Ads* Ads::Get = nullptr;

Ads::Ads() { kvRegisterSingleton(Get, this, kTag, "already a singleton"); }

Ads::~Ads() { kvUnregisterSingleton(Get, this); }

AdsSaveData& Ads::Data() {
    // The record is looked up afresh on each call, so a reference taken before a record exists
    // points to this run's own counters, not to the record's.
    if (SaveLegacy::Get) return SaveLegacy::Get->adsData;
    if (!_ownData) _ownData = std::make_unique<AdsSaveData>();
    return *_ownData;
}

// A negative offset relaxes the gap. With a gap of 60, offset -60 already passes at 0 seconds
// played, while offset 0 needs 60 whole seconds: 59.9 is floored to 59 and fails.
bool Ads::_PacingHolds(int offsetSeconds) {
    AdsSaveData& data = Data();
    int cap = Param("INTERSTITIAL_ADS_PER_DAY");
    // A cap of 0 or less means no daily limit. With a cap of 3, the third view of the day blocks a
    // fourth.
    if (cap >= 1 && data.interstitialsViewedToday >= cap) return false;
    int gap = Param("GAME_TIME_BETWEEN_ADS_SECONDS");
    // In 64 bits and doubles: no parameter or play time can overflow the comparison.
    return std::floor(double(data.secondsSinceLastAd)) >= double(int64_t(offsetSeconds) + int64_t(gap));
}

void Ads::Update(float dt) {
    AdsSaveData& data = Data();
    int day = DayOfYear ? DayOfYear() : 0;
    // Tests for a different day, not a later one, so a clock that is set back clears the counters
    // too.
    if (day != data.currentDay) {
        data.rewardedViewedToday = 0;
        data.interstitialsViewedToday = 0;
        data.currentDay = day;
    }
    data.secondsSinceLastAd += dt;
    kvAds* ads = kvAds::Get;
    if (ads == nullptr) return;
    if (kvAdBase* banner = ads->Ad(ADTYPE_BANNER)) {
        engine::Rect r = banner->GetBannerAdRect();
        bool empty = r.size.width == 0 && r.size.height == 0 && r.origin.x == 0 && r.origin.y == 0;
        // An all-zero rectangle is ignored, so GetBannerTopAsRatio keeps working from the last
        // real one.
        if (!empty) data.bannerRect = r;
    }
    for (kvAdType kind : {ADTYPE_INTERSTITIAL, ADTYPE_REWARDED}) {
        kvAdBase* ad = ads->Ad(kind);
        if (ad == nullptr) continue;
        kvAdState state = ad->GetState();
        if (state == ADSTATE_LOADING_AD || state == ADSTATE_LOADED_AD) continue;
        // Only the interstitial waits for the pacing. Once its daily cap is reached it is not
        // requested again until the day changes.
        if (kind == ADTYPE_INTERSTITIAL && !_PacingHolds(-kLoadAheadSeconds)) continue;
        ad->Load();
    }
}

bool Ads::WantToPlayInterstitial() {
    kvAdBase* ad = kvAds::Get ? kvAds::Get->Ad(ADTYPE_INTERSTITIAL) : nullptr;
    return ad && ad->GetState() == ADSTATE_LOADED_AD && _PacingHolds(0);
}

bool Ads::PlayInterstitialIfAvailable(std::function<void()> callback) {
    if (!WantToPlayInterstitial()) {
        _interstitialCallback = nullptr;
        return false;
    }
    // Stored before Show, so that an end reported during that call would still find it.
    _interstitialCallback = std::move(callback);
    kvAds::Get->Ad(ADTYPE_INTERSTITIAL)->Show();
    return true;
}

void Ads::_EndInterstitial() {
    // Taken out before the call: the callback may ask for the next ad.
    std::function<void()> callback = std::move(_interstitialCallback);
    _interstitialCallback = nullptr;
    if (callback) callback();
}

void Ads::AdsCallback(kvAdType kind, kvAdsEvent event, Ads& ads) {
    if (kind == ADTYPE_REWARDED && event == ADSEVENT_REWARD) {
        if (ads._rewardedCallback) ads._rewardedCallback();
        ++ads.Data().rewardedViewedToday;
    } else if (kind == ADTYPE_INTERSTITIAL && event == ADSEVENT_SHOWN) {
        ads.Data().InterstitialViewed();
    } else if (kind == ADTYPE_INTERSTITIAL && (event == ADSEVENT_CLOSED || event == ADSEVENT_SHOW_FAILED)) {
        ads._EndInterstitial();
    }
}

float Ads::GetBannerTopAsRatio() {
    engine::Director& director = engine::Director::Get();
    engine::View* view = director.GetView();
    if (view == nullptr) return 0.0f;
    engine::Size frame = view->GetFrameSize();
    engine::Vec2 origin = view->GetVisibleOrigin();
    engine::Size visible = view->GetVisibleSize();
    if (visible.height <= 0) return 0.0f;
    engine::Rect b = Data().bannerRect;
    // Until a banner height is known, a strip at the bottom of the frame stands in. For a 350 x
    // 700 frame that is fully visible, h is 50 and y is 650, and the result is 50 / 700, about
    // 0.07. The visible origin cancels out in this case.
    if (b.size.height == 0) {
        float h = frame.width * 50.0f / 350.0f;
        b = engine::Rect(0, frame.height - h - origin.y, frame.width, h);
    }
    return std::max((frame.height - b.origin.y - origin.y) / visible.height, 0.0f);
}
