#pragma once
// The autoplay's parent: one process per pack (the engine's caches and director are one per
// process), at most `threads` at once, each on a writable folder of its own, "pack-N" under
// `folder`. Nothing is ever removed: a pack's folder keeps its progress file to be read afterwards
// (a folder kept from an earlier run is played on; the player checks the file is this run's).
// It gathers their report lines (see AutoplayPlayer.h), draws a progress bar on a terminal and
// prints every failure and one summary line. A pack's process that ends by a signal or an exit
// code other than 0 or 1 is a failure of its own, and so is a level that was never reported.
#include <cstdio>
#include <string>
#include <vector>

struct FanOut {
    int firstPack = 0;
    int lastPack = 0;
    int threads = 1;
    std::string folder;
    // The program and arguments a pack's process runs, its pack id appended.
    std::vector<std::string> command;
    std::FILE* out = stdout;
};

// 0 when every level of the packs was reported solved and no process failed, 1 otherwise.
int RunPacks(const FanOut& fanOut);
