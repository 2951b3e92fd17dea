#pragma once
// Localization. For now only the language choice and a GetText that answers the text id itself;
// reading the text tables and fonts comes with the localization work.
#include <string>

#include "framework/core/kvContent.h"

class kvLoc : public kvContent {
public:
    kvLoc();
    ~kvLoc() override;

    // The engine's language value (0 English, 2 French, ...).
    void SetLanguage(int language);
    // The language value of an ISO 639-1 device code ("fr" 2, ...); 0 for codes not offered.
    static int LanguageFromDeviceCode(const std::string& code);
    // The device's language, from the locale of the environment (LC_ALL, LC_MESSAGES, LANG).
    static int GetDeviceLanguage();
    int GetLanguage() const { return _language; }
    std::string GetText(const std::string& id) const { return id; }

    int _language = 0;
    bool _languageSet = false;

    static kvLoc* Get;
};
