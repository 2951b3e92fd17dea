#pragma once
// Local notifications; holds its place in the manager order.
#include "framework/core/kvManager.h"

class kvNotifications : public kvManager {
public:
    kvNotifications();
    ~kvNotifications() override;

    static kvNotifications* Get;
};
