/*
 * Gathers the desktop's online switches into one shared scenario and installs it. Apply writes one
 * switch at a time, either a single field or a whole JSON file, and Install hands the same object
 * on, so the switches are applied first. A false from Apply does not undo a field already written,
 * so the caller should stop there.
 */
#include "src/OnlineSwitches.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "framework/online/kvOnlineScenario.h"

namespace OnlineSwitches {
namespace {

kvOnlineScenario& Scenario() {
    static kvOnlineScenario scenario;
    return scenario;
}

// The whole text must be a number from 0 to `max`: "2.5" passes, while "2.5s" stops at the s and
// fails. The range test is negated as a whole so that NaN, which fails both comparisons, is
// refused too. `out` is left alone on failure.
bool Count(const std::string& text, double max, double& out) {
    char* end = nullptr;
    double value = std::strtod(text.c_str(), &end);
    if (end == text.c_str() || *end != '\0' || !(value >= 0 && value <= max)) return false;
    out = value;
    return true;
}

bool ReadScenario(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "could not read the online scenario %s\n", path.c_str());
        return false;
    }
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string error;
    if (!Scenario().ReadJson(text, error)) {
        std::fprintf(stderr, "malformed online scenario %s: %s\n", path.c_str(), error.c_str());
        return false;
    }
    return true;
}

}  // namespace

bool Apply(const std::string& arg, const char* given) {
    kvOnlineScenario& s = Scenario();
    const std::string value = given != nullptr ? given : "";
    double number = 0;
    if (arg == "--online") return ReadScenario(value);
    if (arg == "--ads-fail" || arg == "--ads-show-fail") {
        const int code = kvOnlineScenario::AdErrorFromText(value);
        (arg == "--ads-fail" ? s.ads.loadError : s.ads.showError) = code;
        return code >= 0;
    }
    if (arg == "--ads-delay" || arg == "--ads-card") {
        const bool ok = Count(value, 3600, number);
        (arg == "--ads-delay" ? s.ads.loadDelay : s.ads.cardSeconds) = float(number);
        return ok;
    }
    if (arg == "--ads-never-close") {
        s.ads.neverReportClose = true;
        return true;
    }
    if (arg == "--cloud-dir") {
        s.cloud.folder = value;
        return true;
    }
    if (arg == "--cloud-delay") {
        // The cast drops a fraction, so "250.9" gives 250, and the upper limit keeps the value
        // within an int.
        const bool ok = Count(value, 600000, number);
        s.cloud.delayMs = int(number);
        return ok;
    }
    if (arg == "--cloud-sign-in") {
        // Any other text also selects SIGN_IN_OK here; the return below is what refuses it.
        s.cloud.signIn = value == "fail"     ? kvGPGDesktopOptions::SIGN_IN_FAIL
                         : value == "cancel" ? kvGPGDesktopOptions::SIGN_IN_CANCEL
                                             : kvGPGDesktopOptions::SIGN_IN_OK;
        return value == "ok" || value == "fail" || value == "cancel";
    }
    if (arg == "--cloud-fail-read" || arg == "--cloud-fail-commit") {
        const bool ok = Count(value, 1000000, number);
        (arg == "--cloud-fail-read" ? s.cloud.failReads : s.cloud.failCommits) = int(number);
        return ok;
    }
    if (arg == "--cloud-empty-first") {
        s.cloud.emptyFirstSnapshot = true;
        return true;
    }
    if (arg == "--cloud-connect") {
        s.cloud.signInAtStart = true;
        return true;
    }
    return false;
}

void Install() { Scenario().Install(); }

}  // namespace OnlineSwitches
