#pragma once
// Keeps only the top-most layer of buttons enabled. Layers arrive with the popups.
#include "framework/core/kvManager.h"

class kvButtonLayerSelector : public kvManager {
public:
    kvButtonLayerSelector();
    ~kvButtonLayerSelector() override;

    static kvButtonLayerSelector* Get;
};
