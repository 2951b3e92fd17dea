/*
 * Keeps the mapping between window pixels and design space, and turns platform input into events
 * for the director's dispatcher. A change of frame size or design resolution ends in
 * _UpdateDesignResolution, which derives the scales and viewport that the conversions, the visible
 * area and the safe area are computed from. Touch and mouse positions pass through
 * ConvertWindowToDesign before dispatch. The view owns a touch from its begin to its end or
 * cancel, and the events carry plain pointers to it.
 */
#include "engine/platform/View.h"

#include <algorithm>

#include "engine/platform/Director.h"
#include "engine/platform/EventDispatcher.h"

namespace engine {

View::View(std::string name, const Size& frameSize) : _name(std::move(name)), _frameSize(frameSize) {
    _designSize = _requestedDesignSize = frameSize;
    _viewport = Rect(0, 0, frameSize.width, frameSize.height);
}

View::~View() = default;

void View::SetFrameSize(float width, float height) {
    Size size(std::max(0.f, width), std::max(0.f, height));
    // Compared before the new size is stored. An unchanged size asks for no redraw, though the
    // mapping is still recomputed.
    if (size != _frameSize) Director::Get().RequestRedraw();
    _frameSize = size;
    // Until the game sets a design resolution, design space follows the frame one to one.
    if (_policy == EResolutionPolicy::UNKNOWN) _requestedDesignSize = _frameSize;
    _UpdateDesignResolution();
}

void View::SetDesignResolutionSize(float width, float height, EResolutionPolicy policy) {
    // A size that is not positive is ignored as a whole: the previous size and policy both stay.
    if (width <= 0 || height <= 0) return;
    // The comparison uses the requested size, as _designSize may have been widened or heightened
    // by a FIXED_ policy.
    if (Size(width, height) != _requestedDesignSize || policy != _policy) Director::Get().RequestRedraw();
    _requestedDesignSize = Size(width, height);
    _policy = policy;
    _UpdateDesignResolution();
}

// Starts from the requested size each time, so repeated frame changes do not build on an already
// adjusted design size. For a 1920x1080 frame and a 960x640 design, sx is 2 and sy is 1.6875.
// NO_BORDER takes 2 and SHOW_ALL takes 1.6875.
void View::_UpdateDesignResolution() {
    const Size& f = _frameSize;
    Size d = _requestedDesignSize;
    // With an empty frame or design the scales fall back to 1, because other methods divide by
    // them.
    if (d.width <= 0 || d.height <= 0 || f.width <= 0 || f.height <= 0) {
        _designSize = d;
        _scaleX = _scaleY = 1.f;
        _viewport = Rect(0, 0, f.width, f.height);
        return;
    }
    float sx = f.width / d.width, sy = f.height / d.height;
    switch (_policy) {
        case EResolutionPolicy::NO_BORDER: sx = sy = std::max(sx, sy); break;
        case EResolutionPolicy::SHOW_ALL: sx = sy = std::min(sx, sy); break;
        // In the example above the height stays 640 and the width becomes 1920 / 1.6875, about
        // 1138, so the design area fills the frame without distortion.
        case EResolutionPolicy::FIXED_HEIGHT:
            sx = sy;
            d.width = f.width / sx;
            break;
        case EResolutionPolicy::FIXED_WIDTH:
            sy = sx;
            d.height = f.height / sy;
            break;
        case EResolutionPolicy::EXACT_FIT:
        case EResolutionPolicy::UNKNOWN: break;
    }
    _designSize = d;
    _scaleX = sx;
    _scaleY = sy;
    float vw = d.width * sx, vh = d.height * sy;
    // Centres the scaled area. SHOW_ALL gives a 1620 pixel width at x 150, a border on both sides;
    // NO_BORDER gives a 1280 pixel height at y -100, cropped at top and bottom.
    _viewport = Rect((f.width - vw) / 2, (f.height - vh) / 2, vw, vh);
}

Size View::GetVisibleSize() const {
    // Under NO_BORDER part of the design area lies outside the frame, so the size is taken back
    // from the frame: 1920x1080 at scale 2 shows 960x540 of a 960x640 design.
    if (_policy == EResolutionPolicy::NO_BORDER)
        return Size(_frameSize.width / _scaleX, _frameSize.height / _scaleY);
    return _designSize;
}

Vec2 View::GetVisibleOrigin() const {
    if (_policy == EResolutionPolicy::NO_BORDER) {
        Size v = GetVisibleSize();
        // The cropping is equal on both sides, so the origin is half the hidden part: (640 - 540)
        // / 2 = 50 in that example.
        return Vec2((_designSize.width - v.width) / 2, (_designSize.height - v.height) / 2);
    }
    return Vec2::ZERO;
}

Rect View::GetSafeAreaRect() const {
    Rect vis = GetVisibleRect();
    // Insets arrive in frame pixels and are divided by the scale to become design units. The
    // bottom one raises the origin, since y points up, and insets larger than the visible area
    // give a size of zero.
    float l = _insetLeft / _scaleX, r = _insetRight / _scaleX, t = _insetTop / _scaleY, b = _insetBottom / _scaleY;
    return Rect(vis.origin.x + l, vis.origin.y + b, std::max(0.f, vis.size.width - l - r),
                std::max(0.f, vis.size.height - t - b));
}

void View::SetSafeAreaInsets(float left, float top, float right, float bottom) {
    Director::Get().RequestRedraw();
    _insetLeft = std::max(0.f, left);
    _insetTop = std::max(0.f, top);
    _insetRight = std::max(0.f, right);
    _insetBottom = std::max(0.f, bottom);
}

AffineTransform View::GetDesignToPixelTransform() const {
    // The inverse of ConvertWindowToDesign apart from the y flip. With scale 2 and viewport y
    // -100, design y 50 lands on pixel 0, the bottom edge of the frame.
    AffineTransform t;
    t.a = _scaleX;
    t.d = _scaleY;
    t.tx = _viewport.origin.x;
    t.ty = _viewport.origin.y;
    return t;
}

Vec2 View::ConvertWindowToDesign(const Vec2& p) const {
    // Flipped first, because the viewport is measured from the bottom. In a 1080 pixel high frame
    // with viewport y -100 and scale 2, window y 0 gives (1080 + 100) / 2 = 590, the top of the
    // visible area.
    float yUp = _frameSize.height - p.y;
    return Vec2((p.x - _viewport.origin.x) / _scaleX, (yUp - _viewport.origin.y) / _scaleY);
}

Touch* View::_FindTouch(int id) const {
    for (const auto& t : _touches)
        if (t->GetId() == id) return t.get();
    return nullptr;
}

void View::HandleTouchesBegin(int count, const int ids[], const float xs[], const float ys[]) {
    std::vector<Touch*> began;
    for (int i = 0; i < count; ++i) {
        if (_FindTouch(ids[i])) continue;  // a second begin for a finger already down is ignored
        Vec2 px(xs[i], ys[i]);
        // Each touch is allocated on its own, so the pointers gathered in `began` stay valid when
        // _touches grows.
        _touches.push_back(std::make_unique<Touch>(ids[i], ConvertWindowToDesign(px), px));
        began.push_back(_touches.back().get());
    }
    if (began.empty()) return;
    // Sent once for the whole batch, after all its touches are recorded, so a listener sees the
    // fingers that landed together as one event.
    EventTouch e(EventTouch::ECode::BEGAN, began);
    Director::Get().GetEventDispatcher().DispatchEvent(&e);
}

void View::HandleTouchesMove(int count, const int ids[], const float xs[], const float ys[]) {
    std::vector<Touch*> moved;
    for (int i = 0; i < count; ++i) {
        Touch* t = _FindTouch(ids[i]);
        // A finger that is not tracked, for example one already ended by CancelAllTouches, is
        // skipped.
        if (!t) continue;
        Vec2 px(xs[i], ys[i]);
        t->MoveTo(ConvertWindowToDesign(px), px);
        moved.push_back(t);
    }
    if (moved.empty()) return;
    EventTouch e(EventTouch::ECode::MOVED, moved);
    Director::Get().GetEventDispatcher().DispatchEvent(&e);
}

// Shared by end and cancel, which differ in the event code alone. The touches leave _touches
// before the dispatch, so listeners find them gone from GetAllTouches, while `ended` keeps them
// alive until the dispatch returns. A listener must not hold the pointer longer.
void View::_HandleTouchesEnd(int count, const int ids[], const float xs[], const float ys[], bool cancelled) {
    std::vector<std::unique_ptr<Touch>> ended;
    for (int i = 0; i < count; ++i) {
        auto it = std::find_if(_touches.begin(), _touches.end(),
                               [&](const std::unique_ptr<Touch>& t) { return t->GetId() == ids[i]; });
        if (it == _touches.end()) continue;
        Vec2 px(xs[i], ys[i]);
        (*it)->MoveTo(ConvertWindowToDesign(px), px);
        ended.push_back(std::move(*it));
        // The move leaves a null entry behind. It has to go at once, as the next search
        // dereferences every entry.
        _touches.erase(it);
    }
    if (ended.empty()) return;
    std::vector<Touch*> list;
    for (auto& t : ended) list.push_back(t.get());
    EventTouch e(cancelled ? EventTouch::ECode::CANCELLED : EventTouch::ECode::ENDED, list);
    Director::Get().GetEventDispatcher().DispatchEvent(&e);
}

void View::HandleTouchesEnd(int count, const int ids[], const float xs[], const float ys[]) {
    _HandleTouchesEnd(count, ids, xs, ys, false);
}

void View::HandleTouchesCancel(int count, const int ids[], const float xs[], const float ys[]) {
    _HandleTouchesEnd(count, ids, xs, ys, true);
}

void View::CancelAllTouches() {
    // Ids and positions are copied out first, since ending the touches erases them from _touches.
    // The last known window position is reused, so the final delta is zero unless the mapping
    // changed meanwhile.
    std::vector<int> ids;
    std::vector<float> xs, ys;
    for (const auto& t : _touches) {
        ids.push_back(t->GetId());
        xs.push_back(t->GetLocationInView().x);
        ys.push_back(t->GetLocationInView().y);
    }
    if (!ids.empty()) HandleTouchesCancel(int(ids.size()), ids.data(), xs.data(), ys.data());
}

std::vector<Touch*> View::GetAllTouches() const {
    std::vector<Touch*> out;
    for (const auto& t : _touches) out.push_back(t.get());
    return out;
}

void View::HandleKey(EKeyCode key, bool pressed, int modifiers) {
    // The event lives on the stack, so it is valid for the length of the dispatch and no longer.
    EventKeyboard e(key, pressed, modifiers);
    Director::Get().GetEventDispatcher().DispatchEvent(&e);
}

void View::HandleMouseMove(float x, float y) {
    EventMouse e(EventMouse::EMouseEventType::MOVE, ConvertWindowToDesign(Vec2(x, y)));
    Director::Get().GetEventDispatcher().DispatchEvent(&e);
}

void View::HandleMouseButton(float x, float y, EventMouse::EMouseButton button, bool pressed) {
    EventMouse e(pressed ? EventMouse::EMouseEventType::DOWN : EventMouse::EMouseEventType::UP,
                 ConvertWindowToDesign(Vec2(x, y)));
    e.SetMouseButton(button);
    Director::Get().GetEventDispatcher().DispatchEvent(&e);
}

void View::HandleMouseScroll(float x, float y, float scrollX, float scrollY) {
    EventMouse e(EventMouse::EMouseEventType::SCROLL, ConvertWindowToDesign(Vec2(x, y)));
    e.SetScroll(scrollX, scrollY);
    Director::Get().GetEventDispatcher().DispatchEvent(&e);
}

}  // namespace engine
