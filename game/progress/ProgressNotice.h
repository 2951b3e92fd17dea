#pragma once
// A band across the top of the screen telling the player that the progress cannot be read or saved:
// shown over every screen for a few seconds, never taking a touch.
#include <string>

namespace engine {
class Node;
}

class SaveLegacy;

namespace ProgressNotice {

constexpr const char* NODE_NAME = "progress_notice";
constexpr float SECONDS = 8.f;

// Shows the record's next notice, if any, over `root` (the scene). Call each frame once a screen
// is up: each notice is shown once per run.
void Update(SaveLegacy& progress, engine::Node* root);

}  // namespace ProgressNotice
