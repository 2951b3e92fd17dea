#pragma once
// The window as the engine sees it: its frame size in pixels, the design resolution the game
// lays out in and the policy mapping one to the other, the safe area, and the touches down.
//
// Pixel coordinates from the platform have their origin at the window's top-left, y down.
// Design coordinates have their origin at the bottom-left of the design area, y up.
#include <memory>
#include <string>
#include <vector>

#include "engine/platform/Event.h"
#include "engine/base/Ref.h"
#include "engine/platform/Touch.h"
#include "engine/base/Types.h"

namespace engine {

enum class EResolutionPolicy {
    EXACT_FIT,     // stretch both axes to the frame
    NO_BORDER,     // uniform scale filling the frame, cropping one axis
    SHOW_ALL,      // uniform scale showing everything, with borders
    FIXED_HEIGHT,  // scale by height; the design width follows the frame
    FIXED_WIDTH,   // scale by width; the design height follows the frame
    UNKNOWN,
};

class View : public Ref {
public:
    explicit View(std::string name = "", const Size& frameSize = Size(960, 640));
    static View* Create(const std::string& name, const Size& frameSize = Size(960, 640)) {
        return engine::Create<View>(name, frameSize);
    }
    ~View() override;

    const std::string& GetName() const { return _name; }

    // A new frame size re-applies the design resolution with the current policy.
    void SetFrameSize(float width, float height);
    const Size& GetFrameSize() const { return _frameSize; }
    void SetDesignResolutionSize(float width, float height, EResolutionPolicy policy);
    const Size& GetDesignResolutionSize() const { return _designSize; }
    EResolutionPolicy GetResolutionPolicy() const { return _policy; }
    float GetScaleX() const { return _scaleX; }
    float GetScaleY() const { return _scaleY; }
    // Where the design area lies in the frame, in pixels (origin bottom-left, y up); it can
    // extend past the frame (NO_BORDER).
    const Rect& GetViewportRect() const { return _viewport; }
    // The part of design space that is on screen.
    Size GetVisibleSize() const;
    Vec2 GetVisibleOrigin() const;
    Rect GetVisibleRect() const { return Rect(GetVisibleOrigin(), GetVisibleSize()); }
    // Safe area (not under notches or system bars), in design coordinates. Insets are given in
    // frame pixels by the platform; with none the safe area is the visible area.
    Rect GetSafeAreaRect() const;
    void SetSafeAreaInsets(float left, float top, float right, float bottom);
    float GetRetinaFactor() const { return _retinaFactor; }
    void SetRetinaFactor(float factor) { _retinaFactor = factor > 0 ? factor : 1.f; }
    // Whether the platform drives a high-density display at twice the frame's pixels; off
    // unless the platform says so (the factor above is kept apart from it).
    bool IsRetinaDisplay() const { return _retinaDisplay; }
    void SetRetinaDisplay(bool on) { _retinaDisplay = on; }

    // Design space -> frame pixels (origin bottom-left, y up).
    AffineTransform GetDesignToPixelTransform() const;
    // Window pixel (top-left origin, y down) -> design point.
    Vec2 ConvertWindowToDesign(const Vec2& windowPixel) const;

    // Platform input, window pixels. Touches are dispatched at once through the director's
    // event dispatcher.
    void HandleTouchesBegin(int count, const int ids[], const float xs[], const float ys[]);
    void HandleTouchesMove(int count, const int ids[], const float xs[], const float ys[]);
    void HandleTouchesEnd(int count, const int ids[], const float xs[], const float ys[]);
    void HandleTouchesCancel(int count, const int ids[], const float xs[], const float ys[]);
    void HandleKey(EKeyCode key, bool pressed, int modifiers = KEY_MOD_NONE);
    void HandleMouseMove(float x, float y);
    void HandleMouseButton(float x, float y, EventMouse::EMouseButton button, bool pressed);
    void HandleMouseScroll(float x, float y, float scrollX, float scrollY);
    // Ends every touch still down (the window lost focus or the app went to the background).
    void CancelAllTouches();

    // Touches currently down, oldest first.
    std::vector<Touch*> GetAllTouches() const;
    bool HasTouches() const { return !_touches.empty(); }

private:
    void _UpdateDesignResolution();
    void _HandleTouchesEnd(int count, const int ids[], const float xs[], const float ys[], bool cancelled);
    Touch* _FindTouch(int id) const;

    std::string _name;
    Size _frameSize;
    Size _designSize;
    Size _requestedDesignSize;
    EResolutionPolicy _policy = EResolutionPolicy::UNKNOWN;
    float _scaleX = 1.f, _scaleY = 1.f;
    Rect _viewport;
    float _insetLeft = 0, _insetTop = 0, _insetRight = 0, _insetBottom = 0;
    float _retinaFactor = 1.f;
    bool _retinaDisplay = false;
    std::vector<std::unique_ptr<Touch>> _touches;
};

}  // namespace engine
