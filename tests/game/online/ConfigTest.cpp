// The tuning parameters: compiled-in defaults, overrides from the configuration file in the
// writable folder, and the log lines for unknown names and damaged files.
#include "game/online/Config.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>

#include "TestFolders.h"
#include "engine/platform/FileUtils.h"
#include "engine/base/Log.h"
#include "framework/online/kvAnalytics.h"
#include "tests/support/LogCapture.h"

namespace {

// Config::_defaults is static and outlives every Config object, so it is emptied both before and
// after each test; otherwise one test's values would show up in the next. The writable folder is a
// new temporary one, so the only overrides are those a test writes itself.
class ConfigTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(_folder.Made());
        engine::FileUtils::Get().SetWritablePath(_folder.Path());
        Config::_defaults.clear();
    }
    void TearDown() override { Config::_defaults.clear(); }
    void WriteOverrides(const std::string& text) {
        // The unnamed stream is destroyed at the end of this statement, which flushes and closes
        // the file before Init reads it. Opening it also truncates, so a second call in the same
        // test replaces the earlier text.
        std::ofstream(_folder.Path() + Config::OVERRIDES_FILE) << text;
    }
    ScopedFilePaths _paths;
    ScopedTempFolder _folder{"config"};
};

TEST_F(ConfigTest, DefaultsAndUnknownNames) {
    Config config;
    engine::LogCapture log;
    // Without Init the table is empty, so even a known name gives 0, and the lookup logs two
    // lines: the reminder to call Init and the missing key.
    EXPECT_EQ(config.GetParam("GAME_TIME_BETWEEN_ADS_SECONDS"), 0);
    EXPECT_EQ(log.Count("must call Config::Init early to set up defauls and custom dimensions"), 1);
    EXPECT_EQ(log.Count("could not find key in array"), 1);

    config.Init();
    log.Clear();
    EXPECT_EQ(config.GetParam("GAME_TIME_BETWEEN_ADS_SECONDS"), 60);
    EXPECT_EQ(config.GetParam("INTERSTITIAL_ADS_PER_DAY"), 0);
    EXPECT_EQ(config.GetParam("_ID_ADS"), 0);
    EXPECT_EQ(config.GetParam("NOPE"), 0);
    // Asked for twice but logged once: an unknown name is reported on its first lookup only. The
    // two known parameters above are also 0 by default, yet they add nothing to the count.
    EXPECT_EQ(config.GetParam("NOPE"), 0);
    EXPECT_EQ(log.Count("could not find key in array"), 1);
    EXPECT_EQ(log.Count("must call Config::Init early to set up defauls and custom dimensions"), 0);
}

TEST_F(ConfigTest, SingletonMessages) {
    engine::LogCapture log;
    auto first = std::make_unique<Config>();
    auto second = std::make_unique<Config>();
    EXPECT_TRUE(log.Contains("already config"));
    EXPECT_EQ(Config::Get, second.get());
    // The second object is the registered one, so destroying it first leaves the older one to go
    // after the singleton, which is what the last message reports.
    second.reset();
    first.reset();
    EXPECT_TRUE(log.Contains("destroying inexisting singleton Config"));
}

TEST_F(ConfigTest, OverridesFileReplacesAndAddsValues) {
    // One value replaces a default of 60, and EXTRA adds a name that has no default. The last
    // three are refused for different reasons: a string, a number above the 32-bit maximum of
    // 2147483647, and a fraction.
    WriteOverrides(R"({"GAME_TIME_BETWEEN_ADS_SECONDS": 5, "INTERSTITIAL_ADS_PER_DAY": 3, "EXTRA": -2,
                       "BAD": "x", "HUGE": 99999999999, "HALF": 1.5})");
    Config config;
    engine::LogCapture log;
    config.Init();
    EXPECT_EQ(config.GetParam("GAME_TIME_BETWEEN_ADS_SECONDS"), 5);
    EXPECT_EQ(config.GetParam("INTERSTITIAL_ADS_PER_DAY"), 3);
    EXPECT_EQ(config.GetParam("EXTRA"), -2);
    EXPECT_EQ(config.GetParam("_ID_ADS"), 0);
    for (const char* name : {"BAD", "HUGE", "HALF"}) {
        EXPECT_TRUE(log.Contains(std::string("malformed config value ") + name)) << name;
    }
    EXPECT_EQ(log.Count("could not find key in array"), 0);
    // A refused value is not stored, so BAD is still an unknown name: it reads as 0 and causes the
    // first missing-key line of this test.
    EXPECT_EQ(config.GetParam("BAD"), 0);
    EXPECT_EQ(log.Count("could not find key in array"), 1);
}

TEST_F(ConfigTest, MalformedFileKeepsEveryDefault) {
    // Text that is not JSON and valid JSON whose top level is an array get the same answer: one
    // kind of warning, and the defaults stay in force.
    for (const char* text : {"{\"GAME_TIME_BETWEEN_ADS_SECONDS\": 5", "[5]", "", "\x01\x02"}) {
        WriteOverrides(text);
        Config config;
        engine::LogCapture log;
        config.Init();
        EXPECT_TRUE(log.Contains("malformed config file config.json")) << text;
        EXPECT_EQ(config.GetParam("GAME_TIME_BETWEEN_ADS_SECONDS"), 60) << text;
    }
}

TEST_F(ConfigTest, AdsVariantIsReportedOnceAnalyticsRuns) {
    WriteOverrides(R"({"_ID_ADS": 4})");
    // This list is static too. It is emptied so the comparison below sees only what Config
    // registers, and put back at the end for the tests that follow.
    std::vector<std::string> savedProperties = kvAnalytics::PROPERTIES;
    kvAnalytics::PROPERTIES.clear();
    Config config;
    config.Init();
    // The second Init must not register the property again: the list still has a single entry.
    config.Init();
    EXPECT_EQ(kvAnalytics::PROPERTIES, std::vector<std::string>{"ads_config"});
    engine::LogCapture log;
    config.Update(0.1f);  // no analytics yet: nothing to report to
    {
        kvAnalytics analytics;
        config.Update(0.1f);
        // The variant has gone out by now, so this update must add nothing to the log file.
        config.Update(0.1f);
    }
    std::ifstream in(_folder.Path() + kvAnalytics::LOG_FILE);
    std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Once to Firebase, once as the GameAnalytics dimension.
    int count = 0;
    // The quotes are part of the search, so only the whole value matches; variant 4 is written
    // with two digits, as 04. The search resumes one character after each hit.
    for (size_t at = all.find("\"ads_config04\""); at != std::string::npos; at = all.find("\"ads_config04\"", at + 1)) {
        ++count;
    }
    EXPECT_EQ(count, 2);
    kvAnalytics::PROPERTIES = savedProperties;
}

TEST_F(ConfigTest, ValuesOutOfTheirRangeKeepTheDefault) {
    WriteOverrides(R"({"GAME_TIME_BETWEEN_ADS_SECONDS": -5, "INTERSTITIAL_ADS_PER_DAY": -2147483648, "_ID_ADS": 20})");
    Config config;
    engine::LogCapture log;
    config.Init();
    EXPECT_EQ(config.GetParam("GAME_TIME_BETWEEN_ADS_SECONDS"), 60);
    EXPECT_EQ(config.GetParam("INTERSTITIAL_ADS_PER_DAY"), 0);
    EXPECT_EQ(config.GetParam("_ID_ADS"), 0);
    EXPECT_EQ(log.Count("config GAME_TIME_BETWEEN_ADS_SECONDS = -5 is out of 0..86400: 60 kept"), 1);
    EXPECT_EQ(log.Count("config INTERSTITIAL_ADS_PER_DAY = -2147483648 is out of 0..1000: 0 kept"), 1);
    EXPECT_EQ(log.Count("config _ID_ADS = 20 is out of 0..19: 0 kept"), 1);
    // The bounds themselves are taken.
    WriteOverrides(R"({"GAME_TIME_BETWEEN_ADS_SECONDS": 0, "_ID_ADS": 19})");
    // Init on the same object reads the rewritten file. Both ends of a range are inclusive: 0
    // replaces the 60 kept above, and 19 is accepted where 20 was not.
    config.Init();
    EXPECT_EQ(config.GetParam("GAME_TIME_BETWEEN_ADS_SECONDS"), 0);
    EXPECT_EQ(config.GetParam("_ID_ADS"), 19);
}

// A document nested 2,000 deep makes the JSON parser throw: the file is damaged, never an abort.
TEST_F(ConfigTest, DeeplyNestedFileIsDamaged) {
    // The brackets balance, so the depth is the only thing wrong with this text.
    WriteOverrides("{\"a\":" + std::string(2000, '[') + std::string(2000, ']') + "}");
    Config config;
    engine::LogCapture log;
    config.Init();
    EXPECT_TRUE(log.Contains("malformed config file config.json"));
    EXPECT_EQ(config.GetParam("GAME_TIME_BETWEEN_ADS_SECONDS"), 60);
}

}  // namespace
