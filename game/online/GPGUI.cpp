/*
 * Drives the main menu's cloud-save button from the state kvGPG reports. The faces are built at
 * one spot and UpdateVisibility chooses among them; a press comes back through UICallback, which
 * connects, opens the dialog or disconnects. The outcome of a sign-in arrives later in
 * kvGPGConnected, and _signInAsked ties it to the press that asked for it.
 */
#include "game/online/GPGUI.h"

#include "engine/platform/Director.h"
#include "engine/scene/Node.h"
#include "framework/online/kvCloudSave.h"
#include "framework/online/kvGPG.h"
#include "game/menus/MenuWidgets.h"
#include "game/TextIds.h"

// The object is registered by its address, so the destructor has to take it off the list again.
GPGUI::GPGUI() { kvGPG::AddCallbacks(this); }

GPGUI::~GPGUI() { kvGPG::RemoveCallbacks(this); }

void GPGUI::CreateNodes(float y, engine::Node* parent, int zOrder) {
    const float W = engine::Director::Get().GetVisibleSize().width;
    const engine::Vec2 at(W / 2, y);
    const std::string connect = MenuWidgets::Text(TextIds::GPG_CONNECT);
    const std::string disconnect = MenuWidgets::Text(TextIds::GPG_DISCONNECT);
    const std::string connecting = MenuWidgets::Text(TextIds::GPG_CONNECTING);
    const std::string loading = MenuWidgets::Text(TextIds::LOADING);
    _connect = MenuWidgets::Button("img/menu_button.png", "options:gpgui:gpg", at, nullptr, connect.c_str(),
                                   "img/gpg_savedgames.png");
    _disconnect = MenuWidgets::Button("img/menu_button.png", "options:gpgui:gpg", at, nullptr, disconnect.c_str(),
                                      "img/gpg_savedgames.png");
    // The two waiting faces have no background image and send "none", which UICallback accepts
    // without acting, so pressing them starts nothing.
    _connecting = MenuWidgets::Button(nullptr, "options:gpgui:none", at, nullptr, connecting.c_str(),
                                      "img/gpg_savedgames.png");
    _loading = MenuWidgets::Button(nullptr, "options:gpgui:none", at, nullptr, loading.c_str(), "img/gpg_cloud.png");
    const char* names[] = {"gpg_connect", "gpg_disconnect", "gpg_connecting", "gpg_loading"};
    engine::Node* faces[] = {_connect, _disconnect, _connecting, _loading};
    for (int i = 0; i < 4; ++i) {
        // A face that could not be built is skipped here, and UpdateVisibility tests for null as
        // well.
        if (faces[i] == nullptr) continue;
        faces[i]->SetName(names[i]);
        if (parent != nullptr) parent->AddChild(faces[i], zOrder);
    }
    UpdateVisibility();
}

void GPGUI::UpdateVisibility() {
    // Without the service the button looks disconnected, and UICallback accepts a press on it
    // without doing anything.
    const int state = kvGPG::Get != nullptr ? int(kvGPG::Get->GetConnectionState()) : int(GPG_DISCONNECTED);
    const bool loading = kvGPG::Get != nullptr && kvGPG::Get->IsLoading();
    auto show = [](engine::Node* face, bool visible) {
        if (face != nullptr) face->SetVisible(visible);
    };
    show(_connect, (state == GPG_DISCONNECTED || state == GPG_UNKNOWN) && !loading);
    // The disconnect face stays up while a sign-out runs. UICallback has no action for that state,
    // so a second press has no effect.
    show(_disconnect, (state == GPG_CONNECTED || state == GPG_DISCONNECTING) && !loading);
    show(_connecting, state == GPG_CONNECTING);
    show(_loading, loading);
}

// After this UpdateVisibility skips all the faces, so it can go on being called until CreateNodes
// fills the pointers again.
void GPGUI::ClearNodePointers() { _connect = _disconnect = _connecting = _loading = nullptr; }

bool GPGUI::UICallback(const std::string& rest) {
    if (rest == "gpg") {
        if (kvGPG::Get == nullptr) return true;
        const int state = int(kvGPG::Get->GetConnectionState());
        if (state == GPG_DISCONNECTED || state == GPG_UNKNOWN) {
            // Set before Connect, so that an answer given during the call would already count as
            // the player's.
            _signInAsked = true;
            kvGPG::Get->Connect();
        } else if (state == GPG_CONNECTED) {
            if (openDialog) {
                openDialog();
            } else {
                kvGPG::Get->Disconnect();
            }
        }
        return true;
    }
    return rest == "none";
}

void GPGUI::kvGPGConnected(bool ok, const std::string& message) {
    if (!_signInAsked) return;  // the silent sign-in at start, or one from the cloud dialog
    // Cleared at once, so one press leads to one box at most.
    _signInAsked = false;
    // The dialog shows the error itself; here it is told once.
    if (kvCloudSave::Get != nullptr) kvCloudSave::Get->SetLastError("");
    const std::string text = ok ? MenuWidgets::Text(TextIds::GPG_SIGNED_IN) : message;
    // A box that is already open gives way to the sign-in result.
    if (MenuWidgets::IsBoxOpen()) MenuWidgets::HideBox();
    const std::string okText = MenuWidgets::Text(TextIds::OK);
    MenuWidgets::ShowBox(text, okText.c_str(), "mb:close", nullptr, nullptr, false, true, 0);
}
