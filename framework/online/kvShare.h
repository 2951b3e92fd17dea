#pragma once
// Sharing; holds its place in the manager order.
#include "framework/core/kvManager.h"

class kvShare : public kvManager {
public:
    kvShare();
    ~kvShare() override;

    static kvShare* Get;
};
