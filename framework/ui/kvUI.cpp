/*
 * Dispatches the messages sent by buttons and the back key, builds menus and buttons, and tells
 * listeners when the resolution changes. A button made with a message calls UICallback on the
 * registered kvUI, which may close a popup, deals with quitting itself and hands the rest to the
 * game. The listener list is shared by the whole class and kept sorted by priority, so it works
 * without an instance. Constructing a kvUI also installs the function pointers through which two
 * core classes reach the SPL loader and the popups.
 */
#include "framework/ui/kvUI.h"

#include <algorithm>
#include <vector>

#include "engine/base/Log.h"
#include "framework/core/kvContent.h"
#include "framework/core/kvGame.h"
#include "framework/core/kvGameMode.h"
#include "framework/core/kvLoc.h"
#include "framework/core/kvResolutionChangeListener.h"
#include "framework/core/kvSingleton.h"
#include "framework/ui/kvSPL.h"
#include "framework/ui/kvUILayoutableMenuItemSprite.h"
#include "framework/ui/kvUIPopup.h"

namespace {
const char* const TAG = "kvUI";
const char* const QUIT_POPUP = "quit_popup";
constexpr char32_t REF_GLYPH = 128;

// Returns true even when there is no game to stop, so the message still counts as handled.
bool QuitGame() {
    if (kvGame::Get != nullptr) {
        kvGame::Get->Quit();
    }
    return true;
}
}  // namespace

std::list<kvResolutionChangeListener*> kvUI::_reso_chang_listeners;
kvUI* kvUI::Get = nullptr;

kvUI::kvUI() {
    kvRegisterSingleton(Get, this, "kvUI");
    kvContentSPL::_reader = &kvSPLDataList::Load;
    kvGameMode::_closeAllPopups = &kvUIPopup::ForceCloseAllPopups;
}

kvUI::~kvUI() {
    // Only the registered instance deletes the popups, and it does so while Get still points to
    // it.
    if (Get == this) {
        kvUIPopup::_DeleteAllPopups();
    }
    kvUnregisterSingleton(Get, this);
}

bool kvUI::UICallback(const std::string& message, kvUIType uiType) {
    // The last colon splits the popup's name from the answer, so a name may itself contain colons:
    // "a:b:yes" names the popup "a:b".
    const size_t colon = message.rfind(':');
    if (colon != std::string::npos) {
        if (message.size() > kvUIPopup::MAX_POPUP_MESSAGE_LENGTH) {
            KV_LOG(TAG, "ui message too long to name a popup: %s", message.c_str());
        } else {
            kvUIPopup* popup = kvUIPopup::FindOpenedPopupByName(message.substr(0, colon));
            if (popup != nullptr && popup->params.closeOnButton) {
                // Closing does not end the dispatch: the message goes on to the checks below, so
                // the game still receives an answer such as "shop:yes".
                popup->Close(false);
            }
        }
    }
    if (message == "kvgame:back") {
        kvUIPopup* top = kvUIPopup::FindTopMostPopup();
        if (top != nullptr) {
            // Back pressed on the quit confirmation counts as a yes. On a top popup that does not
            // close on back, the message falls through to the game.
            if (top->params.name == QUIT_POPUP) {
                return QuitGame();
            }
            if (top->params.closeOnBack) {
                top->Close(false);
                return true;
            }
        }
    }
    if (message == "quit_popup:yes") {
        return QuitGame();
    }
    // A refusal needs no further action, but it is reported as handled so that it does not reach
    // the game.
    if (message == "quit_popup:no") {
        return true;
    }
    if (kvGame::Get == nullptr) {
        return false;
    }
    return kvGame::Get->UICallback(message, uiType);
}

kvUILayoutableMenu* kvUI::CreateMenu(engine::Node* parent, const std::string& name) {
    kvUILayoutableMenu* menu = kvUILayoutableMenu::create();
    if (!name.empty()) {
        menu->SetName(name);
    }
    if (parent != nullptr) {
        parent->AddChild(menu);
    }
    return menu;
}

kvUILayoutableMenuItemSprite* kvUI::CreateButton(engine::Node* menu, const std::string& spriteName,
                                                 const std::string& message, kvUIType uiType) {
    // The message is captured by value and kvUI::Get is read at each press, so a button can be
    // created before kvUI is.
    return CreateButton(menu, spriteName, [message, uiType]() {
        bool handled = kvUI::Get != nullptr && kvUI::Get->UICallback(message, uiType);
        if (!handled) {
            KV_LOG(TAG, "unhandled ui message %s (button)", message.c_str());
        }
    });
}

kvUILayoutableMenuItemSprite* kvUI::CreateButton(engine::Node* menu, const std::string& spriteName,
                                                 std::function<void()> callback) {
    kvUILayoutableMenuItemSprite* item = kvUILayoutableMenuItemSprite::createWithSpriteFrameOrAnim(
        spriteName, [callback](engine::MenuItem*) {
            if (callback) {
                callback();
            }
        });
    // With a null menu the button is returned unattached, and the caller must add it to a parent.
    if (item != nullptr && menu != nullptr) {
        menu->AddChild(item);
    }
    return item;
}

void kvUI::SetupButtonsDef() {
    // Without kvLoc the text id itself becomes the label, so the buttons remain usable.
    auto text = [](const char* id) -> std::string { return kvLoc::Get != nullptr ? kvLoc::Get->GetText(id) : id; };
    kvUIPopupButtons::YesNo.clear();
    kvUIPopupButtons::Ok.clear();
    kvUIPopupButtons::OkNoUIMessage.clear();
    kvUIPopupButtons::BackNoUIMessage.clear();
    kvUIPopupButtons::YesNo.emplace_back(text("yes"), "yes", KVPOPUP_BTN_RED, KVUI_POPUP_ANSWER, 1.0f);
    kvUIPopupButtons::YesNo.emplace_back(text("no"), "no", KVPOPUP_BTN_RED, KVUI_POPUP_ANSWER, 1.0f);
    kvUIPopupButtons::Ok.emplace_back(text("ok"), "ok", KVPOPUP_BTN_RED, KVUI_POPUP_ANSWER, 1.0f);
    kvUIPopupButtons::OkNoUIMessage.emplace_back(text("ok"), "", KVPOPUP_BTN_RED, KVUI_POPUP_ANSWER, 1.0f);
    kvUIPopupButtons::BackNoUIMessage.emplace_back(text("back"), "", KVPOPUP_BTN_RED, KVUI_BACK, 1.0f);
}

kvUIPopup* kvUI::ShowQuitPopup() {
    kvUIPopup* popup = kvUIPopup::Create(QUIT_POPUP);
    popup->params.text = kvLoc::Get != nullptr ? kvLoc::Get->GetText("quitmessage") : "quitmessage";
    popup->params.buttons = kvUIPopupButtons::YesNo;
    return popup->Open();
}

float kvUI::GetRefSize() const {
    // A result of 0 means that no font is loaded, so check for it before dividing by the size.
    if (kvLoc::Get == nullptr || kvLoc::Get->GetFontFiles().empty()) {
        return 0.0f;
    }
    return kvLoc::Get->GetLetterWidth(REF_GLYPH);
}

void kvUI::OnResolutionChanged() { _BroadcastResolutionChange(); }

void kvUI::_AddListener(kvResolutionChangeListener* listener) {
    _reso_chang_listeners.push_back(listener);
    _SortListeners();
}

void kvUI::_RemoveListener(kvResolutionChangeListener* listener) { _reso_chang_listeners.remove(listener); }

void kvUI::_SortListeners() {
    _reso_chang_listeners.sort([](kvResolutionChangeListener* a, kvResolutionChangeListener* b) {
        return a->GetRCLPriority() > b->GetRCLPriority();
    });  // std::list::sort is stable: equal priorities keep their order of construction
}

void kvUI::_BroadcastResolutionChange() {
    // A listener's priority is only its own once its constructor has finished, so the order is
    // settled again here, where every priority is final.
    _SortListeners();
    // Listeners may close (destroy) or open (create) others while being told: walk a copy and
    // skip those that are gone by the time their turn comes.
    std::vector<kvResolutionChangeListener*> snapshot(_reso_chang_listeners.begin(), _reso_chang_listeners.end());
    for (kvResolutionChangeListener* listener : snapshot) {
        // The pointer is only compared here, and is not followed until it is known to be still in
        // the live list. The search runs again for each listener because any call may have changed
        // that list.
        if (std::find(_reso_chang_listeners.begin(), _reso_chang_listeners.end(), listener) ==
            _reso_chang_listeners.end()) {
            continue;
        }
        listener->OnResolutionChange();
    }
}
