// Scenario files of the online stand-ins: every setting read, and a bad file changing nothing.
#include "framework/online/kvOnlineScenario.h"

#include <gtest/gtest.h>

namespace {

// The first file gives each setting a value that can be recognised afterwards. The ad errors show
// both accepted forms, a name ("NoFill") and a number (4). A delay of 0 is the lowest one used
// here, and -1 is refused further down.
TEST(OnlineScenario, ReadsEverySettingAndRefusesBadFilesWhole) {
    kvOnlineScenario s;
    std::string error;
    ASSERT_TRUE(s.ReadJson(R"({"ads": {"load_delay": 2.5, "init_delay": 0, "load_error": "NoFill", "show_error": 4,
                                        "card_seconds": 1, "never_close": true, "sdk_fails": true},
                               "cloud": {"folder": "/tmp/shared", "delay_ms": 250, "sign_in": "cancel",
                                         "fail_reads": 1, "fail_commits": 2, "fail_opens": 3,
                                         "empty_first_snapshot": true, "sign_in_at_start": true}})",
                           error))
        << error;
    EXPECT_EQ(s.ads.loadDelay, 2.5f);
    EXPECT_EQ(s.ads.initDelay, 0.0f);
    EXPECT_EQ(s.ads.loadError, ADERROR_NO_FILL);
    EXPECT_EQ(s.ads.showError, ADERROR_INTERNAL_ERROR);
    EXPECT_EQ(s.ads.cardSeconds, 1.0f);
    EXPECT_TRUE(s.ads.neverReportClose);
    EXPECT_TRUE(s.ads.sdkFails);
    EXPECT_EQ(s.cloud.folder, "/tmp/shared");
    EXPECT_EQ(s.cloud.delayMs, 250);
    EXPECT_EQ(s.cloud.signIn, kvGPGDesktopOptions::SIGN_IN_CANCEL);
    EXPECT_EQ(s.cloud.failReads, 1);
    EXPECT_EQ(s.cloud.failCommits, 2);
    EXPECT_EQ(s.cloud.failOpens, 3);
    EXPECT_TRUE(s.cloud.emptyFirstSnapshot);
    EXPECT_TRUE(s.cloud.signInAtStart);

    // Two thousand nested arrays: a parser that recurses without a limit could run out of stack,
    // so the depth must end in an ordinary refusal. The string is named because the loop keeps
    // only a pointer to its characters.
    const std::string deep = "{\"ads\":" + std::string(2000, '[') + std::string(2000, ']') + "}";
    for (const char* bad : {deep.c_str(), "", "[]", "{\"ads\": 3}", R"({"ads": {"load_delay": -1}})",
                            R"({"ads": {"load_error": "Sometimes"}})", R"({"ads": {"never_close": 1}})",
                            R"({"cloud": {"sign_in": "maybe"}})", R"({"cloud": {"folder": ""}})",
                            R"({"cloud": {"delay_ms": "slow"}})", R"({"ads": {"load_delay": 9}, "cloud": {"fail_reads": -2}})"}) {
        // s still holds the good values, so a partial read would show. In the last file load_delay
        // 9 is valid and comes before the bad fail_reads; loadDelay must stay 2.5.
        kvOnlineScenario before = s;
        error.clear();
        EXPECT_FALSE(s.ReadJson(bad, error)) << bad;
        EXPECT_FALSE(error.empty()) << bad;
        EXPECT_EQ(s.ads.loadDelay, before.ads.loadDelay) << bad;
        EXPECT_EQ(s.cloud.failReads, before.cloud.failReads) << bad;
    }
    EXPECT_EQ(kvOnlineScenario::AdErrorFromText("NetworkError"), ADERROR_NETWORK_ERROR);
    // Numbers pass through as they are, even those without a name here and negative ones.
    EXPECT_EQ(kvOnlineScenario::AdErrorFromText("99"), 99);
    EXPECT_EQ(kvOnlineScenario::AdErrorFromText("-1"), -1);
}

}  // namespace
