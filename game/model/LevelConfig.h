#pragma once
// Size and rule variant of a level: bridges per pair (2 or 3) and directions (4 or 8).
#include <functional>
#include <string>

#include "game/model/XY.h"

class LevelConfig {
public:
    int32_t maxBridges = 2;
    XY size;
    int32_t nbDirections = 4;

    LevelConfig() = default;
    LevelConfig(XY size_, int maxBridges_, int nbDirections_)
        : maxBridges(maxBridges_), size(size_), nbDirections(nbDirections_) {}

    bool operator==(const LevelConfig& o) const {
        return maxBridges == o.maxBridges && size == o.size && nbDirections == o.nbDirections;
    }
    bool operator!=(const LevelConfig& o) const { return !(*this == o); }

    // Index i + nbDirections/2 is the opposite of i; the first half are the forward directions.
    // A bad index or direction count logs "invalid index getdirfromindex" and gives (0, 0).
    XY DirFromIndex(int index) const;
    // Whether `to` is reached from `from` by repeating one direction; the outputs are written
    // only on success.
    bool IsGridAligned(const XY& from, const XY& to, XY& outDirection, int& outSteps) const;
    // The direction from `from` to `to` when they are aligned, else (0, 0). Same answer as
    // IsGridAligned, without the scan over the table.
    XY AlignedDirection(const XY& from, const XY& to) const;

    // Text key of the variant: "Classic", "MoreBridges", "MoreDirections" or "Extreme".
    const char* GetNameKey() const;
    // The variant's display name, through the text lookup.
    std::string GetName() const;

    // The model knows no localization: the game installs the lookup; until then the key is shown.
    using TextLookup = std::function<std::string(const std::string& key)>;
    static void SetTextLookup(TextLookup lookup);
};
