#pragma once
// Keyboard focus for the screens outside a level: the arrows move a visible frame between the
// buttons that take presses now (enabled menus of the top button layer, visible) and whatever the
// screen adds (rows, tiles), to the nearest one in that direction; Enter or Space presses it. Page
// Up, Page Down, Home and End go to the screen. The back key stays the input manager's.
#include <functional>
#include <vector>

#include "engine/base/RefPtr.h"
#include "engine/platform/Event.h"
#include "engine/base/Types.h"
#include "framework/core/kvManager.h"

namespace engine {
class EventListener;
class Node;
}  // namespace engine

struct kvFocusTarget {
    // Its bounding box in the world is where the frame goes; it must be in the scene.
    engine::Node* node = nullptr;
    std::function<void()> press;
};

class kvKeyFocus : public kvManager {
public:
    kvKeyFocus() = default;
    ~kvKeyFocus() override;

    void Install() override;
    void Uninstall() override;
    void Update(float dt) override;

    // The screen's own targets besides its buttons, asked at each arrow.
    std::function<void(std::vector<kvFocusTarget>&)> addTargets;
    // Page Up, Page Down, Home or End.
    std::function<void(engine::EKeyCode)> onPageKey;
    // While it answers a node (an open message box), only the targets inside it count.
    std::function<engine::Node*()> modal;
    // An arrow found nothing that way (a list may scroll to show more).
    std::function<void(int dx, int dy)> onEdge;

    // What the arrows move between now: the buttons, then the screen's targets.
    std::vector<kvFocusTarget> Targets() const;
    engine::Node* GetFocused() const { return _focused.Get(); }
    // Moves the focus to `node` (a target) once the keyboard is in use; nothing before.
    void SetFocused(engine::Node* node);
    // The frame drawn around the focused target, null before the first arrow.
    engine::Node* GetFrame() const { return _frame.Get(); }
    void OnKey(engine::EKeyCode key);
    // The nearest of `targets` from `from` within 45 degrees of (dx, dy), or -1 (rows count upwards).
    static int Nearest(const std::vector<engine::Rect>& targets, const engine::Rect& from, int dx, int dy);

private:
    void _Move(int dx, int dy);
    void _Press();
    void _FocusFirst(const std::vector<kvFocusTarget>& targets, const std::vector<engine::Rect>& boxes);
    void _PlaceFrame();

    engine::RefPtr<engine::EventListener> _keys;
    engine::RefPtr<engine::Node> _focused;
    engine::RefPtr<engine::Node> _frame;
    engine::Rect _frameRect;
};

// Four corner brackets around a `width` x `height` box centred on the parent's origin, white edged
// in black so that they read on any colour: the board's cursor and the menus' focus.
void kvAddFocusBrackets(engine::Node* parent, float width, float height);
