#include "framework/core/kvLoc.h"

#include "framework/core/kvSingleton.h"

kvLoc* kvLoc::Get = nullptr;

// Permanent, with 1.5 s of expected loading (15 progress steps) for the tables and fonts.
kvLoc::kvLoc() : kvContent("kvLoc", true, 1.5f) { kvRegisterSingleton(Get, this, "kvLoc"); }

kvLoc::~kvLoc() { kvUnregisterSingleton(Get, this); }

void kvLoc::SetLanguage(int language) {
    _language = language;
    _languageSet = true;
}
