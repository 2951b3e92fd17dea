/*
 * Turns engine touch, key and mouse events into per-frame state. The touch callbacks only note ids
 * and short taps under _lock; Update then matches the touches that are down to gestures by id,
 * adds the short taps and marks what ended. Ended gestures stay listed until the next Update, so
 * readers have one frame to see them. kvPinch reads the first two gestures and has to be updated
 * after kvInput to see the current positions.
 */
#include "framework/core/kvInput.h"

#include <algorithm>
#include <cmath>

#include "engine/platform/Director.h"
#include "engine/platform/EventDispatcher.h"
#include "engine/platform/EventListener.h"
#include "engine/platform/View.h"
#include "framework/core/kvGraphics.h"
#include "framework/core/kvMath.h"
#include "framework/core/kvSingleton.h"
#include "framework/ui/kvButtonLayerSelector.h"
#include "framework/ui/kvUI.h"

// ---- kvGesture ----

engine::Vec2 kvGesture::GetDistance() const {
    if (_samples.size() < 2) {
        return engine::Vec2();
    }
    return _samples.back().Position() - _samples.front().Position();
}

engine::Vec2 kvGesture::GetVelocity() const {
    if (_samples.size() < 2) {
        return engine::Vec2();
    }
    const float oneCentimetre = kvGraphics::CentimetersToPixels(1.0f);
    const kvGestureSample& last = _samples.back();
    // The newest sample's own time counts, so a finger that rests before lifting slows the result:
    // 60 pixels moved in one 0.016 s frame, then 0.2 s of rest, give t = 0.216 + 0.016 = 0.232 s
    // and about 259 pixels per second.
    float t = last.time;
    engine::Vec2 displacement;
    // Starts at the last but one sample; testing before the decrement lets the unsigned index
    // reach 0 without wrapping.
    for (size_t k = _samples.size() - 1; k-- > 0;) {
        t += _samples[k].time;
        displacement = last.Position() - _samples[k].Position();
        if (t > 0.1f || displacement.Length() >= oneCentimetre) {
            break;
        }
    }
    // Frames of zero length (a paused clock) give no speed rather than an infinite one.
    return t > 0 ? displacement / t : engine::Vec2();
}

void kvGesture::AddPosition(const engine::Vec2& position, float dt) {
    _time += dt;
    if (!_samples.empty() && _samples.back().Position() == position) {
        _samples.back().time += dt;  // a resting finger does not grow the path
        return;
    }
    _samples.push_back(kvGestureSample{position.x, position.y, dt});
    if (_isNew) {
        _maxDisplacement = engine::Vec2();
        _maxX = 0;
        _maxY = 0;
        return;
    }
    engine::Vec2 d = position - _samples.front().Position();
    if (d.Length() > _maxDisplacement.Length()) {
        _maxDisplacement = d;
    }
    // Compares magnitudes but keeps the sign: after moving from 0 to -80 and back to 30, _maxX is
    // still -80 while GetDistance().x is 30.
    if (std::abs(d.x) > std::abs(_maxX)) {
        _maxX = d.x;
    }
    if (std::abs(d.y) > std::abs(_maxY)) {
        _maxY = d.y;
    }
}

// ---- kvInput ----

kvInput* kvInput::Get = nullptr;

kvInput::kvInput() { kvRegisterSingleton(Get, this, "kvInput"); }

kvInput::~kvInput() {
    // The callbacks capture this, so they must be gone before the object is.
    _RemoveListeners();
    kvUnregisterSingleton(Get, this);
}

void kvInput::Install() {
    _RemoveListeners();
    engine::EventDispatcher& dispatcher = engine::Director::Get().GetEventDispatcher();

    auto* touches = engine::EventListenerTouchAllAtOnce::Create();
    touches->onTouchesBegan = [this](const std::vector<engine::Touch*>& list, engine::Event*) { _OnTouchesBegan(list); };
    touches->onTouchesEnded = [this](const std::vector<engine::Touch*>& list, engine::Event*) { _OnTouchesEnded(list); };
    dispatcher.AddEventListenerWithFixedPriority(touches, TOUCH_PRIORITY);

    auto* keys = engine::EventListenerKeyboard::Create();
    keys->onKeyPressed = [this](engine::EKeyCode key, engine::Event*) {
        // Only the flag is set here; Update sends the UI message and PostUpdate clears the flag,
        // so it can be read during the frame.
        if (key == engine::EKeyCode::KEY_BACK) {
            _backPressed = true;
        } else {
            // A phone's back key says nothing; any other key means a keyboard.
            _mouseOrKeysSeen = true;
        }
    };
    dispatcher.AddEventListenerWithFixedPriority(keys, KEY_PRIORITY);

    auto* mouse = engine::EventListenerMouse::Create();
    mouse->onMouseMove = [this](engine::EventMouse* event) {
        // The cursor is in scene units (y up from the frame's bottom); the safe area starts at its
        // origin, not at the frame's bottom edge.
        float safeTop = kvGraphics::Get != nullptr ? kvGraphics::Get->_safeOrigin.y + kvGraphics::Get->_safeSize.height
                                                   : 0.0f;
        _mousePosition = engine::Vec2(event->GetCursorX(), safeTop - event->GetCursorY());
        _mouseOrKeysSeen = true;
    };
    mouse->onMouseScroll = [this](engine::EventMouse* event) {
        _mouseScroll += engine::Vec2(event->GetScrollX(), event->GetScrollY());
    };
    dispatcher.AddEventListenerWithFixedPriority(mouse, KEY_PRIORITY);

    // Held here as well, so that removing them stays safe after the director forgot its listeners.
    for (engine::EventListener* listener : {static_cast<engine::EventListener*>(touches),
                                            static_cast<engine::EventListener*>(keys),
                                            static_cast<engine::EventListener*>(mouse)}) {
        _listeners.emplace_back(listener);
    }
}

void kvInput::Uninstall() { _RemoveListeners(); }

void kvInput::_RemoveListeners() {
    for (const engine::RefPtr<engine::EventListener>& listener : _listeners) {
        engine::Director::Get().GetEventDispatcher().RemoveEventListener(listener.Get());
    }
    // With the list empty a second call does nothing, which matters because Install, Uninstall and
    // the destructor all come through here.
    _listeners.clear();
}

std::vector<engine::Vec2> kvInput::GetPendingTouchLocations() {
    std::lock_guard<std::mutex> guard(_lock);
    // Holds the taps that began and ended since Update last emptied the list; fingers still down
    // are not in it.
    std::vector<engine::Vec2> locations;
    locations.reserve(_quickTouches.size());
    for (const engine::Touch& touch : _quickTouches) {
        locations.push_back(touch.GetLocation());
    }
    return locations;
}

void kvInput::_OnTouchesBegan(const std::vector<engine::Touch*>& touches) {
    std::lock_guard<std::mutex> guard(_lock);
    for (const engine::Touch* touch : touches) {
        _begunIds.push_back(touch->GetId());
    }
}

void kvInput::_OnTouchesEnded(const std::vector<engine::Touch*>& touches) {
    std::lock_guard<std::mutex> guard(_lock);
    for (const engine::Touch* touch : touches) {
        // Began and ended before a frame could see it: keep it for the next frame.
        if (std::find(_begunIds.begin(), _begunIds.end(), touch->GetId()) != _begunIds.end()) {
            _quickTouches.push_back(*touch);
        }
    }
}

kvGesture& kvInput::_AddGesture(int id) {
    int layer = kvButtonLayerSelector::Get != nullptr ? kvButtonLayerSelector::Get->curLayer : 0;
    _gestures.emplace_back(id, layer);
    return _gestures.back();
}

kvGesture* kvInput::GetGesture(int n) {
    if (n < 0 || n >= static_cast<int>(_gestures.size())) {
        return nullptr;
    }
    auto it = _gestures.begin();
    std::advance(it, n);
    return &*it;
}

void kvInput::Update(float dt) {
    // Must come before the touches are matched: a finished gesture whose id is in use again would
    // otherwise receive the new finger's positions.
    _gestures.remove_if([](const kvGesture& g) { return g._ended; });
    for (kvGesture& gesture : _gestures) {
        gesture._isNew = false;
    }

    std::vector<int> down;
    engine::View* view = engine::Director::Get().GetView();
    if (view != nullptr) {
        for (const engine::Touch* touch : view->GetAllTouches()) {
            down.push_back(touch->GetId());
            auto it = std::find_if(_gestures.begin(), _gestures.end(),
                                   [&](const kvGesture& g) { return g._id == touch->GetId(); });
            kvGesture& gesture = it != _gestures.end() ? *it : _AddGesture(touch->GetId());
            gesture.AddPosition(touch->GetLocation(), dt);
        }
    }

    // Short taps are added after the touches that are down: a tap may share its id with a finger
    // pressed again, and the search above would then pick the tap's gesture. The pointers stay
    // valid because std::list does not move its elements.
    std::vector<kvGesture*> quick;
    {
        std::lock_guard<std::mutex> guard(_lock);
        // An id counts as freshly begun only until here; a touch lifted later is noticed by its
        // absence from down.
        _begunIds.clear();
        for (const engine::Touch& touch : _quickTouches) {
            kvGesture& gesture = _AddGesture(touch.GetId());
            gesture.AddPosition(touch.GetLocation(), dt);
            quick.push_back(&gesture);
        }
        _quickTouches.clear();
    }

    for (kvGesture& gesture : _gestures) {
        // An id the view no longer reports means a lifted finger; with no view, down is empty and
        // every gesture ends.
        if (std::find(down.begin(), down.end(), gesture._id) == down.end()) {
            gesture._ended = true;
        }
    }
    // A quick touch is over even when its id is already down again (lifted and pressed anew
    // between two frames); left open, it would never receive a position nor end.
    for (kvGesture* gesture : quick) {
        gesture->_ended = true;
    }

    if (_backPressed && kvUI::Get != nullptr) {
        kvUI::Get->UICallback("kvgame:back", KVUI_BACK);
    }
}

void kvInput::PostUpdate(float dt) {
    (void)dt;
    _backPressed = false;
}

// ---- kvPinch ----

void kvPinch::Update() {
    // ENDED lasts until the next Update, and a new pinch may start in that same call.
    if (_state == ENDED) {
        _state = IDLE;
    }
    kvInput* input = kvInput::Get;
    int activeLayer = kvButtonLayerSelector::Get != nullptr ? kvButtonLayerSelector::Get->curLayer : 0;
    // Exactly two gestures are needed, those that ended this frame included; a third finger or a
    // change of layer ends a pinch in progress. The count also guarantees that both GetGesture
    // calls below return non-null.
    if (input != nullptr && input->GetGestureCount() == 2 && activeLayer == _layer) {
        engine::Vec2 a = input->GetGesture(0)->GetLastPosition();
        engine::Vec2 b = input->GetGesture(1)->GetLastPosition();
        engine::Vec2 centre = (a + b) * 0.5f;
        float distance = a.Distance(b);
        // The area is tested only until the pinch starts; afterwards the fingers may leave it. At
        // the start both distances are equal and GetZoom gives 1; fingers that go from 200 to 300
        // pixels apart then give 1.5.
        if (!IsPinching()) {
            engine::Rect area = kvGraphics::Get != nullptr ? kvGraphics::Get->ViewportToScreen(_area) : _area;
            if (kvMath::IsInside(centre, area)) {
                _startCentre = _centre = centre;
                _startDistance = _distance = distance;
                _state = STARTED;
            }
        } else {
            _centre = centre;
            _distance = distance;
            _state = PINCHING;
        }
    } else if (IsPinching()) {
        _state = ENDED;
    }
}
