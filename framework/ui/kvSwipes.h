#pragma once
// Swipe areas. Arrive with the swipes and scrollbars.
#include "framework/core/kvManager.h"

class kvSwipes : public kvManager {
public:
    kvSwipes();
    ~kvSwipes() override;

    static kvSwipes* Get;
};
