#pragma once
// Analytics events. The analytics services are not connected yet: every event is written to the
// log so what would be reported can be seen and tested.
#include <string>

#include "framework/core/kvManager.h"

class kvAnalytics : public kvManager {
public:
    kvAnalytics();
    ~kvAnalytics() override;

    // Empty keys are left out; a number is only reported when numberKey is given. Always true.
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

    static kvAnalytics* Get;
};
