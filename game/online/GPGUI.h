#pragma once
// The cloud-save button of the main menu: four faces in one place (connect, disconnect,
// connecting, loading), one shown at a time from the cloud service's connection state.
#include <string>

namespace engine {
class Node;
}

class GPGUI {
public:
    // The four faces at (W/2, y) in `parent`, then the visible one chosen.
    void CreateNodes(float y, engine::Node* parent, int zOrder);
    // Every frame. A state the service has not reported yet (unknown) offers to connect.
    void UpdateVisibility();
    // The faces go with their page.
    void ClearNodePointers();
    // "gpg" connects or disconnects as the state allows, "none" does nothing; both are handled.
    bool UICallback(const std::string& rest);

    engine::Node* _connect = nullptr;
    engine::Node* _disconnect = nullptr;
    engine::Node* _connecting = nullptr;
    engine::Node* _loading = nullptr;
};
