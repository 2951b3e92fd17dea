#pragma once
// `spanwise --autoplay [--packs A-B] [--threads N]`: the game plays its own levels as a player
// would. Each pack runs in a process of its own, at most N at once (AutoplayFanOut.h), which
// plays it through the touch path and checks each level's verdicts (AutoplayPlayer.h). The run
// exits non-zero when a single level failed; bad options start no process.

// True when the command line asks for the autoplay (then RunAutoplay owns the run).
bool IsAutoplay(int argc, char** argv);
// Runs it; returns the exit code (0 all levels solved, 1 a level failed, 2 bad options).
int RunAutoplay(int argc, char** argv);
