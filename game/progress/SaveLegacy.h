#pragma once
// The player's progress: one byte per level of every pack (0 not solved, 1 solved with a hint,
// 2 solved without), the sound switch, the play time and the ad pacing counters.
#include <cstdint>
#include <vector>

#include "engine/base/Types.h"

class kvSaveRWWrapperLegacy;

struct AdsSaveData {
    int32_t currentDay = 0;
    int32_t rewardedViewedToday = 0;
    int32_t interstitialsViewedToday = 0;
    int32_t levelsSinceLastAd = 0;
    float secondsSinceLastAd = 0.f;  // not stored: restarts on every launch
    engine::Rect bannerRect;         // not stored

    void InterstitialViewed();
};

class SaveLegacy {
public:
    // The per-pack arrays are sized from the pack catalogue, so Packs::Init must run first.
    SaveLegacy();
    ~SaveLegacy();
    SaveLegacy(const SaveLegacy&) = delete;
    SaveLegacy& operator=(const SaveLegacy&) = delete;

    void Init();
    // Releases the per-pack arrays.
    void Term();
    void SetSFX(bool on) { sfx = on; }

    // Reads the record from `stream`, or from the file "save" of the writable folder when null.
    // A missing or damaged file leaves every value at its initial value; `loaded` is set anyway.
    // A pack whose stored levels are damaged keeps them unsolved (logged).
    void LoadGame(kvSaveRWWrapperLegacy* stream = nullptr);
    // Writes the file "save" (replacing it only once the new bytes are safely on disk) and hands
    // the same bytes to the cloud save. False, with nothing handed over, when the file could not
    // be written.
    bool SaveGame();
    // Writes the records to any stream; false when the stream cannot be opened or store them.
    bool WriteTo(kvSaveRWWrapperLegacy* stream);
    // Folds a cloud copy in: a level solved on either side stays solved, the better state wins.
    void Merge(SaveLegacy& other);

    bool sfx = true;
    std::vector<std::vector<uint8_t>> levelStates;  // index = pack id, nbLevels bytes each
    float playTime = 0.f;
    AdsSaveData adsData;
    // The tutorial was played to its end (record "TUTO", after the others, which older readers
    // skip; a file without it reads as not done).
    bool tutorialDone = false;
    bool loaded = false;
    // The last LoadGame found a record it could not read whole: a bad signature, or a pack whose
    // levels are damaged. A cloud copy like that is set aside before it is replaced.
    bool damaged = false;
    // The last LoadGame found a record (a readable signature) in its stream.
    bool found = false;

    // The live record that the packs read and the play mode raises. The first record created
    // takes it; a cloud copy built later for a merge does not.
    static SaveLegacy* Get;

    // One zeroed array per pack, in id order, nbLevels bytes each.
    void _AllocateLevelStates();
};
