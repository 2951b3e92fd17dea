#pragma once
// The cloud dialog: connect or disconnect, save now, load now, and the leaderboards when the service has
// them, with a small state machine that shows a wait box while a sign-in or sign-out runs and a
// box with the last error when one comes. The game object owns it, updates it every frame and
// hands it the messages that start with "caui". The popups belong to themselves; the dialog only
// keeps references, dropped in the popups' close callbacks.
#include <cstdint>
#include <string>
#include <vector>

#include "framework/ui/kvUIPopup.h"

namespace engine {
class MenuItem;
}

class CloudAchUI {
public:
    enum EState : int32_t { NONE = 0, CONNECTING = 1, DISCONNECTING = 2 };

    CloudAchUI() = default;
    ~CloudAchUI();
    CloudAchUI(const CloudAchUI&) = delete;
    CloudAchUI& operator=(const CloudAchUI&) = delete;

    void Open();
    // True when the cloud save has a provider.
    bool IsActive() const;
    void Update(float dt);
    bool UICallback(const std::string& message);

    // Builds the dialog, not opened. `achievements` and `leaderboards` are the slots of those
    // buttons, or null when there is no such service.
    kvUIPopup* MainPopup(std::vector<engine::MenuItem*>& connectionButtons, engine::MenuItem*& saveButton,
                         engine::MenuItem** achievements, engine::MenuItem** leaderboards);
    void _OpenSub(const std::string& text, const std::vector<kvUIPopupButtonDef>& buttons, const std::string& name);
    void _CloseSub();
    void _SetState(EState state);
    void _UpdateState();
    static bool _StateTransitionValid(EState from, EState to);
    static const char* _StateToStr(int state);
    void _AddUIEvent(const std::string& name);

    EState _curState = NONE;
    EState _requestedState = NONE;
    kvUIPopup* _mainPopup = nullptr;
    kvUIPopup* _subPopup = nullptr;
    engine::MenuItem* _saveButton = nullptr;
    engine::MenuItem* _loadButton = nullptr;  // brings the cloud's copy in now
    engine::MenuItem* _achievementsButton = nullptr;
    engine::MenuItem* _leaderboardsButton = nullptr;
    std::vector<engine::MenuItem*> _connectionButtons;  // [0] connect, [1] disconnect
    bool _subIsWait = false;                            // the sub popup is the "PleaseWait" box

private:
    std::string _saveLabel;  // what the save button shows now
};
