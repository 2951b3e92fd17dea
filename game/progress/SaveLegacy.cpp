#include "game/progress/SaveLegacy.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <string>

#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"
#include "framework/core/kvGenerics.h"
#include "framework/core/kvLoc.h"
#include "framework/online/kvGPG.h"
#include "framework/save/kvSaveLegacy.h"
#include "game/GameTexts.h"
#include "game/TextIds.h"
#include "game/progress/Packs.h"

SaveLegacy* SaveLegacy::Get = nullptr;

void AdsSaveData::InterstitialViewed() {
    ++interstitialsViewedToday;
    levelsSinceLastAd = 0;
    secondsSinceLastAd = 0.f;
}

SaveLegacy::SaveLegacy(bool live) {
    _AllocateLevelStates();
    if (live && !Get) Get = this;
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
        int n = Packs::_packs[i] ? Packs::_packs[i]->nbLevels : 0;
        levelStates[i].assign(size_t(n > 0 ? n : 0), 0);
    }
}

namespace {

const char* const kTag = "SaveLegacy";

// A pack's stored levels are taken only when the text is exactly the Base64 of nbLevels bytes
// that are all level states: one flipped bit must not mark a level solved. False when damaged.
bool TakeLevelStates(int id, const std::string& text, std::vector<uint8_t>& states) {
    std::string bytes = base64_decode(text);
    const bool exact =
        !text.empty() && base64_encode(reinterpret_cast<const unsigned char*>(bytes.data()), unsigned(bytes.size())) == text;
    if (exact && bytes.size() != states.size()) {
        // An older catalogue with another level count: nothing is damaged, the pack starts over.
        engine::LogLevelled(engine::LogLevel::Warning, kTag, "progress of pack %d holds %zu levels, not %zu", id,
                            bytes.size(), states.size());
        return true;
    }
    bool valid = exact;
    for (size_t i = 0; valid && i < bytes.size(); ++i) valid = uint8_t(bytes[i]) <= LEVEL_SOLVED_NO_HINT;
    if (!valid) {
        engine::LogLevelled(engine::LogLevel::Warning, kTag, "damaged progress of pack %d: its levels stay unsolved", id);
        return false;
    }
    std::copy(bytes.begin(), bytes.end(), states.begin());
    return true;
}

}  // namespace

bool SaveLegacy::_ReadFrom(kvSaveRWWrapperLegacy* stream, bool checkSignature, bool* damaged) {
    kvSaveLegacy load;
    if (!load.BeginLoad(stream, checkSignature)) return false;
    int count = load.ReadInt("A", 0);
    for (size_t id = 0; id < levelStates.size() && int(id) < count; ++id)
        if (!TakeLevelStates(int(id), load.ReadStringD("Z", int(id), ""), levelStates[id]) && damaged) *damaged = true;
    sfx = load.ReadBool("E", true);
    playTime = load.ReadFloat("P", 0.f);
    adsData.currentDay = load.ReadInt("ASCD", 0);
    adsData.interstitialsViewedToday = load.ReadInt("ASIAVT", 0);
    adsData.rewardedViewedToday = load.ReadInt("ASRAVT", 0);
    adsData.levelsSinceLastAd = load.ReadInt("ASLSLA", 0);
    tutorialDone = load.ReadBool("TUTO", false);
    randomSolved = std::max(0, load.ReadInt("RNDS", 0));
    dailyLastDay = load.ReadInt("DLYL", NO_DAY);
    dailyStreak = std::max(0, load.ReadInt("DLYS", 0));
    dailyBest = std::max(dailyStreak, load.ReadInt("DLYB", 0));
    _ReadKeptBoards(load);
    load.EndLoad();
    return true;
}

namespace {

// Record text: "<pack> <level> <hint 0|1> <bridges>", the bridges possibly empty.
bool ParseKeptBoard(const std::string& text, int& pack, int& level, KeptBoard& out) {
    size_t at = 0;
    auto number = [&](int& value) {
        const size_t start = at;
        long v = 0;
        while (at < text.size() && text[at] >= '0' && text[at] <= '9' && at - start < 6) v = v * 10 + (text[at++] - '0');
        if (at == start || (at < text.size() && text[at] != ' ')) return false;
        value = int(v);
        if (at < text.size()) ++at;
        return true;
    };
    int hint = 0;
    if (!number(pack) || !number(level) || !number(hint) || hint > 1) return false;
    out.hintUsed = hint == 1;
    out.bridges = text.substr(std::min(at, text.size()));
    for (char c : out.bridges)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

// The record name, the space and the text must stay within what a lookup reads back.
constexpr size_t kMaxRecordText = 255;

}  // namespace

void SaveLegacy::_ReadKeptBoards(kvSaveLegacy& load) {
    keptBoards.clear();
    const int count = load.ReadInt("KBN", 0);
    // Bounded by the number of levels, whatever a damaged count says.
    size_t levels = 0;
    for (const auto& pack : levelStates) levels += pack.size();
    for (int i = 0; i < count && size_t(i) < levels; ++i) {
        const std::string text = load.ReadStringD("KB", i, "");
        int pack = -1, level = -1;
        KeptBoard board;
        const bool known = ParseKeptBoard(text, pack, level, board) && pack >= 0 && size_t(pack) < levelStates.size() &&
                           level >= 0 && size_t(level) < levelStates[size_t(pack)].size();
        if (!known) {
            engine::LogLevelled(engine::LogLevel::Warning, kTag, "damaged kept board %d: dropped", i);
            continue;
        }
        keptBoards[LevelKey(pack, level)] = board;
    }
}

void SaveLegacy::_WriteKeptBoards(kvSaveLegacy& save) const {
    std::vector<std::string> texts;
    for (const auto& kept : keptBoards) {
        std::string text = std::to_string(kept.first.first) + " " + std::to_string(kept.first.second) + " " +
                           (kept.second.hintUsed ? "1" : "0") + " " + kept.second.bridges;
        const std::string name = "KB" + std::to_string(texts.size());
        if (name.size() + 1 + text.size() > kMaxRecordText) {
            engine::LogLevelled(engine::LogLevel::Warning, kTag, "board of level %d of pack %d too large to keep",
                                kept.first.second, kept.first.first);
            continue;
        }
        texts.push_back(std::move(text));
    }
    save.WriteInt("KBN", int(texts.size()));
    for (size_t i = 0; i < texts.size(); ++i) save.WriteStringD("KB", int(i), texts[i].c_str());
}

void SaveLegacy::_TakeBestLevels(const SaveLegacy& other, bool withPlayTime) {
    for (size_t id = 0; id < levelStates.size() && id < other.levelStates.size(); ++id)
        for (size_t l = 0; l < levelStates[id].size() && l < other.levelStates[id].size(); ++l)
            levelStates[id][l] = std::max(levelStates[id][l], other.levelStates[id][l]);
    tutorialDone = tutorialDone || other.tutorialDone;
    // A damaged copy's play time is not trusted: it would only ever grow.
    if (withPlayTime) playTime = std::max(playTime, other.playTime);
}

namespace {

// The copies of "save" set aside by earlier starts, in the writable folder.
std::vector<std::string> SetAsideCopies() {
    std::vector<std::string> names;
    const std::string folder = engine::FileUtils::Get().GetWritablePath();
    DIR* d = ::opendir(folder.c_str());
    if (d == nullptr) return names;
    while (struct dirent* e = ::readdir(d)) {
        const std::string name = e->d_name;
        struct stat st;
        // Only files: a folder or a FIFO set aside holds nothing to read.
        if ((name.rfind("save.unreadable", 0) == 0 || name.rfind("save.damaged", 0) == 0) &&
            ::lstat((folder + name).c_str(), &st) == 0 && S_ISREG(st.st_mode))
            names.push_back(name);
    }
    ::closedir(d);
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace

void SaveLegacy::_LoadFiles() {
    kvSaveRWWrapperFilenameLegacy file(nullptr);
    found = _ReadFrom(&file, true, &damaged);
    const bool haveCurrent = found;
    using Read = kvSaveRWWrapperFilenameLegacy::ReadResult;
    if (!haveCurrent && file.LastRead() == Read::OK) {
        // Read whole but not a record: a damaged signature or a cut header. Kept for recovery,
        // and out of the way of the next save.
        engine::LogLevelled(engine::LogLevel::Warning, kTag, "damaged save %s: its signature or header is wrong",
                            file.GetPath().c_str());
        kvSaveRWWrapperFilenameLegacy::SetAside(file.GetPath(), "damaged");
    }
    if (file.LastRead() == Read::UNREADABLE) _mayNotSave = true;

    // The earlier generation: the whole record when "save" gave none, the better state of each
    // level when some of "save" was damaged. A whole "save" is the newer and needs nothing of it.
    const std::string previousName = std::string("save") + kvSaveRWWrapperFilenameLegacy::PREVIOUS_SUFFIX;
    kvSaveRWWrapperFilenameLegacy previousFile(previousName.c_str());
    if (!haveCurrent) {
        _ReadFrom(&previousFile, true);
    } else if (damaged) {
        SaveLegacy previous(false);
        if (previous._ReadFrom(&previousFile, true)) _TakeBestLevels(previous, true);
    }
    for (const std::string& name : SetAsideCopies()) {
        kvSaveRWWrapperFilenameLegacy aside(name.c_str());
        SaveLegacy copy(false);
        if (copy._ReadFrom(&aside, false)) _TakeBestLevels(copy, false);
    }
}

void SaveLegacy::LoadGame(kvSaveRWWrapperLegacy* stream) {
    _AllocateLevelStates();
    damaged = false;
    found = false;
    if (stream == nullptr)
        _LoadFiles();
    else
        found = _ReadFrom(stream, true, &damaged);
    loaded = true;
}

const char* SaveLegacy::TakeNotice() {
    if (_mayNotSave && !_unreadableTold) {
        _unreadableTold = true;
        return TextIds::PROGRESS_UNREADABLE;
    }
    if (_savePending && !_unsavedTold && !_mayNotSave) {
        _unsavedTold = true;
        return TextIds::PROGRESS_UNSAVED;
    }
    return nullptr;
}

bool SaveLegacy::WriteTo(kvSaveRWWrapperLegacy* stream) {
    kvSaveLegacy save;
    if (!save.BeginSave(stream)) return false;
    save.WriteInt("A", int(levelStates.size()));
    for (size_t id = 0; id < levelStates.size(); ++id)
        save.WriteArrayD("Z", int(id), levelStates[id].data(), levelStates[id].size());
    save.WriteBool("E", sfx);
    save.WriteFloat("P", playTime);
    save.WriteInt("ASCD", adsData.currentDay);
    save.WriteInt("ASIAVT", adsData.interstitialsViewedToday);
    save.WriteInt("ASRAVT", adsData.rewardedViewedToday);
    save.WriteInt("ASLSLA", adsData.levelsSinceLastAd);
    save.WriteBool("TUTO", tutorialDone);
    save.WriteInt("RNDS", randomSolved);
    save.WriteInt("DLYL", dailyLastDay);
    save.WriteInt("DLYS", dailyStreak);
    save.WriteInt("DLYB", dailyBest);
    _WriteKeptBoards(save);
    return save.EndSave();
}

bool SaveLegacy::SaveGame() {
    if (_mayNotSave) {
        KV_LOG(kTag, "not saved: the progress file could not be read at start");
        return false;
    }
    std::vector<uint8_t> bytes;
    kvSaveRWWrapperFilenameLegacy file(nullptr);
    file.KeepPreviousGeneration(true);
    kvSaveRWWrapperVectorLegacy vector(bytes);
    kvSaveRWMultiWrapperLegacy multi;
    multi.Add(&file);
    multi.Add(&vector);
    // A save that did not reach the file is not handed to the cloud either, as when the file
    // cannot be created: the two copies stay the same progress.
    _savePending = !WriteTo(&multi);
    if (_savePending) return false;

    int total = Packs::GetTotalCompletedLevels();
    // Described when the commit starts: a save made while the text table loads still gets the
    // real text.
    auto describe = [total]() {
        std::string text = kvLoc::Get ? kvLoc::Get->GetText("nblevels") : std::string("nblevels");
        return GameTexts::FormatInts(text, {total});
    };
    if (kvGPG::Get) kvGPG::Get->SaveGame(bytes, describe, total, playTime, "");
    return true;
}

void SaveLegacy::RecordDailySolved(int day) {
    if (day == dailyLastDay) return;
    dailyStreak = day == dailyLastDay + 1 ? dailyStreak + 1 : 1;
    dailyLastDay = day;
    dailyBest = std::max(dailyBest, dailyStreak);
}

int SaveLegacy::DailyStreakOn(int today) const {
    return dailyLastDay == today || dailyLastDay == today - 1 ? dailyStreak : 0;
}

void SaveLegacy::Merge(SaveLegacy& other) {
    sfx = sfx && other.sfx;
    randomSolved = std::max(randomSolved, other.randomSolved);
    // The copy whose run reached the later day, or the longer run of the same day, holds the run.
    if (other.dailyLastDay > dailyLastDay || (other.dailyLastDay == dailyLastDay && other.dailyStreak > dailyStreak)) {
        dailyLastDay = other.dailyLastDay;
        dailyStreak = other.dailyStreak;
    }
    dailyBest = std::max(dailyBest, other.dailyBest);
    playTime = std::max(playTime, other.playTime);
    tutorialDone = tutorialDone || other.tutorialDone;
    // A board comes from the other copy only for a level this one has not touched: none kept
    // here (a restarted one is kept, empty) and not solved here.
    for (const auto& kept : other.keptBoards) {
        const auto [pack, level] = kept.first;
        const bool solvedHere = pack >= 0 && size_t(pack) < levelStates.size() && level >= 0 &&
                                size_t(level) < levelStates[size_t(pack)].size() &&
                                levelStates[size_t(pack)][size_t(level)] != LEVEL_NOT_SOLVED;
        if (!solvedHere && keptBoards.count(kept.first) == 0) keptBoards.insert(kept);
    }
    for (size_t id = 0; id < levelStates.size() && id < other.levelStates.size(); ++id) {
        std::vector<uint8_t>& mine = levelStates[id];
        const std::vector<uint8_t>& theirs = other.levelStates[id];
        for (size_t level = 0; level < mine.size() && level < theirs.size(); ++level)
            mine[level] = std::max(mine[level], theirs[level]);
    }
}
