#pragma once
// The sentence that says why a hint holds, shown over the board while its islands blink.
#include <string>

#include "game/model/HintSolver.h"

namespace engine {
class Node;
}

// The rule's sentence in the current language (the text id when no table is loaded); empty for a
// rule without one.
std::string HintReasonText(EHintRule rule);

// Shows the sentence at the top of parent's safe area, replacing the previous one, for a few
// seconds. A rule without a sentence only removes the previous one.
void ShowHintReason(engine::Node* parent, EHintRule rule);

constexpr int HINT_REASON_TAG = 507;
