#pragma once
// Named integer parameters that tune the ad pacing, with their compiled-in defaults. A remote
// configuration service would override them; here the stand-in is the JSON file "config.json"
// in the writable folder: an object of names to whole numbers, read once by Init.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "framework/core/kvManager.h"

class Config : public kvManager {
public:
    static constexpr const char* OVERRIDES_FILE = "config.json";

    Config();
    ~Config() override;

    // Fills the defaults, applies the overrides file and registers the "ads_config" property.
    void Init();
    // Reports "ads_config" once analytics is there (it is installed after Init runs).
    void Update(float dt) override;
    int GetParam(const std::string& name);

    // The known parameters: default and the values an override may take (others are logged
    // and the default kept).
    struct Range {
        const char* name;
        int32_t value;
        int32_t min;
        int32_t max;
    };
    static const std::vector<Range>& Ranges();

    static std::map<std::string, int32_t> _defaults;
    static Config* Get;

private:
    void _ReadOverrides();
    bool _propertyReported = false;
};
