#pragma once
// Screen metrics. For now: the frame size, the safe area and the orientation, and the per-frame
// check that re-applies the design resolution and tells the listeners when they change.
// Viewport conversions, centimetres and the blank texture come with the screen work.
#include "engine/Types.h"
#include "framework/core/kvManager.h"

class kvGraphics : public kvManager {
public:
    kvGraphics();
    ~kvGraphics() override;

    void Install() override;
    void Update(float dt) override;

    // 1 landscape (safe width > height), 2 portrait.
    int _orientation = 1;
    float _safeRatio = 1.0f;
    float _frameRatio = 1.0f;
    engine::Size _safeSize;
    engine::Size _frameSize;
    engine::Vec2 _safeOrigin;
    engine::Size _forcedSize;
    engine::Size _lastFrameSize;
    engine::Rect _lastSafeRect;

    static kvGraphics* Get;

private:
    void _ComputeScreenInfo(const engine::Size& frame, const engine::Rect& safe);
};
