#include "framework/online/kvAnalytics.h"

#include <cstdio>

#include "engine/Log.h"
#include "framework/core/kvSingleton.h"

kvAnalytics* kvAnalytics::Get = nullptr;

kvAnalytics::kvAnalytics() { kvRegisterSingleton(Get, this, "kvAnalytics"); }

kvAnalytics::~kvAnalytics() { kvUnregisterSingleton(Get, this); }

bool kvAnalytics::AddEvent(const std::string& name, const std::string& key1, const std::string& value1,
                           const std::string& key2, const std::string& value2, const std::string& key3,
                           const std::string& value3, const std::string& numberKey, double number) {
    std::string line = "event " + name;
    const std::string* pairs[3][2] = {{&key1, &value1}, {&key2, &value2}, {&key3, &value3}};
    for (auto& pair : pairs) {
        if (!pair[0]->empty()) {
            line += " " + *pair[0] + "=" + *pair[1];
        }
    }
    if (!numberKey.empty()) {
        char text[64];
        std::snprintf(text, sizeof(text), "%g", number);
        line += " " + numberKey + "=" + text;
    }
    KV_LOG("kvAnalytics", "%s", line.c_str());
    return true;
}
