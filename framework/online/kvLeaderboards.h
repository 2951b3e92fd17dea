#pragma once
// Leaderboards. Arrive with the cloud-save work.
#include "framework/core/kvManager.h"

class kvLeaderboards : public kvManager {
public:
    kvLeaderboards();
    ~kvLeaderboards() override;

    static kvLeaderboards* Get;
};
