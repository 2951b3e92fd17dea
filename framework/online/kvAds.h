#pragma once
// Advertising. Arrives with the ads work.
#include "framework/core/kvManager.h"

class kvAds : public kvManager {
public:
    kvAds();
    ~kvAds() override;

    static kvAds* Get;
};
