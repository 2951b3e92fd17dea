#pragma once
// HTTP requests. Arrive with the tuning parameters.
#include "framework/core/kvManager.h"

class kvNet : public kvManager {
public:
    kvNet();
    ~kvNet() override;

    static kvNet* Get;
};
