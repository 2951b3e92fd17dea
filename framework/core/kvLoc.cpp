#include "framework/core/kvLoc.h"

#include <cstdlib>
#include <map>

#include "framework/core/kvSingleton.h"

kvLoc* kvLoc::Get = nullptr;

// Permanent, with 1.5 s of expected loading (15 progress steps) for the tables and fonts.
kvLoc::kvLoc() : kvContent("kvLoc", true, 1.5f) { kvRegisterSingleton(Get, this, "kvLoc"); }

kvLoc::~kvLoc() { kvUnregisterSingleton(Get, this); }

void kvLoc::SetLanguage(int language) {
    _language = language;
    _languageSet = true;
}

int kvLoc::LanguageFromDeviceCode(const std::string& code) {
    static const std::map<std::string, int> kValues = {
        {"zh", 1},  {"ja", 9},  {"fr", 2},  {"it", 3},  {"de", 4},  {"es", 5},  {"nl", 6},
        {"ru", 7},  {"hu", 10}, {"pt", 11}, {"ko", 8},  {"ar", 12}, {"nb", 13}, {"pl", 14},
        {"tr", 15}, {"uk", 16}, {"ro", 17}, {"bg", 18}, {"be", 19}, {"da", 20}, {"th", 21},
    };
    auto found = kValues.find(code.substr(0, 2));
    return found != kValues.end() ? found->second : 0;
}

int kvLoc::GetDeviceLanguage() {
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(variable);
        if (value != nullptr && value[0] != '\0') {
            return LanguageFromDeviceCode(value);
        }
    }
    return 0;
}
