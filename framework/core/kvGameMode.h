#pragma once
// One screen of the game. The game object adds it to the root scene once its contents are
// loaded; entering the scene installs it and its managers, leaving uninstalls them.
#include <string>
#include <vector>

#include "engine/scene/Node.h"
#include "framework/core/kvManager.h"
#include "framework/core/kvResolutionChangeListener.h"

class kvGameMode : public engine::Node, public kvResolutionChangeListener {
public:
    kvGameMode() = default;
    ~kvGameMode() override = default;

    virtual void Install();
    virtual void Uninstall();
    // Updates the mode's own managers, in order (they get no PostUpdate).
    void Update(float dt) override;
    virtual bool UICallback(const std::string& message) {
        (void)message;
        return false;
    }
    void OnResolutionChange() override {}
    virtual void OnEnterBackground() {}

    // The manager stays owned by the caller (normally a member of the mode).
    void AddManager(kvManager* manager);

    void OnEnter() override;
    void OnExit() override;

    bool IsInstalled() const { return _installed; }

    std::vector<kvManager*> _managers;
    bool _installed = false;

    // Installed by the UI toolkit: closes every open popup at once.
    static void (*_closeAllPopups)();

protected:
    // Popups still open over this mode are closed before it uninstalls.
    virtual void _ForceCloseAllPopups();
};
