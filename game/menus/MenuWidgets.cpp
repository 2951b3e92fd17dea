#include "game/menus/MenuWidgets.h"

#include "engine/scene/Node.h"
#include "framework/core/kvLoc.h"
#include "game/menus/MsgBox.h"
#include "game/menus/kvInterface.h"

namespace {

// The button's item carries its message as its name, so that a button can be found by what it
// sends (the developer tools and the tests look them up so).
void NameItem(StageButton* button) {
    if (button != nullptr && button->item != nullptr) button->item->SetName(button->message);
}

}  // namespace

namespace MenuWidgets {

std::string Text(const char* id) { return kvLoc::Get != nullptr ? std::string(kvLoc::Get->GetText(id)) : id; }

engine::Node* Button(const char* image, const std::string& message, const engine::Vec2& position, engine::Node* parent,
                     const char* caption, const char* icon) {
    if (kvInterface::Get == nullptr) return nullptr;
    StageButton* button = kvInterface::Get->CreateStageButton(image, message.c_str(), position, parent, caption, icon);
    NameItem(button);
    return button;
}

engine::Node* ShowBox(const std::string& text, const char* okText, const char* okMessage, const char* cancelText,
                      const char* cancelMessage, bool fullScreen, bool dimBelow, float delay) {
    engine::Node* box = MsgBox::Show(text.c_str(), okText, okMessage, cancelText, cancelMessage, fullScreen, dimBelow,
                                     delay);
    if (box != nullptr) {
        for (const char* name : {"stageb1", "stageb2"}) NameItem(dynamic_cast<StageButton*>(box->GetChildByName(name)));
    }
    return box;
}

void HideBox() { MsgBox::Hide(); }

bool IsBoxOpen() { return MsgBox::IsOpen(); }

}  // namespace MenuWidgets
