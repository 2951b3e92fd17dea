/*
 * Runs the cloud dialog by recording requests and polling the provider. For connect and
 * disconnect, UICallback only notes the wanted state; Update then reads the provider each frame,
 * refreshes the buttons, opens a wait or error box if needed, and ends with _UpdateState, which
 * makes the actual Connect or Disconnect call. The wait box and the error box share the one
 * _subPopup slot, so an error has to wait until the slot is free. The popups' close callbacks
 * clear the pointers kept here.
 */
#include "game/online/CloudAchUI.h"

#include "engine/base/Log.h"
#include "engine/scene/MenuItem.h"
#include "framework/core/kvLoc.h"
#include "framework/online/kvAnalytics.h"
#include "framework/online/kvCloudSave.h"
#include "framework/online/kvGPG.h"
#include "framework/online/kvLeaderboards.h"
#include "framework/ui/kvButtonLayerSelector.h"
#include "framework/ui/kvLabel.h"
#include "framework/ui/kvUI.h"
#include "framework/ui/kvUILayout.h"
#include "game/progress/SaveLegacy.h"

namespace {
const char* const kTag = "CloudAchUI";

// Without kvLoc the text id itself is shown.
std::string Text(const char* id) { return kvLoc::Get ? kvLoc::Get->GetText(id) : id; }

kvCloudSaveInterface* Provider() { return kvCloudSave::Get ? kvCloudSave::Get->_provider.get() : nullptr; }

void SetButtonY(engine::MenuItem* button, float y) {
    if (button != nullptr) button->SetPositionY(y);
}
}  // namespace

CloudAchUI::~CloudAchUI() {
    // The popups may outlive the dialog: they must not call back into it.
    if (_mainPopup) _mainPopup->params.onClose = nullptr;
    if (_subPopup) _subPopup->params.onClose = nullptr;
}

bool CloudAchUI::IsActive() const { return Provider() != nullptr; }

const char* CloudAchUI::_StateToStr(int state) {
    switch (state) {
        case NONE: return "NONE";
        case CONNECTING: return "CONNECTING";
        case DISCONNECTING: return "DISCONNECTING";
        default: return "UNKNOWN";
    }
}

// A work state starts only from NONE and ends only in NONE. Going straight from CONNECTING to
// DISCONNECTING is invalid, and so is asking for the state already held.
bool CloudAchUI::_StateTransitionValid(EState from, EState to) {
    if (to == CONNECTING || to == DISCONNECTING) return from == NONE;
    if (to == NONE) return from == CONNECTING || from == DISCONNECTING;
    return false;
}

void CloudAchUI::_SetState(EState state) {
    // The request is only recorded here and is carried out by _UpdateState at the end of an
    // Update. The check below logs an invalid transition but does not block it.
    _requestedState = state;
    if (!_StateTransitionValid(_curState, state)) {
        KV_LOG(kTag, "CloudAchUI invalid state transition: %s -> %s", _StateToStr(_curState), _StateToStr(state));
    }
}

void CloudAchUI::_UpdateState() {
    // Equal states mean there is nothing to do, so Connect and Disconnect are called once per
    // change and not on every frame. Otherwise the old state is ended first, then the new one
    // started, and _curState is set last.
    if (_curState == _requestedState) return;
    switch (_curState) {
        case CONNECTING:
        case DISCONNECTING:
            // Only the wait box: an error box the same frame opened must stay for the player.
            if (_subIsWait) _CloseSub();
            break;
        case NONE: break;
        default: KV_LOG(kTag, "Unsupported state end (%s)", _StateToStr(_curState)); break;
    }
    switch (_requestedState) {
        case CONNECTING:
            if (kvCloudSave::Get) kvCloudSave::Get->Connect();
            break;
        case DISCONNECTING:
            if (kvCloudSave::Get) kvCloudSave::Get->Disconnect();
            break;
        case NONE: break;
        default: KV_LOG(kTag, "Unsupported state start (%s)", _StateToStr(_requestedState)); break;
    }
    _curState = _requestedState;
}

void CloudAchUI::_AddUIEvent(const std::string& name) {
    if (kvAnalytics::Get) kvAnalytics::Get->AddEvent("ui", "action", "cloudsaveui_" + name);
}

// Creates all the buttons whatever the connection state is; Update later shows those that apply.
kvUIPopup* CloudAchUI::MainPopup(std::vector<engine::MenuItem*>& connectionButtons, engine::MenuItem*& saveButton,
                                 engine::MenuItem** achievements, engine::MenuItem** leaderboards) {
    connectionButtons.clear();
    engine::Node* inner = engine::Node::Create();
    inner->SetName("cs_popup_inner");
    kvUILayoutableMenu* menu = kvUI::CreateMenu(inner, "caui");
    menu->SetLayer((kvButtonLayerSelector::Get ? kvButtonLayerSelector::Get->curLayer : 0) + 1);
    auto button = [&](const char* text, const char* message) {
        return kvUIPopup::CreateButton(menu, Text(text), message, KVPOPUP_BTN_GREEN, KVUI_POPUP_ANSWER);
    };
    connectionButtons.push_back(button("csconnect", "caui:connect"));
    connectionButtons.push_back(button("csdisconnect", "caui:disconnect"));
    saveButton = button("csbuttontocloud", "caui:save");
    // Unlike the buttons returned through the parameters, this one goes straight into the member,
    // so each call rebinds the load button that Update works on.
    _loadButton = button("csbuttonfromcloud", "caui:load");
    if (achievements) *achievements = button("achievements", "caui:ach");
    if (leaderboards) *leaderboards = button("leaderboards", "caui:lead");

    // The connect button's image sets the scale for the whole layout. If it has none, w and h stay
    // 0.
    float w = 0, h = 0;
    if (auto* sprite = dynamic_cast<engine::MenuItemSprite*>(connectionButtons[0])) {
        if (engine::Node* image = sprite->GetNormalImage()) {
            w = 7.3f * image->GetContentSize().width;
            h = image->GetContentSize().height;
        }
    }
    std::vector<engine::MenuItem*> all = connectionButtons;
    all.push_back(saveButton);
    all.push_back(_loadButton);
    if (achievements) all.push_back(*achievements);
    if (leaderboards) all.push_back(*leaderboards);
    for (engine::MenuItem* item : all) {
        if (item) kvUIPopup::AutoLayoutButton(item, w, -1);
    }
    // Connect and disconnect share one place because Update shows at most one of them. The rows
    // are 1.2 image heights apart: for an image 40 high they lie at 24, -24, -72 and -120.
    SetButtonY(connectionButtons[0], 0.6f * h);
    SetButtonY(connectionButtons[1], 0.6f * h);
    SetButtonY(saveButton, -0.6f * h);
    SetButtonY(_loadButton, -1.8f * h);
    if (achievements) SetButtonY(*achievements, -3.0f * h);
    // Without an achievements button the leaderboards take its row, so no gap is left.
    if (leaderboards) SetButtonY(*leaderboards, (achievements ? -4.2f : -3.0f) * h);

    kvUIPopup* popup = kvUIPopup::Create("caui_popup");
    popup->params.text = Text(kvCloudSave::Get ? kvCloudSave::Get->GetLocId().c_str() : "");
    popup->params.buttons = kvUIPopupButtons::Ok;
    popup->params.additionalNode = inner;
    popup->params.closeOnBack = true;
    popup->params.textWidthH = 0.5f;
    popup->params.bgWidthH = 0.6f;
    return popup;
}

void CloudAchUI::Open() {
    if (_mainPopup != nullptr) KV_LOG(kTag, "already a gpg popup?");
    // Drops an error from before the dialog was opened; otherwise the first Update would show it
    // in a box.
    if (kvCloudSave::Get) kvCloudSave::Get->SetLastError("");
    // No achievements service in this game.
    kvUIPopup* popup = MainPopup(_connectionButtons, _saveButton, nullptr,
                                 kvLeaderboards::Get ? &_leaderboardsButton : nullptr);
    // The buttons go with the popup, so all the pointers to them are dropped together. Clearing
    // _saveLabel makes the next dialog write its save label afresh, since Update skips a text it
    // believes is already shown.
    popup->params.onClose = [this](bool) {
        _mainPopup = nullptr;
        _connectionButtons.clear();
        _saveButton = _loadButton = _achievementsButton = _leaderboardsButton = nullptr;
        _saveLabel.clear();
    };
    _mainPopup = popup->Open();
}

void CloudAchUI::_OpenSub(const std::string& text, const std::vector<kvUIPopupButtonDef>& buttons,
                          const std::string& name) {
    kvUIPopup* popup = kvUIPopup::Create(name);
    popup->params.text = text;
    popup->params.buttons = buttons;
    popup->params.closeOnButton = false;  // stays until closed here
    popup->params.onClose = [this](bool) {
        _subPopup = nullptr;
        _subIsWait = false;
    };
    // Update sets this to true right after opening the wait box, so _UpdateState cannot mistake an
    // error box for one.
    _subIsWait = false;
    _subPopup = popup->Open();
}

void CloudAchUI::_CloseSub() {
    // The pointer is not cleared here; the onClose set in _OpenSub does that.
    if (_subPopup) _subPopup->Close(false);
}

void CloudAchUI::Update(float dt) {
    (void)dt;
    kvCloudSaveInterface* provider = Provider();
    // Without a provider or an open dialog the state machine stands still, and a recorded request
    // stays pending.
    if (provider == nullptr || _mainPopup == nullptr) return;
    if (!provider->IsSupported()) {
        _mainPopup->Close(false);
        return;
    }
    bool connected = provider->IsConnected();
    bool disconnected = provider->IsDisconnected();
    if (_curState == CONNECTING || _curState == DISCONNECTING) {
        // Either settled answer ends the work state, so a sign-in that fails and leaves the
        // provider disconnected ends the wait just as a successful one does. The wait box opens
        // only while the provider reports neither.
        if (connected || disconnected) {
            _SetState(NONE);
        } else if (_subPopup == nullptr) {
            _OpenSub(Text("PleaseWait"), kvUIPopupButtons::None, "caui_popup");
            _subIsWait = true;
        }
    }
    // Index of the connection button to show: 1 for a connection that can be ended, 0 when
    // disconnected, and -1 for neither, as while a sign-in is still running.
    int visible = connected && provider->CanDisconnect() ? 1 : disconnected ? 0 : -1;
    for (size_t i = 0; i < _connectionButtons.size(); ++i) {
        if (_connectionButtons[i]) _connectionButtons[i]->SetVisible(int(i) == visible);
    }
    if (_saveButton) {
        _saveButton->SetVisible(connected);
        const char* id = provider->IsSaving() ? "PleaseWait" : provider->IsLoading() ? "loading" : "csbuttontocloud";
        std::string text = Text(id);
        // The label is touched only when its text changes, not on every frame.
        if (text != _saveLabel) {
            _saveLabel = text;
            if (auto* label = dynamic_cast<kvLabel*>(_saveButton->GetChildByTag(kvUIPopup::BUTTON_CONTENT_TAG))) {
                label->setString(text);
            }
        }
    }
    if (_loadButton) _loadButton->SetVisible(connected && !provider->IsLoading() && !provider->IsSaving());
    if (_leaderboardsButton) _leaderboardsButton->SetVisible(kvLeaderboards::Get && kvLeaderboards::Get->IsConnected());
    kvCloudSave* cloud = kvCloudSave::Get;
    // An error waits while another box is up, the wait box included. It is cleared as it is taken,
    // so one error opens one box.
    if (cloud && !cloud->GetLastError().empty() && _subPopup == nullptr) {
        std::string error = cloud->GetLastError();
        cloud->SetLastError("");
        _OpenSub(error, kvUIPopupButtons::Ok, "caui_error");
    }
    // Comes last, so that an operation found settled above has its wait box closed in the same
    // frame.
    _UpdateState();
}

// True means that the message belongs to the dialog, even when the service it needs is absent and
// nothing happens.
bool CloudAchUI::UICallback(const std::string& message) {
    if (message == "caui:connect") {
        _AddUIEvent("connect");
        _SetState(CONNECTING);
    } else if (message == "caui:disconnect") {
        _AddUIEvent("disconnect");
        _SetState(DISCONNECTING);
    } else if (message == "caui:save") {
        _AddUIEvent("save");
        if (SaveLegacy::Get) SaveLegacy::Get->SaveGame();
    } else if (message == "caui:load") {
        _AddUIEvent("load");
        // The game merges what comes (a merge never lowers a level) and shows it.
        if (kvGPG::Get) kvGPG::Get->LoadGame("");
    } else if (message == "caui:lead") {
        if (kvLeaderboards::Get) kvLeaderboards::Get->OpenUI();
    } else if (message == "caui:ach") {
        // No achievements service in this game.
    } else if (message == "caui_error:ok") {
        _AddUIEvent("error_ok");
        // Sub popups are opened with closeOnButton off, so the OK of the error box has to close it
        // here.
        _CloseSub();
    } else if (message == "caui_popup:ok") {
        // The wait box has the same popup name but no buttons, so this OK comes from the main
        // dialog.
        _AddUIEvent("close");
    } else {
        return false;
    }
    return true;
}
