/*
 * Builds the settings of the desktop ad and cloud providers from JSON and installs them as
 * factories. ReadJson checks every value into a copy of the scenario and replaces the scenario
 * only when all of them passed. Install then hands copies of the settings to kvAds and kvGPG, so
 * it has to run after the reading and before the providers are created.
 */
#include "framework/online/kvOnlineScenario.h"

#include <json/json.h>

#include <cstdlib>
#include <memory>

#include "framework/core/kvGenerics.h"
#include "framework/online/kvAds.h"
#include "framework/online/kvGPG.h"

namespace {
// The position of a name is its error code, so "NoFill" gives 7. Reordering the names changes the
// codes, and the loop in AdErrorFromText has to match their count.
const char* const kErrorNames[] = {"None",           "Uninitialized", "AlreadyInitialized", "LoadInProgress",
                                   "InternalError",  "InvalidRequest", "NetworkError",      "NoFill",
                                   "NoWindowToken"};

// A missing key counts as success and leaves `out` alone, which is how optional members keep their
// earlier values. Both limits are inclusive.
bool ReadNumber(const Json::Value& object, const char* key, double min, double max, double& out, std::string& error) {
    if (!object.isMember(key)) return true;
    const Json::Value& value = object[key];
    if (!value.isNumeric() || value.asDouble() < min || value.asDouble() > max) {
        error = std::string("bad value for ") + key;
        return false;
    }
    out = value.asDouble();
    return true;
}

bool ReadBool(const Json::Value& object, const char* key, bool& out, std::string& error) {
    if (!object.isMember(key)) return true;
    if (!object[key].isBool()) {
        error = std::string("bad value for ") + key;
        return false;
    }
    out = object[key].asBool();
    return true;
}

bool ReadError(const Json::Value& object, const char* key, int& out, std::string& error) {
    if (!object.isMember(key)) return true;
    const Json::Value& value = object[key];
    // A number is taken as it is and a string goes through the name lookup. Everything else, such
    // as true or 1.5, becomes -1 and is refused below together with negative numbers.
    int code = value.isIntegral() && value.isInt() ? value.asInt()
               : value.isString()                  ? kvOnlineScenario::AdErrorFromText(value.asString())
                                                   : -1;
    if (code < 0) {
        error = std::string("bad value for ") + key;
        return false;
    }
    out = code;
    return true;
}
}  // namespace

// Names are tried first and must match exactly, including case. Otherwise the whole text has to be
// a decimal number from 0 to 1000: "12" gives 12, while "12x" gives -1 because the parse stops at
// the x.
int kvOnlineScenario::AdErrorFromText(const std::string& text) {
    for (int i = 0; i < 9; ++i) {
        if (text == kErrorNames[i]) return i;
    }
    char* end = nullptr;
    long value = std::strtol(text.c_str(), &end, 10);
    // The test for an empty text is needed because strtol would report 0 for it with `end` on the
    // terminator, which would pass as the code for "None".
    if (text.empty() || *end != '\0' || value < 0 || value > 1000) return -1;
    return int(value);
}

bool kvOnlineScenario::ReadJson(const std::string& text, std::string& error) {
    Json::Value root;
    if (!kvGenerics::ReadJson(text, root, &error) || !root.isObject()) {
        if (error.empty()) error = "not a JSON object";
        return false;
    }
    // Starts from the current values, so members absent from the text keep them and several texts
    // can be applied one after another.
    kvOnlineScenario next = *this;
    const Json::Value& ads = root["ads"];
    const Json::Value& cloud = root["cloud"];
    // A missing section reads as null and is accepted; one present with another type, such as a
    // list, is refused.
    if ((!ads.isNull() && !ads.isObject()) || (!cloud.isNull() && !cloud.isObject())) {
        error = "\"ads\" and \"cloud\" must be objects";
        return false;
    }
    double number = 0;
    // Once a read has failed, the && chain skips the later ones, so `error` keeps the reason of
    // the first failure.
    bool ok = true;
    if (ads.isObject()) {
        // Loaded with the current value first, because the assignment after the read happens even
        // when the key is absent.
        number = next.ads.loadDelay;
        ok = ok && ReadNumber(ads, "load_delay", 0, 3600, number, error);
        next.ads.loadDelay = float(number);
        number = next.ads.initDelay;
        ok = ok && ReadNumber(ads, "init_delay", 0, 3600, number, error);
        next.ads.initDelay = float(number);
        number = next.ads.cardSeconds;
        ok = ok && ReadNumber(ads, "card_seconds", 0, 3600, number, error);
        next.ads.cardSeconds = float(number);
        ok = ok && ReadError(ads, "load_error", next.ads.loadError, error);
        ok = ok && ReadError(ads, "show_error", next.ads.showError, error);
        ok = ok && ReadBool(ads, "never_close", next.ads.neverReportClose, error);
        ok = ok && ReadBool(ads, "sdk_fails", next.ads.sdkFails, error);
    }
    if (ok && cloud.isObject()) {
        if (cloud.isMember("folder")) {
            if (!cloud["folder"].isString() || cloud["folder"].asString().empty()) {
                error = "bad value for folder";
                return false;
            }
            next.cloud.folder = cloud["folder"].asString();
        }
        if (cloud.isMember("sign_in")) {
            // A value that is not a string becomes a text no branch accepts, so it ends in the
            // same error as an unknown word.
            std::string signIn = cloud["sign_in"].isString() ? cloud["sign_in"].asString() : "";
            if (signIn == "ok") {
                next.cloud.signIn = kvGPGDesktopOptions::SIGN_IN_OK;
            } else if (signIn == "fail") {
                next.cloud.signIn = kvGPGDesktopOptions::SIGN_IN_FAIL;
            } else if (signIn == "cancel") {
                next.cloud.signIn = kvGPGDesktopOptions::SIGN_IN_CANCEL;
            } else {
                error = "bad value for sign_in";
                return false;
            }
        }
        // Each maximum fits an int, so the conversion in the loop cannot overflow. Fractions are
        // cut off: 2.7 becomes 2.
        struct {
            const char* key;
            int* out;
            double max;
        } counts[] = {{"delay_ms", &next.cloud.delayMs, 600000},
                      {"fail_reads", &next.cloud.failReads, 1000000},
                      {"fail_commits", &next.cloud.failCommits, 1000000},
                      {"fail_opens", &next.cloud.failOpens, 1000000}};
        for (auto& count : counts) {
            number = *count.out;
            ok = ok && ReadNumber(cloud, count.key, 0, count.max, number, error);
            *count.out = int(number);
        }
        ok = ok && ReadBool(cloud, "empty_first_snapshot", next.cloud.emptyFirstSnapshot, error);
        ok = ok && ReadBool(cloud, "sign_in_at_start", next.cloud.signInAtStart, error);
    }
    if (!ok) return false;
    *this = next;
    return true;
}

void kvOnlineScenario::Install() const {
    // The factories capture copies, so they stay valid after this scenario is gone. Later changes
    // to it take effect only through another Install.
    kvAdsDesktopOptions adOptions = ads;
    kvGPGDesktopOptions cloudOptions = cloud;
    kvAds::Factory = [adOptions]() { return std::unique_ptr<kvAdProvider>(new kvAdsDesktop(adOptions)); };
    kvGPG::Factory = [cloudOptions]() { return std::unique_ptr<kvGPGProvider>(new kvGPGDesktop(cloudOptions)); };
}
