#pragma once
// Analytics. One AddEvent call reports to Firebase Analytics (an event with named parameters) and
// to GameAnalytics (a design event built from the same values); a few key moments also go to the
// partners behind the host activity. Neither SDK exists on this platform, so every call they
// would receive is written as one JSON line (service, kind, name, values, time) to the analytics
// log in the writable folder, in the order the SDKs would get them.
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include <json/json.h>

#include "framework/core/kvManager.h"

class kvAnalytics : public kvManager {
public:
    // File name of the analytics log in the writable folder.
    static constexpr const char* LOG_FILE = "analytics.log";
    // Past this size the log is renamed LOG_FILE + ".1" (replacing the older one) and restarts.
    static constexpr uint64_t MAX_LOG_BYTES = 1u << 20;

    kvAnalytics();
    ~kvAnalytics() override;

    void Install() override;
    void Uninstall() override;

    // Registers a user property; the first three get GameAnalytics custom dimensions 01 to 03, so
    // call it before Install.
    static void AddUserProperty(const std::string& name);
    void SetUserProperty(const std::string& name, int value);

    // Empty values remove their pair from both services; the key "success" takes "0" or "1" and is
    // sent as a number. A number is reported only when numberKey is given. Always true.
    bool AddEvent(const std::string& name, const std::string& key1, const std::string& value1,
                  const std::string& key2, const std::string& value2, const std::string& key3,
                  const std::string& value3, const std::string& numberKey, double number);
    bool AddEvent(const std::string& name) { return AddEvent(name, "", "", "", "", "", "", "", 0.0); }
    bool AddEvent(const std::string& name, const std::string& key1, const std::string& value1) {
        return AddEvent(name, key1, value1, "", "", "", "", "", 0.0);
    }
    bool AddEvent(const std::string& name, const std::string& key1, const std::string& value1,
                  const std::string& key2, const std::string& value2) {
        return AddEvent(name, key1, value1, key2, value2, "", "", "", 0.0);
    }

    // One GameAnalytics design event "id:part1:part2:part3" (empty parts left out).
    void GAEvent(const std::string& id, const std::string& part1, const std::string& part2,
                 const std::string& part3);
    void AddAdViewEvent(const std::string& kind);
    // The level and tutorial moments the partners expect.
    void LevelComplete(const std::string& levelName);
    void TutorialBegin();
    void TutorialComplete();

    // GameAnalytics accepts design-event ids of one to five parts joined by ':', each 1 to 64
    // characters of letters, digits, spaces and "-_.()!?". Anything else is replaced by '_', long
    // parts are cut, empty parts dropped, and parts beyond the fifth folded into the fifth.
    static std::string SanitizeDesignId(const std::string& id);
    // "%s%02d" of the name and value; logs an unregistered name or a value outside 0..19.
    static std::string _AnalyticsValueFromProperty(const std::string& name, int value, int* index);

    static std::vector<std::string> PROPERTIES;
    static std::string GAMEANALYTICS_GAME_KEY;
    static std::string GAMEANALYTICS_SECRET_KEY;
    static kvAnalytics* Get;

    // A message to a partner behind the host activity ("facebook", "kochava"), with its event and
    // value; also written to the analytics log.
    void _HostMessage(const std::string& message, const std::string& event, const std::string& value);

private:
    void _Write(const std::string& service, const std::string& kind, Json::Value line);

    std::ofstream _log;
    bool _opened = false;
};

// The partner behind the host message "facebook".
namespace kvFacebook {
void CompleteTutorial();
void CompleteLevel(const std::string& name);
void AdShow(const std::string& kind);
}  // namespace kvFacebook
