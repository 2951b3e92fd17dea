#pragma once
// Keeps only the top-most layer of buttons enabled. Layers arrive with the popups.
#include "framework/core/kvManager.h"

class kvButtonLayerSelector : public kvManager {
public:
    kvButtonLayerSelector();
    ~kvButtonLayerSelector() override;

    // The layer whose buttons react (the highest pushed one); gestures remember it when they begin.
    int curLayer = 0;

    static kvButtonLayerSelector* Get;
};
