#pragma once
// The player's progress: one byte per level of every pack (0 not solved, 1 solved with a hint,
// 2 solved without), the sound switch, the play time and the ad pacing counters.
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/Types.h"

class kvSaveLegacy;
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

// The board of a level the player left unfinished: the player's bridges in PlayerBoard's text
// form (all zeros once restarted) and whether a hint was taken on it.
struct KeptBoard {
    bool hintUsed = false;
    std::string bridges;
    bool operator==(const KeptBoard& o) const { return hintUsed == o.hintUsed && bridges == o.bridges; }
};

class SaveLegacy {
public:
    using LevelKey = std::pair<int, int>;  // pack id, level
    // The per-pack arrays are sized from the pack catalogue, so Packs::Init must run first.
    // `live` false: a copy read for a merge, which never becomes Get.
    explicit SaveLegacy(bool live = true);
    ~SaveLegacy();
    SaveLegacy(const SaveLegacy&) = delete;
    SaveLegacy& operator=(const SaveLegacy&) = delete;

    void Init();
    // Releases the per-pack arrays.
    void Term();
    void SetSFX(bool on) { sfx = on; }

    // Reads the record from `stream`, or from the files of the writable folder when null: "save",
    // its earlier generation "save.1" and any copy set aside ("save.unreadable*",
    // "save.damaged*"), each level keeping its best state. A "save" whose signature is damaged is
    // set aside first. A "save" that cannot be read stays in place and this run saves nothing,
    // so it is never replaced by less progress. A missing or damaged file leaves every value at
    // its initial value; `loaded` is set anyway. A pack whose stored levels are damaged keeps
    // them unsolved (logged).
    void LoadGame(kvSaveRWWrapperLegacy* stream = nullptr);
    // Writes the file "save" (replacing it only once the new bytes are safely on disk, the
    // replaced one kept as "save.1") and hands the same bytes to the cloud save. False, with
    // nothing handed over, when the file could not be written (it is then tried again by
    // SaveIfPending) or when this run may not save.
    bool SaveGame();
    // Saves again when the last save failed; false when it fails again.
    bool SaveIfPending() { return !_savePending || SaveGame(); }
    bool IsSavePending() const { return _savePending; }
    // What the player must be told once, as a text id, or null: "progress_unreadable" (the file
    // cannot be read and will not be saved this run), "progress_unsaved" (a save failed). Each
    // is handed out once per run.
    const char* TakeNotice();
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
    // Boards of levels left unfinished (records "KBN" and "KB0".. after the others, which older
    // readers skip). A level leaves it when it is finished.
    std::map<LevelKey, KeptBoard> keptBoards;
    // Puzzles outside the packs (records "RNDS", "DLYL", "DLYS", "DLYB"): random puzzles finished,
    // and the day (RandomPuzzle::DayNumber) of the last daily puzzle finished, the run of
    // consecutive days that ended with it and the longest run.
    int randomSolved = 0;
    int dailyLastDay = NO_DAY;
    int dailyStreak = 0;
    int dailyBest = 0;
    static constexpr int NO_DAY = -1000000;
    void RecordDailySolved(int day);
    // The run of days still alive on `today`: it ended today or yesterday.
    int DailyStreakOn(int today) const;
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

private:
    // Reads one file's records into this record; false when it holds none. `damaged` is set when
    // a pack's levels were refused as damaged.
    bool _ReadFrom(kvSaveRWWrapperLegacy* stream, bool checkSignature, bool* damaged = nullptr);
    // Takes the better state of each level from a copy of the progress.
    void _TakeBestLevels(const SaveLegacy& other, bool withPlayTime);
    void _LoadFiles();
    void _ReadKeptBoards(kvSaveLegacy& load);
    void _WriteKeptBoards(kvSaveLegacy& save) const;

    bool _mayNotSave = false;  // "save" could not be read: replacing it could lose progress
    bool _savePending = false;
    bool _unreadableTold = false;
    bool _unsavedTold = false;
};
