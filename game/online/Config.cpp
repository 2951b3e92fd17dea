/*
 * Keeps one static table of named integers, which Init fills in two layers: the defaults from
 * Ranges, then the accepted entries of the overrides file. GetParam reads that table, and Update
 * uses it once to send the ads variant to analytics. Init has to run before parameters are read,
 * because it also clears whatever the table held.
 */
#include "game/online/Config.h"

#include <json/json.h>

#include <algorithm>
#include <memory>
#include <sstream>

#include "engine/platform/FileUtils.h"
#include "engine/base/Log.h"
#include "framework/core/kvGenerics.h"
#include "framework/core/kvSingleton.h"
#include "framework/online/kvAnalytics.h"

namespace {
const char* const kTag = "Config";
const char* const kAdsProperty = "ads_config";
const char* const kAdsParam = "_ID_ADS";
}  // namespace

std::map<std::string, int32_t> Config::_defaults;
Config* Config::Get = nullptr;

Config::Config() { kvRegisterSingleton(Get, this, kTag, "already config"); }

Config::~Config() {
    if (Get == nullptr) {
        KV_LOG(kTag, "destroying inexisting singleton Config");
        return;
    }
    kvUnregisterSingleton(Get, this);
}

const std::vector<Config::Range>& Config::Ranges() {
    // The ads variant is an analytics property value, 0 to 19.
    static const std::vector<Range> ranges = {
        {"INTERSTITIAL_ADS_PER_DAY", 0, 0, 1000},
        {"GAME_TIME_BETWEEN_ADS_SECONDS", 60, 0, 86400},
        {kAdsParam, 0, 0, 19},
    };
    return ranges;
}

void Config::Init() {
    _defaults.clear();
    for (const Range& range : Ranges()) _defaults[range.name] = range.value;
    _ReadOverrides();
    const std::vector<std::string>& properties = kvAnalytics::PROPERTIES;
    // The property list is static and may already hold the name from an earlier Init, so it is
    // added only when absent.
    if (std::find(properties.begin(), properties.end(), kAdsProperty) == properties.end()) {
        kvAnalytics::AddUserProperty(kAdsProperty);
    }
    // Init may have changed the value, so it has to be reported again.
    _propertyReported = false;
}

void Config::Update(float dt) {
    (void)dt;
    // The flag is set only after all three tests pass, so a frame without analytics or before Init
    // simply leaves the report to a later frame.
    if (_propertyReported || kvAnalytics::Get == nullptr || _defaults.empty()) return;
    _propertyReported = true;
    kvAnalytics::Get->SetUserProperty(kAdsProperty, GetParam(kAdsParam));
}

int Config::GetParam(const std::string& name) {
    if (_defaults.empty()) {
        KV_LOG(kTag, "must call Config::Init early to set up defauls and custom dimensions");
    }
    auto found = _defaults.find(name);
    if (found == _defaults.end()) {
        KV_LOG(kTag, "could not find key in array");
        // Entering the unknown name with 0 means it is logged on its first lookup only. Init
        // removes such entries again.
        _defaults[name] = 0;
        return 0;
    }
    return found->second;
}

void Config::_ReadOverrides() {
    engine::FileUtils& files = engine::FileUtils::Get();
    std::string path = files.GetWritablePath() + OVERRIDES_FILE;
    std::string text;
    // A missing file is the ordinary case and leaves the defaults without a log line.
    if (!files.IsFileExist(path) || !files.GetStringFromFile(path, text)) return;
    Json::Value root;
    if (!kvGenerics::ReadJson(text, root) || !root.isObject()) {
        KV_LOG(kTag, "malformed config file %s", OVERRIDES_FILE);
        return;
    }
    for (const std::string& name : root.getMemberNames()) {
        const Json::Value& value = root[name];
        // Entries are refused one by one: 2.5, a quoted "3" or 5000000000 is skipped, and the rest
        // of the file still counts.
        if (!value.isIntegral() || !value.isInt()) {
            KV_LOG(kTag, "malformed config value %s", name.c_str());
            continue;
        }
        const int number = value.asInt();
        auto range = std::find_if(Ranges().begin(), Ranges().end(), [&name](const Range& r) { return name == r.name; });
        // A name that is not in Ranges has no limits and is stored as it is. For _ID_ADS, 19 is
        // accepted, while 20 is refused and leaves the default 0.
        if (range != Ranges().end() && (number < range->min || number > range->max)) {
            engine::LogLevelled(engine::LogLevel::Warning, kTag, "config %s = %d is out of %d..%d: %d kept", name.c_str(),
                                number, range->min, range->max, range->value);
            continue;
        }
        _defaults[name] = number;
        KV_LOG(kTag, "config %s = %d", name.c_str(), number);
    }
}
