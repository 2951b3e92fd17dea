#pragma once
// Developer menu and on-screen log (developer builds); holds its place in the manager order.
#include "framework/core/kvManager.h"

class kvDebug : public kvManager {
public:
    kvDebug();
    ~kvDebug() override;

    static kvDebug* Get;
};
