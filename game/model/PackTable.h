#pragma once
// The fixed catalogue of level packs as plain data: shared by the game's pack list and by the
// level generator, so both agree on every pack's rules, sizes and level count.

namespace PackTable {

struct SizeWH {
    int w;
    int h;
};

struct Entry {
    int id;
    int menuOrder;
    int maxBridges;
    int nbDirections;
    const SizeWH* sizes;
    int nbSizes;
    const char* nameKey;
    int nbLevels;
};

constexpr int NB_PACKS = 18;

// Entries in id order (index = id).
const Entry& Get(int id);

}  // namespace PackTable
