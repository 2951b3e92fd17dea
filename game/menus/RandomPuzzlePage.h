#pragma once
// The random puzzle's page: the player picks the size, the rule variant and the difficulty (each
// button steps through its choices) and asks for a new puzzle, which the main menu makes on a
// worker thread. The choices stay for the run.
#include <string>

#include "game/model/RandomPuzzle.h"

namespace engine {
class Node;
}  // namespace engine

class RandomPuzzlePage {
public:
    // Builds the page (tag GMMainMenu::PAGE_RANDOM, replacing the one there) under `main`.
    void Build(engine::Node* main);
    // "rnd:size", "rnd:rules", "rnd:level": the next choice, shown on its button. False for
    // another message.
    bool Step(engine::Node* main, const std::string& message);
    // The puzzle the choices ask for, with a fresh seed.
    static PuzzleRequest Request(uint64_t seed);

    static int sizeIndex;
    static int variant;  // 0 Classic, 1 MoreBridges, 2 MoreDirections, 3 Extreme
    static int difficulty;

private:
    static std::string _Caption(const std::string& message);
};
