// spanwise-levels: generates and checks the level files.
//   spanwise-levels generate [--seed N] [--threads N] [--out DIR]
//   spanwise-levels check DIR [--threads N]
//   spanwise-levels show DIR PACK LEVEL [--puzzle]
//   spanwise-levels solve ID
//   spanwise-levels id PACK:LEVEL [--dir DIR]
//   spanwise-levels hintrun FILE | --random N [--seed S]
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/base/Log.h"
#include "tools/levelgen/Catalogue.h"
#include "tools/levelgen/PuzzleTool.h"

namespace {
// Returns the status as well as printing, so a branch can reject its arguments with a single
// return.
int Usage() {
    std::fprintf(stderr,
                 "usage: spanwise-levels generate [--seed N] [--threads N] [--out DIR]\n"
                 "       spanwise-levels check DIR [--threads N]\n"
                 "       spanwise-levels show DIR PACK LEVEL [--puzzle]\n"
                 "       spanwise-levels solve ID\n"
                 "       spanwise-levels id PACK:LEVEL [--dir DIR]\n"
                 "       spanwise-levels hintrun FILE | --random N [--seed S]\n");
    return 2;
}
}  // namespace

// The first argument picks the command. Each branch parses its own arguments and returns its
// function's result as the exit status, so control does not run on from one command into the next.
int main(int argc, char** argv) {
    if (argc < 2) return Usage();
    std::string cmd = argv[1];
    engine::SetLogToStderr(false);
    if (cmd == "generate") {
        levelgen::GenerateOptions o;
        for (int i = 2; i < argc; ++i) {
            std::string a = argv[i];
            // Each option here takes a value, so a name in last place is an error. A match below
            // steps i onto the value, and the loop then moves past it.
            if (i + 1 >= argc) return Usage();
            if (a == "--seed") o.seed = std::strtoull(argv[++i], nullptr, 10);
            else if (a == "--threads") o.threads = std::atoi(argv[++i]);
            else if (a == "--out") o.outDir = argv[++i];
            else return Usage();
        }
        return levelgen::GenerateCatalogue(o);
    }
    if (cmd == "check") {
        if (argc < 3) return Usage();
        std::string dir = argv[2];
        int threads = 0;
        for (int i = 3; i < argc; ++i) {
            // Without a value after it, --threads fails this test and ends in the usage text.
            if (std::strcmp(argv[i], "--threads") == 0 && i + 1 < argc) threads = std::atoi(argv[++i]);
            else return Usage();
        }
        return levelgen::CheckCatalogue(dir, threads);
    }
    if (cmd == "show") {
        if (argc < 5 || argc > 6) return Usage();
        // --puzzle hides the solution, hence the negation in the call.
        const bool puzzleOnly = argc == 6 && std::strcmp(argv[5], "--puzzle") == 0;
        if (argc == 6 && !puzzleOnly) return Usage();
        return levelgen::ShowLevel(argv[2], std::atoi(argv[3]), std::atoi(argv[4]), !puzzleOnly);
    }
    if (cmd == "solve") {
        if (argc != 3) return Usage();
        return levelgen::SolvePuzzle(argv[2]);
    }
    if (cmd == "id") {
        // The option is accepted only after PACK:LEVEL and only together with a directory.
        if (argc != 3 && !(argc == 5 && std::strcmp(argv[3], "--dir") == 0)) return Usage();
        return levelgen::PrintLevelId(argc == 5 ? argv[4] : "resources/packs", argv[2]);
    }
    if (cmd == "hintrun") {
        if (argc == 3) return levelgen::HintRunFile(argv[2]);
        // argc is tested before argv[4] is compared, because with argc 4 that entry is the
        // terminating null pointer. Without --seed the seed is 1, so repeated runs draw from the
        // same sequence.
        if ((argc == 4 || (argc == 6 && std::strcmp(argv[4], "--seed") == 0)) && std::strcmp(argv[2], "--random") == 0) {
            return levelgen::HintRunRandom(std::atoi(argv[3]), argc == 6 ? std::strtoull(argv[5], nullptr, 10) : 1);
        }
        return Usage();
    }
    return Usage();
}
