#pragma once
// On-screen developer console (developer builds); holds its place in the manager order.
#include "framework/core/kvManager.h"

class kvConsole : public kvManager {
public:
    kvConsole();
    ~kvConsole() override;

    static kvConsole* Get;
};
