// What the analytics services would receive, read back from the analytics log: one JSON line per
// SDK call, in order, with the values and design-event ids the services accept.
#include "framework/online/kvAnalytics.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "TestFolders.h"
#include "engine/platform/FileUtils.h"
#include "engine/base/Log.h"
#include "framework/core/kvPlatformHost.h"
#include "tests/support/LogCapture.h"

namespace {

// Fixture that gives each test its own log folder and reads the log back as JSON. User properties
// are static and outlive a kvAnalytics object, so they are saved, cleared and put back around each
// test.
class AnalyticsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(_folder.Made());
        engine::FileUtils::Get().SetWritablePath(_folder.Path());
        _savedProperties = kvAnalytics::PROPERTIES;
        kvAnalytics::PROPERTIES.clear();
    }
    void TearDown() override {
        // The object goes before the static properties are restored, so it never sees the list
        // change under it.
        _analytics.reset();
        kvAnalytics::PROPERTIES = _savedProperties;
    }
    kvAnalytics& Analytics() {
        // Built at first use, so a test can register user properties or prepare a log file before
        // the object exists.
        if (!_analytics) _analytics = std::make_unique<kvAnalytics>();
        return *_analytics;
    }
    // Every line of the log, parsed; the time is checked and dropped so lines compare as values.
    std::vector<Json::Value> Lines() {
        // The file is read from its start at each call, so the result holds all lines since the
        // log was begun or last rotated. A file that does not exist gives an empty list.
        std::vector<Json::Value> lines;
        std::ifstream in(_folder.Path() + kvAnalytics::LOG_FILE);
        std::string text;
        while (std::getline(in, text)) {
            Json::Value line;
            Json::CharReaderBuilder builder;
            std::string errors;
            std::istringstream stream(text);
            // EXPECT and not ASSERT: the fatal macros of GoogleTest return without a value and do
            // not compile in a function that returns a vector.
            EXPECT_TRUE(Json::parseFromStream(builder, stream, &line, &errors)) << text;
            EXPECT_TRUE(line["time"].isDouble()) << text;
            // The floor rejects a zero or a small elapsed time.
            EXPECT_GT(line["time"].asDouble(), 1.0e9) << text;
            line.removeMember("time");
            lines.push_back(line);
        }
        return lines;
    }
    // The lines of one service and kind.
    std::vector<Json::Value> Of(const std::string& service, const std::string& kind) {
        std::vector<Json::Value> out;
        for (const Json::Value& line : Lines()) {
            if (line["service"].asString() == service && line["kind"].asString() == kind) out.push_back(line);
        }
        return out;
    }

    ScopedFilePaths _paths;
    ScopedTempFolder _folder{"analytics"};
    std::vector<std::string> _savedProperties;
    std::unique_ptr<kvAnalytics> _analytics;
};

// After the event's name come key and value texts in pairs, then one numeric pair. Firebase gets
// the pairs as named parameters, while the design id is made of the name and the text values only:
// "ui" with info "2" becomes "ui:2", and the 2.5 seconds do not appear in "cloud:1".
TEST_F(AnalyticsTest, EventGoesToBothServicesWithEmptyValuesDroppedFromBoth) {
    engine::LogCapture log;
    Analytics().AddEvent("share");
    Analytics().AddEvent("ui", "action", "", "info", "2");
    Analytics().AddEvent("cloud", "success", "1", "", "", "", "", "seconds", 2.5);

    std::vector<Json::Value> events = Of("firebase", "event");
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0]["name"], "share");
    EXPECT_EQ(events[0]["params"].size(), 0u);
    // The exact list of names proves that "action" is missing altogether and not sent with an
    // empty value.
    EXPECT_EQ(events[1]["params"].getMemberNames(), std::vector<std::string>{"info"});
    EXPECT_EQ(events[1]["params"]["info"], "2");
    // The type is checked before the value because asInt would also convert a 1.0; the text "1"
    // for success must arrive as a whole number, whereas info "2" stays text.
    EXPECT_TRUE(events[2]["params"]["success"].isIntegral());
    EXPECT_EQ(events[2]["params"]["success"].asInt(), 1);
    EXPECT_DOUBLE_EQ(events[2]["params"]["seconds"].asDouble(), 2.5);

    std::vector<Json::Value> design = Of("gameanalytics", "design");
    ASSERT_EQ(design.size(), 3u);
    EXPECT_EQ(design[0]["id"], "share");
    EXPECT_EQ(design[1]["id"], "ui:2");
    EXPECT_EQ(design[2]["id"], "cloud:1");
    EXPECT_FALSE(log.Contains("value for success param key must be 0 or 1"));
    EXPECT_TRUE(log.Contains("event ui info=2"));

    // "10" starts with an accepted digit, so looking at the first character alone would let it
    // through.
    Analytics().AddEvent("cloud", "success", "10");
    EXPECT_TRUE(log.Contains("value for success param key must be 0 or 1"));
}

// Rules the table pins down: characters outside the accepted set become "_" one byte at a time,
// empty parts vanish, an id with nothing left becomes "empty", a part is cut at 64 characters, and
// an id has at most five parts. From the fifth part on, further colons turn into "_", so
// "a:b:c:d:e:f:g" keeps its text as "a:b:c:d:e_f_g".
TEST_F(AnalyticsTest, DesignIdsAreSanitisedToWhatTheServiceAccepts) {
    struct Case {
        std::string id, expected;
    } cases[] = {
        {"share:mail", "share:mail"},
        {"ui:cloud_save:load_err", "ui:cloud_save:load_err"},
        {"share:a/b@c#", "share:a_b_c_"},
        {"pack:Été", "pack:__t__"},  // two bytes per accented letter in UTF-8
        {"a::b:", "a:b"},
        {":", "empty"},
        {"a:b:c:d:e:f:g", "a:b:c:d:e_f_g"},
        {"x:" + std::string(70, 'y'), "x:" + std::string(64, 'y')},
        {"ok (1)!?-.", "ok (1)!?-."},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(kvAnalytics::SanitizeDesignId(c.id), c.expected) << c.id;
    }
    // AddEvent has to apply the same cleaning itself; the table above calls the function directly
    // and would not show a missing call.
    Analytics().AddEvent("share", "info", "mail/sms");
    EXPECT_EQ(Of("gameanalytics", "design").at(0)["id"], "share:mail_sms");
    // Firebase keeps the text as given.
    EXPECT_EQ(Of("firebase", "event").at(0)["params"]["info"], "mail/sms");
}

TEST_F(AnalyticsTest, UserPropertiesGetDimensionsForTheFirstThreeOnly) {
    // Registration comes before the first Analytics() call and before Install, which announces the
    // possible values of each dimension.
    for (const char* name : {"ads_config", "instant", "third", "fourth"}) kvAnalytics::AddUserProperty(name);
    kvAnalytics::GAMEANALYTICS_GAME_KEY = "game-key";
    kvAnalytics::GAMEANALYTICS_SECRET_KEY = "very-secret";
    Analytics().Install();
    std::vector<Json::Value> available = Of("gameanalytics", "available_custom_dimensions");
    ASSERT_EQ(available.size(), 3u);
    // Dimensions are numbered from 1 with two digits, so the third entry, at index 2, is "03".
    EXPECT_EQ(available[2]["dimension"], "03");
    // Each dimension announces its 20 values in advance, the property's name followed by 00 to 19.
    EXPECT_EQ(available[0]["values"].size(), 20u);
    EXPECT_EQ(available[0]["values"][0], "ads_config00");
    EXPECT_EQ(available[0]["values"][19], "ads_config19");
    std::ifstream in(_folder.Path() + kvAnalytics::LOG_FILE);
    // The raw text is searched, not the parsed lines, so the key would be found in whatever field
    // or service it was written.
    std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(all.find("very-secret"), std::string::npos);

    engine::LogCapture log;
    Analytics().SetUserProperty("ads_config", 3);
    Analytics().SetUserProperty("fourth", 1);
    // This call breaks two rules at once: the name was not registered, and 25 lies above 19, the
    // last announced value. Both are logged, yet Firebase still receives the property.
    Analytics().SetUserProperty("never_added", 25);
    EXPECT_TRUE(log.Contains("property not set. Call AddUserProperty"));
    EXPECT_TRUE(log.Contains("invalid value range for property"));

    std::vector<Json::Value> firebase = Of("firebase", "user_property");
    ASSERT_EQ(firebase.size(), 4u);  // "test" = "no" at install, then the three
    EXPECT_EQ(firebase[0]["value"], "no");
    EXPECT_EQ(firebase[1]["value"], "ads_config03");
    EXPECT_EQ(firebase[2]["value"], "fourth01");
    EXPECT_EQ(firebase[3]["value"], "never_added25");
    std::vector<Json::Value> dimensions = Of("gameanalytics", "custom_dimension");
    // Only "ads_config" has a dimension among the three: "fourth" came after the three places were
    // taken, and "never_added" has none.
    ASSERT_EQ(dimensions.size(), 1u);
    EXPECT_EQ(dimensions[0]["dimension"], "01");
    EXPECT_EQ(dimensions[0]["value"], "ads_config03");
}

// The host activity's side of the bridge: the messages it was given.
class RecordingHost : public kvPlatformHost {
public:
    // Takes over the global host pointer and keeps the former one, which the destructor puts back.
    // Hosts that overlap therefore have to be destroyed in reverse order of creation.
    RecordingHost() : _previous(Get) { Get = this; }
    ~RecordingHost() override { Get = _previous; }
    void CallFromCPP(const std::string& name, const std::vector<std::string>& args) override {
        std::string line = name;
        // A space precedes each argument, even an empty one, so a message with an empty second
        // argument ends in a space. The expected texts rely on that.
        for (const std::string& arg : args) line += " " + arg;
        heard.push_back(line);
    }
    bool OpenURL(const std::string&) override { return false; }
    std::vector<std::string> heard;

private:
    kvPlatformHost* _previous;
};

TEST_F(AnalyticsTest, LevelTutorialAndAdMomentsReachThePartners) {
    // The host must exist before the events are sent, since it records only what is passed on
    // while it is installed.
    RecordingHost hostActivity;
    Analytics().TutorialBegin();
    Analytics().TutorialComplete();
    Analytics().LevelComplete("3-12");
    Analytics().AddAdViewEvent("interstitial");

    std::vector<std::string> events;
    for (const Json::Value& e : Of("firebase", "event")) events.push_back(e["name"].asString());
    EXPECT_EQ(events, (std::vector<std::string>{"tutorial_begin", "tutorial_complete", "level_complete", "ad_view"}));
    std::vector<std::string> host;
    for (const Json::Value& m : Of("host", "message")) {
        // Builds the same form as RecordingHost, so one expected list serves for both the log and
        // the bridge. Only two arguments are read here; an extra one would show up in the host's
        // own record.
        host.push_back(m["name"].asString() + " " + m["args"][0].asString() + " " + m["args"][1].asString());
    }
    const std::vector<std::string> expected = {"facebook complete_tuto ",      "kochava tutorial_complete ",
                                               "facebook complete_level 3-12", "kochava level_complete 3-12",
                                               "facebook ad_show interstitial", "kochava ad_view interstitial"};
    EXPECT_EQ(host, expected);
    EXPECT_EQ(hostActivity.heard, expected);
}

}  // namespace

namespace {

// The log never grows past its cap: the full file becomes the one old copy kept, and a later
// rotation replaces that copy.
TEST_F(AnalyticsTest, TheLogIsRotatedAtItsCapKeepingOneOldFile) {
    const std::string path = engine::FileUtils::Get().GetWritablePath() + kvAnalytics::LOG_FILE;
    // The file holds MAX_LOG_BYTES - 10 characters and a newline, so MAX_LOG_BYTES - 9 bytes. The
    // unnamed stream closes at the end of this statement, which puts the bytes in the file before
    // the event is logged.
    std::ofstream(path) << std::string(kvAnalytics::MAX_LOG_BYTES - 10, 'x') << '\n';
    Analytics().AddEvent("share");  // the first line would go past the cap
    EXPECT_EQ(std::filesystem::file_size(path + ".1"), kvAnalytics::MAX_LOG_BYTES - 9);
    // Finding the event also proves that the filler line has left the current log, as it would
    // fail to parse as JSON.
    EXPECT_EQ(Of("firebase", "event").size(), 1u);
    int written = 0;
    // The old copy changes size when the second rotation replaces it, and that ends the loop. The
    // count of 100000 stops it if no rotation ever comes.
    while (std::filesystem::file_size(path + ".1") == kvAnalytics::MAX_LOG_BYTES - 9 && written < 100000) {
        Analytics().AddEvent("share", "info", std::string(200, 'y'));
        ++written;
    }
    EXPECT_LT(written, 100000);
    EXPECT_LE(std::filesystem::file_size(path + ".1"), kvAnalytics::MAX_LOG_BYTES);
    // Just after a rotation the new log holds no more than the lines of the last event.
    EXPECT_LT(std::filesystem::file_size(path), 2000u);
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(_folder.Path())) {
        // rfind from position 0 tests for a prefix, so the log and any numbered copy count. Two
        // files mean the second rotation added no further copy.
        files += entry.path().filename().string().rfind(kvAnalytics::LOG_FILE, 0) == 0;
    }
    EXPECT_EQ(files, 2);
}

}  // namespace
