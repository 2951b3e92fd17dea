/*
 * Sizes one row of level states per pack from the pack list as it stands at construction, and
 * publishes the first instance through Get until that instance is destroyed.
 */
#include "game/screens/SaveLegacy.h"

#include "game/screens/Packs.h"

SaveLegacy* SaveLegacy::Get = nullptr;

void AdsSaveData::InterstitialViewed() {
    ++interstitialsViewedToday;
    levelsSinceLastAd = 0;
    secondsSinceLastAd = 0.f;
}

SaveLegacy::SaveLegacy() {
    _AllocateLevelStates();
    if (!Get) Get = this;
}

SaveLegacy::~SaveLegacy() {
    Term();
    if (Get == this) Get = nullptr;
}

void SaveLegacy::Init() {}

void SaveLegacy::Term() {
    levelStates.clear();
    levelStates.shrink_to_fit();
}

void SaveLegacy::_AllocateLevelStates() {
    levelStates.assign(Packs::_packs.size(), {});
    for (size_t i = 0; i < Packs::_packs.size(); ++i) {
        // A null pack or negative count still gets an empty row, keeping indices aligned with the
        // packs.
        int n = Packs::_packs[i] ? Packs::_packs[i]->nbLevels : 0;
        levelStates[i].assign(size_t(n > 0 ? n : 0), 0);
    }
}
