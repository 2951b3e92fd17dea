#pragma once
// The menus' and the tutorial's use of the game widgets: stage buttons found again by the message
// they send, the message box, and localized texts.
#include <string>

#include "engine/base/Types.h"

namespace engine {
class Node;
}

namespace MenuWidgets {

constexpr const char* BOX_NAME = "msgbox_tag";

// A stage button (kvInterface) whose item is named after its message; null without kvInterface.
engine::Node* Button(const char* image, const std::string& message, const engine::Vec2& position, engine::Node* parent,
                     const char* caption = nullptr, const char* icon = nullptr);

// The message box (MsgBox), its buttons' items named after their messages.
engine::Node* ShowBox(const std::string& text, const char* okText, const char* okMessage, const char* cancelText,
                      const char* cancelMessage, bool fullScreen, bool dimBelow, float delay);
void HideBox();
// A box on its way out no longer counts.
bool IsBoxOpen();

// The text of a localization id, or the id itself without a localization.
std::string Text(const char* id);

}  // namespace MenuWidgets
