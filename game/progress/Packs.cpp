/*
 * Builds the catalogue of level packs from PackTable and loads each pack's bridges from its file.
 * ReadLine turns a line into a level and notes a malformed one; the Pack constructor then checks
 * the well-formed ones against their grid, and IsLevelPlayable gives the verdict. The levels and
 * damage lists run in parallel by level index, so a malformed line still keeps its place. Progress
 * is not stored in the packs: GetSave points into the save record.
 */
#include "game/progress/Packs.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"
#include "framework/core/kvLoc.h"
#include "game/model/PackTable.h"
#include "game/GlobalsCommon.h"
#include "game/progress/SaveLegacy.h"

namespace {
const char* kTag = "Packs";
}

std::vector<std::unique_ptr<Pack>> Packs::_packs;

PackCommon::PackCommon(int id_, int menuOrder_, const char* nameKey_, int nbLevels_)
    : id(id_), menuOrder(menuOrder_), nbLevels(nbLevels_), nameKey(nameKey_ ? nameKey_ : "") {}

void PackCommon::GenerateFullName(char* out, size_t outSize) {
    if (!out || outSize == 0) return;
    std::string text = GenerateFullName();
    // One byte is kept for the terminator: with outSize 8, at most 7 bytes of the name are copied.
    size_t n = text.size() < outSize - 1 ? text.size() : outSize - 1;
    std::memcpy(out, text.data(), n);
    out[n] = '\0';
}

std::string PackCommon::GenerateFullName() {
    return kvLoc::Get ? kvLoc::Get->GetText(nameKey) : nameKey;
}

uint8_t* PackCommon::GetSave() {
    SaveLegacy* save = SaveLegacy::Get;
    if (!save || id < 0 || id >= int(save->levelStates.size())) return nullptr;
    std::vector<uint8_t>& states = save->levelStates[size_t(id)];
    // Only a list of exactly nbLevels states is handed out, so callers may index it up to nbLevels
    // - 1. The pointer becomes invalid if the record resizes that list.
    if (int(states.size()) != nbLevels || states.empty()) return nullptr;
    return states.data();
}

int PackCommon::GetNbCompletedLevels(bool& allPerfect) {
    allPerfect = true;
    const uint8_t* states = GetSave();
    // Without a usable record the count is 0 while allPerfect is still true, so the flag has to be
    // read together with the count.
    if (!states) return 0;
    int n = 0;
    for (int i = 0; i < nbLevels; ++i) {
        if (states[i] != LEVEL_NOT_SOLVED) ++n;
        // Any other solved state still counts as completed but clears allPerfect.
        if (states[i] != LEVEL_SOLVED_NO_HINT) allPerfect = false;
    }
    return n;
}

namespace {

// A field of a level line: blanks, a sign and digits only, in the int range.
bool IsCleanNumber(const std::string& field) {
    size_t i = 0, end = field.size();
    while (i < end && (field[i] == ' ' || field[i] == '\t')) ++i;
    while (end > i && (field[end - 1] == ' ' || field[end - 1] == '\t' || field[end - 1] == '\r')) --end;
    if (i < end && (field[i] == '-' || field[i] == '+')) ++i;
    // Nine digits at most means values up to 999999999, which fit an int. A blank field or a lone
    // sign has no digits left at this point and is refused too.
    if (i == end || end - i > 9) return false;
    for (; i < end; ++i) {
        if (field[i] < '0' || field[i] > '9') return false;
    }
    return true;
}

// Why a line cannot be a level's bridges (empty when it can).
std::string LineDamage(const std::vector<std::string>& fields, const std::vector<int32_t>& values) {
    if (values.empty() || values.size() % 5 != 0) return "not bridges of five numbers";
    // The text is checked as well as the values, because the lenient conversion in ReadLine turns
    // "12x" into 12.
    for (const std::string& f : fields) {
        if (!IsCleanNumber(f)) return "not a number";
    }
    return std::string();
}

// Why a level's bridges cannot lie on a grid of this size and rule variant (empty when they can).
std::string BridgesDamage(const std::vector<int32_t>& values, const LevelConfig& config) {
    const XY size = config.size;
    auto inside = [&size](const XY& c) { return c.x >= 0 && c.x < size.x && c.y >= 0 && c.y < size.y; };
    // Each group of five holds the two ends and the count: 0 0 3 0 2 is two bridges between (0, 0)
    // and (3, 0).
    for (size_t i = 0; i + 4 < values.size(); i += 5) {
        const XY a(values[i], values[i + 1]), b(values[i + 2], values[i + 3]);
        const int count = values[i + 4];
        if (!inside(a) || !inside(b)) return "a bridge outside the grid";
        XY direction;
        int steps = 0;
        if (!config.IsGridAligned(a, b, direction, steps) || steps < 1) return "a bridge off the grid's directions";
        if (count < 1 || count > config.maxBridges) return "a bridge count out of range";
    }
    return std::string();
}

}  // namespace

Pack::Pack(int id_, int menuOrder_, const LevelConfig& config_, const std::vector<XY>& sizes_,
           const char* nameKey_, int nbLevels_)
    : PackCommon(id_, menuOrder_, nameKey_, nbLevels_), config(config_), sizes(sizes_) {
    if (sizes.empty() || nbLevels % int(sizes.size()) != 0) KV_LOG(kTag, "number of sizes is not even");
    char path[32];
    std::snprintf(path, sizeof(path), "packs/%d", id);
    levels.reserve(size_t(nbLevels > 0 ? nbLevels : 0));
    // Loading fills levels and damage through ReadLine, so the checks below must come after it.
    Load(path);
    if (!engine::FileUtils::Get().IsFileExist(path)) return;  // named by the reader
    // Lines that are not whole levels: refused, and the file named once.
    damage.resize(size_t(nbLevels > 0 ? nbLevels : 0));
    int refused = 0;
    int first = -1;
    const int nbSizes = int(sizes.size());
    // With 100 levels over 4 sizes perSize is 25, so level 30 is checked against the second size.
    const int perSize = nbSizes > 0 ? nbLevels / nbSizes : 0;
    for (int level = 0; level < nbLevels; ++level) {
        std::string& why = damage[size_t(level)];
        // A file that is too short leaves the pack's last levels marked as missing.
        if (size_t(level) >= levels.size()) {
            why = "missing line";
        } else if (why.empty() && nbSizes > 0) {
            // The size as GetConfig finds it, without its log lines.
            const int s = std::min(perSize > 0 ? level / perSize : 0, nbSizes - 1);
            // Only lines that ReadLine found well formed get here, so the first reason noted for a
            // line is the one that is kept.
            why = BridgesDamage(levels[size_t(level)], LevelConfig(sizes[size_t(s)], config.maxBridges, config.nbDirections));
        }
        if (damage[size_t(level)].empty()) continue;
        ++refused;
        if (first < 0) first = level;
    }
    if (refused > 0) {
        engine::LogLevelled(engine::LogLevel::Warning, kTag, "damaged level file %s: %d level%s refused, first level %d (%s)",
                            path, refused, refused == 1 ? "" : "s", first, damage[size_t(first)].c_str());
    }
}

// An empty reason in damage means the level is sound. Any level number may be passed, since one
// outside the loaded range is simply not playable.
bool Pack::IsLevelPlayable(int level) const {
    return level >= 0 && size_t(level) < levels.size() && (size_t(level) >= damage.size() || damage[size_t(level)].empty());
}

LevelConfig Pack::GetConfig(int level) {
    int nbSizes = int(sizes.size());
    if (nbSizes == 0) {
        KV_LOG(kTag, "non uniform repartition");
        return LevelConfig(XY(0, 0), config.maxBridges, config.nbDirections);
    }
    int per = nbLevels / nbSizes;
    if (nbLevels != per * nbSizes) KV_LOG(kTag, "non uniform repartition");
    int s = per > 0 ? level / per : 0;
    // A level outside the pack keeps to the nearest size instead of reading past the list.
    if (s < 0) s = 0;
    // The last size also takes the remainder of an uneven split: 10 levels over 3 sizes give per =
    // 3, and level 9 would otherwise ask for a fourth size.
    if (s >= nbSizes) s = nbSizes - 1;
    return LevelConfig(sizes[size_t(s)], config.maxBridges, config.nbDirections);
}

void Pack::ReadLine(int lineIndex, std::vector<std::string>& fields) {
    // Lines past the pack's level count are ignored, and a line without fields adds no level.
    if (lineIndex >= nbLevels || fields.empty()) return;
    if (fields.size() % 5 != 0) KV_LOG(kTag, "should mode mod 5");
    levels.emplace_back();
    std::vector<int32_t>& level = levels.back();
    level.reserve(fields.size());
    for (const std::string& f : fields) {
        // The C library's decimal conversion (blanks, a sign, digits up to the first other
        // character), clamped to the int range; by hand because strtol's locale handling is most
        // of the start-up cost of reading the level files.
        const char* p = f.c_str();
        while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\v' || *p == '\f' || *p == '\r') ++p;
        const bool negative = *p == '-';
        if (*p == '-' || *p == '+') ++p;
        long long v = 0;
        for (; *p >= '0' && *p <= '9'; ++p) {
            if (v <= INT32_MAX) v = v * 10 + (*p - '0');  // past the range it only needs to stay there
        }
        if (negative) v = -v;
        // 5000000000 ends up as 2147483647 here, and IsCleanNumber then refuses the line because
        // the number has ten digits.
        if (v > INT32_MAX) v = INT32_MAX;
        if (v < INT32_MIN) v = INT32_MIN;
        level.push_back(int32_t(v));
    }
    const size_t index = levels.size() - 1;
    if (damage.size() <= index) damage.resize(index + 1);
    // The reason is only noted; the level stays in the list, so the levels after it keep their
    // numbers.
    damage[index] = LineDamage(fields, level);
}

engine::Color3B Pack::GetLevelColor(int level) {
    int nbSizes = int(sizes.size());
    int per = nbSizes > 0 ? nbLevels / nbSizes : 0;
    if (nbSizes == 0 || nbLevels != per * nbSizes) KV_LOG(kTag, "non uniform repartition");
    int s = per > 0 ? level / per : 0;
    int r = level - s * per;
    // Levels darken within one size, from full brightness at the first to 0.8 at the last: with
    // per = 25, r = 12 gives 0.9. The test on per avoids a division by zero when a size has a
    // single level.
    float brightness = per > 1 ? 0.8f + 0.2f * (1.f - float(r) / float(per - 1)) : 1.f;
    int firstHeight = nbSizes > 0 ? sizes[0].y : 0;
    // The height of the pack's first size decides where in kIndex its colours start: 6 at entry 0,
    // 7 or 8 at entry 1, anything else at entry 2. A third size in a pack that starts at height 7
    // thus has s = 3 and colour 6. Past the six entries colour 8 is used.
    if (firstHeight == 7 || firstHeight == 8) s += 1;
    else if (firstHeight != 6) s += 2;
    static const int kIndex[6] = {2, 1, 3, 6, 4, 5};
    int index = s >= 0 && s < 6 ? kIndex[s] : 8;
    engine::Color3B c = GlobalsCommon::GetNiceColor(index);
    return {uint8_t(int(float(c.r) * brightness)), uint8_t(int(float(c.g) * brightness)),
            uint8_t(int(float(c.b) * brightness))};
}

void Packs::Init() {
    // A second call keeps the catalogue it already has: the progress record is sized from it.
    if (!_packs.empty()) {
        KV_LOG(kTag, "already initialized?");
        return;
    }
    for (int id = 0; id < PackTable::NB_PACKS; ++id) {
        const PackTable::Entry& e = PackTable::Get(id);
        std::vector<XY> sizes;
        for (int i = 0; i < e.nbSizes; ++i) sizes.push_back(XY(e.sizes[i].w, e.sizes[i].h));
        // The size is left at 0 x 0 because it varies within a pack; GetConfig supplies the real
        // one for each level.
        LevelConfig config(XY(0, 0), e.maxBridges, e.nbDirections);
        _packs.push_back(std::make_unique<Pack>(e.id, e.menuOrder, config, sizes, e.nameKey, e.nbLevels));
    }
}

// Destroys the packs, so pointers obtained from GetPack or GetPackByMenuOrder must not be used
// afterwards. Init can then build the catalogue again.
void Packs::Term() { _packs.clear(); }

Pack* Packs::GetPackByMenuOrder(int order) {
    for (const std::unique_ptr<Pack>& p : _packs) {
        if (p->menuOrder == order) return p.get();
    }
    KV_LOG(kTag, "should not go here");
    // An unknown order gives the first pack and null only when the catalogue is empty, whereas
    // GetPack returns null for an unknown id.
    return _packs.empty() ? nullptr : _packs[0].get();
}

int Packs::GetTotalCompletedLevels() {
    int total = 0;
    for (const std::unique_ptr<Pack>& p : _packs) {
        bool perfect;
        // A pack without a matching save record adds 0.
        total += p->GetNbCompletedLevels(perfect);
    }
    return total;
}

Pack* Packs::GetPack(int id) {
    if (id < 0 || id >= int(_packs.size())) {
        KV_LOG(kTag, "invalid getPack id %d", id);
        return nullptr;
    }
    // The id is used as a position, which relies on Init having added the packs in the order of
    // their ids.
    return _packs[size_t(id)].get();
}
