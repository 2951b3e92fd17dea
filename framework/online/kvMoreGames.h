#pragma once
// Cross-promotion of the maker's other game; holds its place in the manager order.
#include "framework/core/kvManager.h"

class kvMoreGames : public kvManager {
public:
    kvMoreGames();
    ~kvMoreGames() override;

    static kvMoreGames* Get;
};
