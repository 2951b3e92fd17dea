/*
 * Records events, user properties and partner messages as JSON in a log file in the writable
 * folder, and hands the partner messages to the platform as well. AddEvent is the centre: it files
 * each event for two services, and the milestones for ads, levels and the tutorial pass through it
 * before the partners are told. All records end in _Write, which opens the file at first use and
 * moves it aside when it grows too large. Properties should be added before Install, since it
 * announces them and their position in PROPERTIES decides which dimension they use.
 */
#include "framework/online/kvAnalytics.h"

#include <chrono>
#include <filesystem>
#include <cstring>

#include "engine/platform/FileUtils.h"
#include "engine/base/Log.h"
#include "framework/core/kvGame.h"
#include "framework/core/kvSingleton.h"

namespace {
const char* const kTag = "kvAnalytics";
// Only the first three entries of PROPERTIES get a custom dimension. Later ones are recorded as
// user properties alone.
constexpr int kNbDimensions = 3;
// Property values run from 0 to 19.
constexpr int kNbPropertyValues = 20;
constexpr size_t kMaxDesignParts = 5;
constexpr size_t kMaxDesignPartLength = 64;

bool IsDesignIdChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ' ' ||
           std::strchr("-_.()!?", c) != nullptr;
}

std::string Dimension(int index) {
    char text[16];
    // Counted from one with two digits: index 0 gives "01".
    std::snprintf(text, sizeof(text), "%02d", index + 1);
    return text;
}
}  // namespace

std::vector<std::string> kvAnalytics::PROPERTIES;
std::string kvAnalytics::GAMEANALYTICS_GAME_KEY;
std::string kvAnalytics::GAMEANALYTICS_SECRET_KEY;
kvAnalytics* kvAnalytics::Get = nullptr;

kvAnalytics::kvAnalytics() { kvRegisterSingleton(Get, this, kTag); }

kvAnalytics::~kvAnalytics() { kvUnregisterSingleton(Get, this); }

void kvAnalytics::Install() {
    _Write("firebase", "initialize", Json::Value(Json::objectValue));
    Json::Value test;
    test["name"] = "test";
    test["value"] = "no";
    _Write("firebase", "user_property", test);
    Json::Value logs;
    logs["info_log"] = false;
    logs["verbose_log"] = false;
    _Write("gameanalytics", "configure_logs", logs);
    // Every value a dimension can take is announced in advance: a property called "rank" lists
    // rank00 to rank19.
    for (size_t i = 0; i < PROPERTIES.size() && int(i) < kNbDimensions; ++i) {
        Json::Value dimension;
        dimension["dimension"] = Dimension(int(i));
        Json::Value values(Json::arrayValue);
        for (int v = 0; v < kNbPropertyValues; ++v) {
            int index = 0;
            values.append(_AnalyticsValueFromProperty(PROPERTIES[i], v, &index));
        }
        dimension["values"] = values;
        _Write("gameanalytics", "available_custom_dimensions", dimension);
    }
    Json::Value build;
    build["build"] = kvGame::_version_name;
    _Write("gameanalytics", "configure_build", build);
    // The secret key signs what the SDK sends; it is never written out.
    Json::Value init;
    init["game_key"] = GAMEANALYTICS_GAME_KEY;
    init["secret_key_set"] = !GAMEANALYTICS_SECRET_KEY.empty();
    _Write("gameanalytics", "initialize", init);
}

void kvAnalytics::Uninstall() {
    if (_log.is_open()) _log.close();
    // Lets the next _Write open the log again.
    _opened = false;
}

// Add each name once: lookups stop at the first match, so a repeat would only use up a place. The
// list is static and survives Uninstall.
void kvAnalytics::AddUserProperty(const std::string& name) { PROPERTIES.push_back(name); }

// Joins the name and a two-digit value: "rank" and 7 give "rank07". index receives the position in
// PROPERTIES, or the size of the list for an unknown name. An unknown name or a value out of range
// is logged, but the text is still returned.
std::string kvAnalytics::_AnalyticsValueFromProperty(const std::string& name, int value, int* index) {
    int found = 0;
    while (found < int(PROPERTIES.size()) && PROPERTIES[size_t(found)] != name) ++found;
    if (found == int(PROPERTIES.size())) {
        KV_LOG(kTag, "property not set. Call AddUserProperty");
    }
    if (index != nullptr) *index = found;
    if (value < 0 || value >= kNbPropertyValues) {
        KV_LOG(kTag, "invalid value range for property");
    }
    char digits[16];
    std::snprintf(digits, sizeof(digits), "%02d", value);
    return name + digits;
}

void kvAnalytics::SetUserProperty(const std::string& name, int value) {
    int index = 0;
    std::string text = _AnalyticsValueFromProperty(name, value, &index);
    Json::Value property;
    property["name"] = name;
    property["value"] = text;
    _Write("firebase", "user_property", property);
    // The second test catches an unknown name, whose index equals the size of the list and would
    // pass the first test while fewer than three properties exist.
    if (index < kNbDimensions && index < int(PROPERTIES.size())) {
        Json::Value dimension;
        dimension["dimension"] = Dimension(index);
        dimension["value"] = text;
        _Write("gameanalytics", "custom_dimension", dimension);
    }
}

bool kvAnalytics::AddEvent(const std::string& name, const std::string& key1, const std::string& value1,
                           const std::string& key2, const std::string& value2, const std::string& key3,
                           const std::string& value3, const std::string& numberKey, double number) {
    Json::Value params(Json::objectValue);
    std::string logLine = "event " + name;
    const std::string* pairs[3][2] = {{&key1, &value1}, {&key2, &value2}, {&key3, &value3}};
    for (auto& pair : pairs) {
        const std::string& key = *pair[0];
        const std::string& value = *pair[1];
        // A pair without a value is left out altogether, even if its key is set.
        if (value.empty()) continue;
        logLine += " " + key + "=" + value;
        if (key == "success") {
            if (value.size() != 1 || (value[0] != '0' && value[0] != '1')) {
                KV_LOG(kTag, "value for success param key must be 0 or 1");
            }
            // Written as a number, unlike the other values. Anything but 0 or 1 is logged and
            // still sent as atoll reads it, so a word becomes 0.
            params[key] = Json::Int64(std::atoll(value.c_str()));
        } else {
            params[key] = value;
        }
    }
    // The number counts only when it has a key; without one it is ignored.
    if (!numberKey.empty()) {
        params[numberKey] = number;
        char text[64];
        std::snprintf(text, sizeof(text), "%g", number);
        logLine += " " + numberKey + "=" + text;
    }
    KV_LOG(kTag, "%s", logLine.c_str());
    Json::Value event;
    event["name"] = name;
    event["params"] = params;
    _Write("firebase", "event", event);
    // The design id carries neither keys nor the number. The ad report of a finished load becomes
    // ads:rewarded:LOADING_AD:Success.
    GAEvent(name, value1, value2, value3);
    // Tied to the event's name, so the partner hears of it whether the event came from
    // TutorialComplete or straight from AddEvent.
    if (name == "tutorial_complete") kvFacebook::CompleteTutorial();
    return true;
}

void kvAnalytics::GAEvent(const std::string& id, const std::string& part1, const std::string& part2,
                          const std::string& part3) {
    std::string full = id;
    for (const std::string* part : {&part1, &part2, &part3}) {
        // Empty parts add no colon, so a missing value moves the later ones forward.
        if (!part->empty()) full += ":" + *part;
    }
    Json::Value event;
    event["id"] = SanitizeDesignId(full);
    _Write("gameanalytics", "design", event);
}

void kvAnalytics::AddAdViewEvent(const std::string& kind) {
    AddEvent("ad_view", "info", kind);
    kvFacebook::AdShow(kind);
    _HostMessage("kochava", "ad_view", kind);
}

void kvAnalytics::LevelComplete(const std::string& levelName) {
    AddEvent("level_complete", "info", levelName);
    kvFacebook::CompleteLevel(levelName);
    _HostMessage("kochava", "level_complete", levelName);
}

void kvAnalytics::TutorialBegin() { AddEvent("tutorial_begin"); }

void kvAnalytics::TutorialComplete() {
    AddEvent("tutorial_complete");  // also tells the "facebook" partner
    _HostMessage("kochava", "tutorial_complete", "");
}

// Cuts an id down to at most five parts of at most 64 characters each, with other characters
// replaced by underscores. An id with nothing left in it becomes "empty".
std::string kvAnalytics::SanitizeDesignId(const std::string& id) {
    std::vector<std::string> parts;
    std::string current;
    auto flush = [&]() {
        // Empty parts vanish here: a::b gives the two parts a and b.
        if (!current.empty()) parts.push_back(current.substr(0, kMaxDesignPartLength));
        current.clear();
    };
    for (char c : id) {
        if (c == ':') {
            flush();
        } else {
            // Works byte by byte, so a letter that takes two bytes in UTF-8 becomes two
            // underscores.
            current += IsDesignIdChar(c) ? c : '_';
        }
    }
    // The last part has no colon after it, so it is stored here.
    flush();
    if (parts.empty()) return "empty";
    // Folds surplus parts together from the end: a:b:c:d:e:f:g becomes a:b:c:d:e:f_g and then
    // a:b:c:d:e_f_g. The joined part is cut to the length limit again each time.
    while (parts.size() > kMaxDesignParts) {
        std::string last = parts.back();
        parts.pop_back();
        parts.back() = (parts.back() + "_" + last).substr(0, kMaxDesignPartLength);
    }
    std::string out = parts[0];
    for (size_t i = 1; i < parts.size(); ++i) out += ":" + parts[i];
    return out;
}

void kvAnalytics::_HostMessage(const std::string& message, const std::string& event, const std::string& value) {
    // The platform gets the message first; the record below holds the same name and arguments.
    kvGame::CallToPlatform(message, std::vector<std::string>{event, value});
    Json::Value line;
    line["name"] = message;
    Json::Value args(Json::arrayValue);
    args.append(event);
    args.append(value);
    line["args"] = args;
    _Write("host", "message", line);
}

// Takes the record by value, because it adds its own fields. A record must not use the keys
// service, kind or time itself, as they are overwritten here.
void kvAnalytics::_Write(const std::string& service, const std::string& kind, Json::Value line) {
    const std::string path = engine::FileUtils::Get().GetWritablePath() + LOG_FILE;
    if (!_opened) {
        // Set before the attempt, so a log that cannot be opened is tried and reported once rather
        // than at every event, until Uninstall resets it.
        _opened = true;
        _log.open(path, std::ios::app);
        if (!_log.is_open()) KV_LOG(kTag, "could not open the analytics log %s", path.c_str());
    }
    using namespace std::chrono;
    line["service"] = service;
    line["kind"] = kind;
    // Seconds since the epoch with milliseconds as the fraction: 1500 ms is written as 1.5.
    line["time"] = double(duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count()) / 1000.0;
    Json::StreamWriterBuilder builder;
    builder["indentation"] = "";
    std::string text = Json::writeString(builder, line);
    if (!_log.is_open()) return;
    // The log grows by about a kilobyte a level: past its cap it becomes the one old file kept.
    std::streamoff size = _log.tellp();
    // The 1 is for the line break. An empty log is not rotated, so a record larger than the cap is
    // still written. A failed tellp gives -1 and skips the rotation too, before the cast to
    // unsigned could turn it into a huge size.
    if (size > 0 && uint64_t(size) + text.size() + 1 > MAX_LOG_BYTES) {
        // Closed before the rename, since some systems refuse to rename an open file.
        _log.close();
        std::error_code error;
        std::filesystem::rename(path, path + ".1", error);
        if (error) KV_LOG(kTag, "could not rotate the analytics log %s: %s", path.c_str(), error.message().c_str());
        // If the rename failed, the old records are still in this file, so it is opened for
        // appending and the next write tries the rotation again. Otherwise a new file is started.
        _log.open(path, error ? std::ios::app : std::ios::trunc);
        if (!_log.is_open()) {
            KV_LOG(kTag, "could not open the analytics log %s", path.c_str());
            return;
        }
    }
    _log << text << '\n';
    // Flushed after each record, so that little is lost if the game ends abruptly.
    _log.flush();
}

namespace kvFacebook {
// These helpers go through kvAnalytics::Get, so without an instance their messages are dropped.
void CompleteTutorial() {
    if (kvAnalytics::Get) kvAnalytics::Get->_HostMessage("facebook", "complete_tuto", "");
}
void CompleteLevel(const std::string& name) {
    if (kvAnalytics::Get) kvAnalytics::Get->_HostMessage("facebook", "complete_level", name);
}
void AdShow(const std::string& kind) {
    if (kvAnalytics::Get) kvAnalytics::Get->_HostMessage("facebook", "ad_show", kind);
}
}  // namespace kvFacebook
