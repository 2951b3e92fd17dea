/*
 * Holds the packs as one constant table and hands out references into it. A row's position is its
 * id, so rows must stay in id order, while the second column sets a separate menu order. Several
 * rows point to the same size list, so changing one list changes every pack that uses it.
 */
#include "game/model/PackTable.h"

namespace PackTable {

namespace {
const SizeWH kSizesA[] = {{5, 6}, {6, 7}};
const SizeWH kSizesB[] = {{6, 7}, {7, 10}, {8, 11}, {9, 12}, {10, 13}};
const SizeWH kSizesC[] = {{7, 8}, {8, 9}};
const SizeWH kSizesD[] = {{8, 11}, {9, 12}, {10, 13}, {11, 14}, {12, 15}};
const SizeWH kSizesE[] = {{6, 7}, {7, 8}, {8, 9}};

// Expands to two fields, pointer and count; sizeof gives the count only because each list is a
// real array here.
#define PT_SIZES(list) list, int(sizeof(list) / sizeof(list[0]))
// Row 2, for example, is id 2 at menu order 5, with 3 bridges, 4 directions and 40 levels.
const Entry kEntries[NB_PACKS] = {
    {0, 0, 2, 4, PT_SIZES(kSizesA), "FreePack", 40},
    {1, 3, 2, 4, PT_SIZES(kSizesB), "PremiumPack", 100},
    {2, 5, 3, 4, PT_SIZES(kSizesA), "FreePack", 40},
    {3, 8, 3, 4, PT_SIZES(kSizesB), "PremiumPack", 100},
    {4, 10, 2, 8, PT_SIZES(kSizesA), "FreePack", 40},
    {5, 12, 2, 8, PT_SIZES(kSizesB), "PremiumPack", 100},
    {6, 14, 3, 8, PT_SIZES(kSizesA), "FreePack", 40},
    {7, 16, 3, 8, PT_SIZES(kSizesB), "PremiumPack", 100},
    {8, 1, 2, 4, PT_SIZES(kSizesC), "FreePack", 40},
    {9, 4, 2, 4, PT_SIZES(kSizesD), "PremiumPack", 100},
    {10, 6, 3, 4, PT_SIZES(kSizesC), "FreePack", 40},
    {11, 9, 3, 4, PT_SIZES(kSizesD), "PremiumPack", 100},
    {12, 11, 2, 8, PT_SIZES(kSizesC), "FreePack", 40},
    {13, 13, 2, 8, PT_SIZES(kSizesD), "PremiumPack", 100},
    {14, 15, 3, 8, PT_SIZES(kSizesC), "FreePack", 40},
    {15, 17, 3, 8, PT_SIZES(kSizesD), "PremiumPack", 100},
    {16, 2, 2, 4, PT_SIZES(kSizesE), "FreePack", 60},
    {17, 7, 3, 4, PT_SIZES(kSizesE), "FreePack", 60},
};
#undef PT_SIZES
}  // namespace

const Entry& Get(int id) {
    // Callers validate ids; a stray one gets the first pack rather than reading past the table.
    if (id < 0 || id >= NB_PACKS) return kEntries[0];
    return kEntries[id];
}

}  // namespace PackTable
