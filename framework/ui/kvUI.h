#pragma once
// UI messages and the resolution-change broadcast. Buttons do not call screen code: each carries a
// short message ("play", a popup's name + ":yes") and a feedback kind, and UICallback dispatches
// it: it closes the popup the message names when that popup closes on its buttons, lets the
// top-most popup take the back key ("kvgame:back"), answers the quit confirmation itself and
// passes everything else to kvGame::UICallback.
#include <functional>
#include <list>
#include <string>

#include "engine/scene/MenuItem.h"
#include "framework/core/kvManager.h"
#include "framework/ui/kvUIType.h"

namespace engine {
class Node;
}
class kvResolutionChangeListener;
class kvUILayoutableMenu;
class kvUILayoutableMenuItemSprite;
class kvUIPopup;

class kvUI : public kvManager {
public:
    kvUI();
    // Deletes the popups still alive: none may outlive the game's scene.
    ~kvUI() override;

    // Returns whether the message was handled.
    bool UICallback(const std::string& message, kvUIType uiType);
    // A menu added to `parent` (when given) and named `name` (when not empty).
    static kvUILayoutableMenu* CreateMenu(engine::Node* parent, const std::string& name);
    // A button whose press sends `message` with `uiType` through UICallback.
    static kvUILayoutableMenuItemSprite* CreateButton(engine::Node* menu, const std::string& spriteName,
                                                      const std::string& message, kvUIType uiType);
    static kvUILayoutableMenuItemSprite* CreateButton(engine::Node* menu, const std::string& spriteName,
                                                      std::function<void()> callback);
    // Fills the popup button sets from the texts "yes", "no", "ok" and "back" (emptied first).
    virtual void SetupButtonsDef();
    // The popup "quit_popup" with the text "quitmessage" and the yes/no buttons, opened.
    kvUIPopup* ShowQuitPopup();
    // Tells every listener, higher priorities first.
    void OnResolutionChanged();
    // Advance of the reference glyph (code 128) of the default font; popups are scaled on it.
    float GetRefSize() const;
    void Update(float dt) override { (void)dt; }

    // Class-wide and independent of the instance: listeners may exist before kvUI does.
    static void _AddListener(kvResolutionChangeListener* listener);
    static void _RemoveListener(kvResolutionChangeListener* listener);
    static void _SortListeners();
    static void _BroadcastResolutionChange();

    static std::list<kvResolutionChangeListener*> _reso_chang_listeners;
    static kvUI* Get;
};
