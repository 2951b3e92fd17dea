#pragma once
// `spanwise --autoplay [--packs A-B] [--threads N]`: the game plays its own levels as a player
// would. Each pack runs in a process of its own (the engine's caches and director are one per
// process), at most N at once, each on a fresh writable folder. A pack's process opens its first
// level, then for every level reads each island's centre from the grid renderer and drags a finger
// from island to island through the same touch path as the player's, following the level's
// solution, until the completion box appears; it checks that the progress record says solved
// without a hint and presses "Next". At the end it loads its progress file afresh and checks it
// says the same for every level played. The parent prints a progress bar on a terminal and one
// summary line; it exits non-zero when a single level failed.

// True when the command line asks for the autoplay (then RunAutoplay owns the run).
bool IsAutoplay(int argc, char** argv);
// Runs it; returns the exit code (0 all levels solved, 1 a level failed, 2 bad options).
int RunAutoplay(int argc, char** argv);
