#pragma once
// Generation and checking of the whole catalogue of level files.
#include <cstdint>
#include <cstdio>
#include <string>

#include "game/model/Generator.h"

namespace levelgen {

struct GenerateOptions {
    uint64_t seed = 20240611;
    int threads = 0;  // 0: the machine's cores
    std::string outDir = "resources/packs";
    bool verbose = true;
};

// Writes <outDir>/0 .. <outDir>/17. Returns 0 on success.
int GenerateCatalogue(const GenerateOptions& options);

// The complete solver's search budget per level (nodes) when proving a level has one solution.
constexpr long CHECK_SEARCH_NODES = 20000000;

// Verifies the files in dir and prints per-pack statistics. Returns 0 when every check passes.
// A level whose search runs past `searchNodes` is reported as not proved unique.
int CheckCatalogue(const std::string& dir, int threads, FILE* out = stdout, long searchNodes = CHECK_SEARCH_NODES);

// Reads one level of the files in dir with its pack's size and rules. False with a reason.
bool ReadShippedLevel(const std::string& dir, int pack, int level, Level& out, std::string& error);

// Prints one level of the files in dir as a board: the islands with their numbers and, when
// withSolution, the solution's bridges (- = and | H #, / and \ for diagonals of any count).
// Returns 0 when the level exists.
int ShowLevel(const std::string& dir, int pack, int level, bool withSolution, FILE* out = stdout);

// How far along its variant a pack is (0 first pack in menu order .. 1 last).
double VariantRank(int packId);

// The parameters of try `i` at growing a level of size `sizeIndex` for pack `pack`, as the
// catalogue's generation from `seed` makes them (`backoff` eases the island density off).
GenParams BlockParams(uint64_t seed, int pack, int sizeIndex, long i, double backoff = 0);

}  // namespace levelgen
