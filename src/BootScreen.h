#pragma once
// The start screen of the program until the game's own menus exist: the game's name, one level
// of the shipped catalogue drawn solved, and the list of packs with their rules and grid sizes.
#include "engine/Node.h"
#include "engine/Types.h"

namespace BootScreen {
// Fills `root`: a background over the visible area, the rest inside `safe` (design units). Needs
// the texts, fonts and pack catalogue loaded.
void Build(engine::Node* root, const engine::Rect& safe);
}  // namespace BootScreen
