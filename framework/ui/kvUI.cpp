#include "framework/ui/kvUI.h"

#include <algorithm>
#include <vector>

#include "framework/core/kvContent.h"
#include "framework/core/kvGame.h"
#include "framework/core/kvResolutionChangeListener.h"
#include "framework/core/kvSingleton.h"
#include "framework/ui/kvSPL.h"

std::list<kvResolutionChangeListener*> kvUI::_reso_chang_listeners;
kvUI* kvUI::Get = nullptr;

kvUI::kvUI() {
    kvRegisterSingleton(Get, this, "kvUI");
    kvContentSPL::_reader = &kvSPLDataList::Load;
}

kvUI::~kvUI() { kvUnregisterSingleton(Get, this); }

bool kvUI::UICallback(const std::string& message, kvUIType uiType) {
    // TODO(popups): close the popup a message names, and let the top-most popup take the back key.
    if (message == "quit_popup:yes") {
        if (kvGame::Get != nullptr) {
            kvGame::Get->Quit();
        }
        return true;
    }
    if (message == "quit_popup:no") {
        return true;
    }
    if (kvGame::Get == nullptr) {
        return false;
    }
    return kvGame::Get->UICallback(message, uiType);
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
        if (std::find(_reso_chang_listeners.begin(), _reso_chang_listeners.end(), listener) ==
            _reso_chang_listeners.end()) {
            continue;
        }
        listener->OnResolutionChange();
    }
}
