#pragma once
// Touches and gestures. Gesture tracking arrives with the input work.
#include "framework/core/kvManager.h"

class kvInput : public kvManager {
public:
    kvInput();
    ~kvInput() override;

    static kvInput* Get;
};
