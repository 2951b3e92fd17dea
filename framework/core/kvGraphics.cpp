#include "framework/core/kvGraphics.h"

#include "engine/Director.h"
#include "engine/Log.h"
#include "engine/View.h"
#include "framework/core/kvSingleton.h"
#include "framework/ui/kvUI.h"

kvGraphics* kvGraphics::Get = nullptr;

kvGraphics::kvGraphics() { kvRegisterSingleton(Get, this, "kvGraphics"); }

kvGraphics::~kvGraphics() { kvUnregisterSingleton(Get, this); }

void kvGraphics::Install() {
    engine::View* view = engine::Director::Get().GetView();
    if (view == nullptr) {
        return;
    }
    _ComputeScreenInfo(view->GetFrameSize(), view->GetSafeAreaRect());
    // TODO(screen): load "blank.png" from the texture cache.
}

void kvGraphics::Update(float dt) {
    (void)dt;
    engine::View* view = engine::Director::Get().GetView();
    if (view == nullptr) {
        return;
    }
    engine::Size frame = _forcedSize.width > 0 ? _forcedSize : view->GetFrameSize();
    engine::Rect safe = _forcedSize.width > 0 ? engine::Rect(0, 0, frame.width, frame.height)
                                              : view->GetSafeAreaRect();
    if (frame == _lastFrameSize && safe == _lastSafeRect) {
        return;
    }
    view->SetDesignResolutionSize(frame.width, frame.height, view->GetResolutionPolicy());
    // The view gives the safe area in design units: read it again under the new design size, or
    // the next frame would see it change and broadcast a second time.
    if (_forcedSize.width <= 0) {
        safe = view->GetSafeAreaRect();
    }
    _ComputeScreenInfo(frame, safe);
    kvUI::_BroadcastResolutionChange();
}

void kvGraphics::_ComputeScreenInfo(const engine::Size& frame, const engine::Rect& safe) {
    _lastFrameSize = frame;
    _lastSafeRect = safe;
    _frameSize = frame;
    _safeSize = safe.size;
    _safeOrigin = safe.origin;
    _orientation = _safeSize.width > _safeSize.height ? 1 : 2;
    _safeRatio = _safeSize.height != 0 ? _safeSize.width / _safeSize.height : 1.0f;
    _frameRatio = _frameSize.height != 0 ? _frameSize.width / _frameSize.height : 1.0f;
    KV_LOG("kvGraphics", "Screen: %dx%d o:%dx%d (%.2f) %s (FS: %dx%d)", static_cast<int>(_safeSize.width),
           static_cast<int>(_safeSize.height), static_cast<int>(_safeOrigin.x), static_cast<int>(_safeOrigin.y),
           _safeRatio, _orientation == 1 ? "H" : "V", static_cast<int>(_frameSize.width),
           static_cast<int>(_frameSize.height));
}
