/*
 * Points the static ids and Factory of kvAds at test values for as long as a DesktopAds lives.
 * Factory captures that object's address, so the object must outlive each call to it.
 */
#pragma once
// kvAds over the desktop ad provider in tests, with the frame time of the headless backend.
#include <memory>
#include <string>
#include <vector>

#include "framework/online/kvAds.h"
#include "framework/online/kvAdsDesktop.h"

class DesktopAds {
public:
    static constexpr float DT = 1.0f / 60.0f;

    explicit DesktopAds(kvAdsDesktopOptions options = kvAdsDesktopOptions()) : _options(options) {
        // The destructor reads these back by index, so both must keep the same order.
        _saved = {kvAds::AdMobId, kvAds::InterstitialId, kvAds::RewardedId, kvAds::BannerId};
        kvAds::AdMobId = "app";
        kvAds::InterstitialId = "interstitial-unit";
        kvAds::RewardedId = "";
        kvAds::BannerId = "";
        kvAds::Factory = [this]() {
            auto provider = std::make_unique<kvAdsDesktop>(_options);
            _provider = provider.get();
            return std::unique_ptr<kvAdProvider>(std::move(provider));
        };
    }
    ~DesktopAds() {
        kvAds::Factory = nullptr;
        kvAds::AdMobId = _saved[0];
        kvAds::InterstitialId = _saved[1];
        kvAds::RewardedId = _saved[2];
        kvAds::BannerId = _saved[3];
    }
    DesktopAds(const DesktopAds&) = delete;
    DesktopAds& operator=(const DesktopAds&) = delete;

    kvAdsDesktop& Provider() { return *_provider; }
    kvAdsDesktopOptions& Options() { return _options; }

private:
    kvAdsDesktopOptions _options;
    // Not owned: null until Factory first runs, then the latest provider built, valid only while
    // whoever received it from Factory keeps it.
    kvAdsDesktop* _provider = nullptr;
    std::vector<std::string> _saved;
};
