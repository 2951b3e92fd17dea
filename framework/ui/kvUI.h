#pragma once
// UI messages and the resolution-change broadcast. Popup handling of messages comes with the
// popups; until then every message goes to the game.
#include <list>
#include <string>

#include "framework/core/kvManager.h"
#include "framework/ui/kvUIType.h"

class kvResolutionChangeListener;

class kvUI : public kvManager {
public:
    kvUI();
    ~kvUI() override;

    bool UICallback(const std::string& message, kvUIType uiType);
    // Tells every listener, higher priorities first.
    void OnResolutionChanged();
    void Update(float dt) override { (void)dt; }
    // Called by the localization once its texts are read; the popup button sets are built from
    // them when popups exist.
    virtual void SetupButtonsDef() {}

    // Class-wide and independent of the instance: listeners may exist before kvUI does.
    static void _AddListener(kvResolutionChangeListener* listener);
    static void _RemoveListener(kvResolutionChangeListener* listener);
    static void _SortListeners();
    static void _BroadcastResolutionChange();

    static std::list<kvResolutionChangeListener*> _reso_chang_listeners;
    static kvUI* Get;
};
