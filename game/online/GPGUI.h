#pragma once
// The cloud-save button of the main menu: four faces in one place (connect, disconnect,
// connecting, loading), one shown at a time from the cloud service's connection state.
#include <functional>
#include <string>

#include "framework/online/kvGPG.h"

namespace engine {
class Node;
}

class GPGUI : public kvGPGCbk {
public:
    GPGUI();
    ~GPGUI() override;
    GPGUI(const GPGUI&) = delete;
    GPGUI& operator=(const GPGUI&) = delete;

    // The four faces at (W/2, y) in `parent`, then the visible one chosen.
    void CreateNodes(float y, engine::Node* parent, int zOrder);
    // Every frame. A state the service has not reported yet (unknown) offers to connect.
    void UpdateVisibility();
    // The faces go with their page.
    void ClearNodePointers();
    // "gpg" signs in from the signed-out face and, from the signed-in one, opens the cloud dialog
    // (`openDialog`; signs out when there is none); "none" does nothing; both are handled.
    bool UICallback(const std::string& rest);
    // How a sign-in the player asked for here ended, told in a box: the button alone changing
    // (or going back to "Sign in") says nothing to the player.
    void kvGPGConnected(bool ok, const std::string& message) override;

    std::function<void()> openDialog;

    engine::Node* _connect = nullptr;
    engine::Node* _disconnect = nullptr;
    engine::Node* _connecting = nullptr;
    engine::Node* _loading = nullptr;
    bool _signInAsked = false;
};
