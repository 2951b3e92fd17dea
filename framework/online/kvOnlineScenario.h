#pragma once
// How the desktop stand-ins of the online services behave in a run: delays, failures and the
// shared snapshot folder, from a JSON scenario file or single switches of the desktop program.
// Installing a scenario gives kvGPG and kvAds their desktop providers with these settings.
//
// Scenario file (every member optional):
//   {"ads":   {"load_delay": 1.0, "init_delay": 0.1, "load_error": "NoFill", "show_error": 0,
//              "card_seconds": 5, "never_close": false, "sdk_fails": false},
//    "cloud": {"folder": "/path/shared", "delay_ms": 0, "sign_in": "ok" | "fail" | "cancel",
//              "fail_reads": 0, "fail_commits": 0, "fail_opens": 0, "empty_first_snapshot": false,
//              "sign_in_at_start": false}}
// Error codes are the SDK's numbers or names ("NoFill", "NetworkError", "InternalError", ...).
#include <string>

#include "framework/online/kvAdsDesktop.h"
#include "framework/online/kvGPGDesktop.h"

struct kvOnlineScenario {
    kvAdsDesktopOptions ads;
    kvGPGDesktopOptions cloud;

    // False (with the reason) when the text is not a scenario; the scenario is then unchanged.
    bool ReadJson(const std::string& text, std::string& error);
    // An ad error code from its number or SDK name; -1 when unknown.
    static int AdErrorFromText(const std::string& text);
    // Sets the provider factories of kvGPG and kvAds to desktop providers with these settings.
    void Install() const;
};
