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

bool Value(int argc, char** argv, int& i, std::string& out) {
    if (i + 1 >= argc || argv[i + 1][0] == '\0') return false;
    out = argv[++i];
    return true;
}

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

bool Parse(int argc, char** argv, int& i, bool& ok) {
    const std::string arg = argv[i];
    kvOnlineScenario& s = Scenario();
    std::string value;
    double number = 0;
    ok = true;
    if (arg == "--online") {
        ok = Value(argc, argv, i, value) && ReadScenario(value);
    } else if (arg == "--ads-fail" || arg == "--ads-show-fail") {
        ok = Value(argc, argv, i, value);
        int code = ok ? kvOnlineScenario::AdErrorFromText(value) : -1;
        ok = code >= 0;
        (arg == "--ads-fail" ? s.ads.loadError : s.ads.showError) = code;
    } else if (arg == "--ads-delay" || arg == "--ads-card") {
        ok = Value(argc, argv, i, value) && Count(value, 3600, number);
        (arg == "--ads-delay" ? s.ads.loadDelay : s.ads.cardSeconds) = float(number);
    } else if (arg == "--ads-never-close") {
        s.ads.neverReportClose = true;
    } else if (arg == "--cloud-dir") {
        ok = Value(argc, argv, i, s.cloud.folder);
    } else if (arg == "--cloud-delay") {
        ok = Value(argc, argv, i, value) && Count(value, 600000, number);
        s.cloud.delayMs = int(number);
    } else if (arg == "--cloud-sign-in") {
        ok = Value(argc, argv, i, value) && (value == "ok" || value == "fail" || value == "cancel");
        s.cloud.signIn = value == "fail"     ? kvGPGDesktopOptions::SIGN_IN_FAIL
                         : value == "cancel" ? kvGPGDesktopOptions::SIGN_IN_CANCEL
                                             : kvGPGDesktopOptions::SIGN_IN_OK;
    } else if (arg == "--cloud-fail-read" || arg == "--cloud-fail-commit") {
        ok = Value(argc, argv, i, value) && Count(value, 1000000, number);
        (arg == "--cloud-fail-read" ? s.cloud.failReads : s.cloud.failCommits) = int(number);
    } else if (arg == "--cloud-empty-first") {
        s.cloud.emptyFirstSnapshot = true;
    } else if (arg == "--cloud-connect") {
        s.cloud.signInAtStart = true;
    } else {
        return false;
    }
    return true;
}

void Install() { Scenario().Install(); }

const char* Help() {
    return "online stand-ins (to reach every path of the ads and the cloud by hand):\n"
           "  --online FILE         a scenario file (see framework/online/kvOnlineScenario.h)\n"
           "  --ads-fail CODE       every ad load fails with this SDK error (a number or a name: NoFill ...)\n"
           "  --ads-show-fail CODE  every show fails with this error\n"
           "  --ads-delay SECONDS   how long a load takes\n"
           "  --ads-card SECONDS    how long the house card stays up\n"
           "  --ads-never-close     the card goes away but the ad never reports its close\n"
           "  --cloud-dir DIR       the snapshot folder (profiles given the same one share their cloud)\n"
           "  --cloud-delay MS      added before every cloud step\n"
           "  --cloud-sign-in ok|fail|cancel  how signing in ends\n"
           "  --cloud-fail-read N   the next N snapshot reads fail\n"
           "  --cloud-fail-commit N the next N snapshot commits fail\n"
           "  --cloud-empty-first   the first read finds an empty snapshot\n";
}

const char* Usage() {
    return "                [--online FILE] [--ads-fail CODE] [--ads-show-fail CODE] [--ads-delay S] [--ads-card S]\n"
           "                [--ads-never-close] [--cloud-dir DIR] [--cloud-delay MS] [--cloud-sign-in ok|fail|cancel]\n"
           "                [--cloud-fail-read N] [--cloud-fail-commit N] [--cloud-empty-first] [--cloud-connect]\n";
}

}  // namespace OnlineSwitches
