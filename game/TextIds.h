#pragma once
// Text ids the game's screens ask the localization for. The variant names and pack titles are
// keys of the puzzle model (LevelConfig::GetNameKey, the pack table) and are not repeated here.
#include "framework/core/kvTextIds.h"

namespace TextIds {

constexpr const char* GAME_NAME = "store_gamename";

// Main menu, pack list and message boxes.
constexpr const char* PLAY = "Play";
constexpr const char* HOW_TO_PLAY = "HowToPlay";
constexpr const char* MORE_GAMES = "MoreGames";
constexpr const char* QUIT_MESSAGE = "QuitMessage";
constexpr const char* ASK_SHOW_TUTO = "AskShowTuto";
constexpr const char* KELVARA_GAMES = "KelvaraGames";
constexpr const char* YES = "yes";
constexpr const char* NO = "no";
constexpr const char* OK = "OK";
constexpr const char* NEXT = "Next";
constexpr const char* SIZE_RANGE = "SizeRange";
// Puzzles outside the packs: the pack list's rows, the random puzzle's choices, the progress line.
constexpr const char* RANDOM_PUZZLE = "RandomPuzzle";
constexpr const char* DAILY_PUZZLE = "DailyPuzzle";
constexpr const char* RANDOM_SOLVED = "RandomSolved";
constexpr const char* DAILY_STREAK = "DailyStreak";
constexpr const char* RANDOM_SIZE = "RandomSize";
constexpr const char* RANDOM_RULES = "RandomRules";
constexpr const char* RANDOM_EASY = "RandomEasy";
constexpr const char* RANDOM_MEDIUM = "RandomMedium";
constexpr const char* RANDOM_HARD = "RandomHard";
constexpr const char* RANDOM_MAKE = "RandomMake";
constexpr const char* PUZZLE_MAKING = "PuzzleMaking";
constexpr const char* BRIDGES_2 = "Bridges2";
constexpr const char* BRIDGES_3 = "Bridges3";
constexpr const char* DIAGONALS = "Diago";
constexpr const char* NO_DIAGONALS = "NoDiago";
constexpr const char* GPG_CONNECT = "gpgconnect";
constexpr const char* GPG_CONNECTING = "gpgconnecting";
constexpr const char* GPG_DISCONNECT = "gpgdisconnect";
constexpr const char* GPG_SIGNED_IN = "gpgsignedin";
constexpr const char* SOCIAL_MAIL = "social_mail";
constexpr const char* SOCIAL_FACEBOOK = "social_facebook";
constexpr const char* SOCIAL_TWITTER = "social_twitter";
constexpr const char* LOADING = "Loading";
constexpr const char* LEVEL_DAMAGED = "LevelDamaged";
constexpr const char* ASK_RESTART = "AskRestart";

// Play mode and the progress record.
constexpr const char* LEVEL_COMPLETED = "LevelCompleted";
constexpr const char* LEVEL_COMPLETED_POPUP = "LevelCompletedPopup";
constexpr const char* NB_LEVELS = "nblevels";
constexpr const char* PROGRESS_UNREADABLE = "progress_unreadable";
constexpr const char* PROGRESS_UNSAVED = "progress_unsaved";

// Tutorial, in the order of its steps.
constexpr const char* INTRO_1 = "Intro1";
constexpr const char* INTRO_1_2 = "Intro1_2";
constexpr const char* INTRO_3 = "Intro3";
constexpr const char* INTRO_3_2 = "Intro3_2";
constexpr const char* INTRO_8NB = "Intro8NB";
constexpr const char* ACTION_8NB = "Action8NB";
constexpr const char* ACTION_3 = "Action3";
constexpr const char* INTRO_ISOLATED = "IntroIsolated";
constexpr const char* ACTION_ISOLATED = "ActionIsolated";
constexpr const char* GO_ON = "GoOn";
// The same for a player with a mouse or keys.
constexpr const char* ACTION_8NB_KEYS = "Action8NB_Keys";
constexpr const char* GO_ON_KEYS = "GoOn_Keys";
constexpr const char* TUTO_DONE = "TutoDone";

inline constexpr kvTextId ALL[] = {
    {GAME_NAME, ""},
    {LEVEL_DAMAGED, ""},
    {ASK_RESTART, ""},
    {PLAY, ""},
    {HOW_TO_PLAY, ""},
    {MORE_GAMES, ""},
    {QUIT_MESSAGE, ""},
    {ASK_SHOW_TUTO, ""},
    {KELVARA_GAMES, ""},
    {YES, ""},
    {NO, ""},
    {OK, ""},
    {NEXT, ""},
    // Width and height of the pack's first grid size, then of its last: one text, so that each
    // language words the range in its own order.
    {SIZE_RANGE, "%d%d%d%d"},
    {RANDOM_PUZZLE, ""},
    {DAILY_PUZZLE, ""},
    {RANDOM_SOLVED, "%d"},
    {DAILY_STREAK, "%d"},
    {RANDOM_SIZE, "%d%d"},
    {RANDOM_RULES, "%s"},  // the rule variant's name, placed where the language puts it
    {RANDOM_EASY, ""},
    {RANDOM_MEDIUM, ""},
    {RANDOM_HARD, ""},
    {RANDOM_MAKE, ""},
    {PUZZLE_MAKING, ""},
    {BRIDGES_2, ""},
    {BRIDGES_3, ""},
    {DIAGONALS, ""},
    {NO_DIAGONALS, ""},
    {GPG_CONNECT, ""},
    {GPG_CONNECTING, ""},
    {GPG_DISCONNECT, ""},
    {GPG_SIGNED_IN, ""},
    {SOCIAL_MAIL, ""},
    {SOCIAL_FACEBOOK, ""},
    {SOCIAL_TWITTER, ""},
    {LOADING, ""},
    {LEVEL_COMPLETED, ""},
    {LEVEL_COMPLETED_POPUP, ""},
    {NB_LEVELS, "%d"},
    {PROGRESS_UNREADABLE, ""},
    {PROGRESS_UNSAVED, ""},
    {INTRO_1, ""},
    {INTRO_1_2, ""},
    {INTRO_3, ""},
    {INTRO_3_2, ""},
    {INTRO_8NB, ""},
    {ACTION_8NB, ""},
    {ACTION_3, ""},
    {INTRO_ISOLATED, ""},
    {ACTION_ISOLATED, ""},
    {GO_ON, ""},
    {ACTION_8NB_KEYS, ""},
    {GO_ON_KEYS, ""},
    {TUTO_DONE, ""},
};

}  // namespace TextIds
