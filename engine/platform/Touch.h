#pragma once
// One finger on the screen. Locations are in design space (y up); the "in view" variants are the
// raw window pixels (y down) the platform reported.
#include "engine/base/Types.h"

namespace engine {

class Touch {
public:
    Touch() = default;
    Touch(int id, const Vec2& location, const Vec2& locationInView)
        : _id(id), _location(location), _previous(location), _start(location), _viewLocation(locationInView),
          _viewPrevious(locationInView), _viewStart(locationInView) {}

    int GetId() const { return _id; }
    const Vec2& GetLocation() const { return _location; }
    const Vec2& GetPreviousLocation() const { return _previous; }
    const Vec2& GetStartLocation() const { return _start; }
    Vec2 GetDelta() const { return _location - _previous; }
    const Vec2& GetLocationInView() const { return _viewLocation; }
    const Vec2& GetPreviousLocationInView() const { return _viewPrevious; }
    const Vec2& GetStartLocationInView() const { return _viewStart; }

    void MoveTo(const Vec2& location, const Vec2& locationInView) {
        _previous = _location;
        _viewPrevious = _viewLocation;
        _location = location;
        _viewLocation = locationInView;
    }

private:
    int _id = 0;
    Vec2 _location, _previous, _start;
    Vec2 _viewLocation, _viewPrevious, _viewStart;
};

}  // namespace engine
