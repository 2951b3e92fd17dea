#pragma once
// The start screen of the program until the game's own menus exist: the game's name, one level
// of the shipped catalogue drawn solved, and the list of packs with their rules and grid sizes.
#include "engine/Node.h"

namespace BootScreen {
// Fills `root` (sized to the visible area); needs the texts, fonts and pack catalogue loaded.
void Build(engine::Node* root);
}  // namespace BootScreen
