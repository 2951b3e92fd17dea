#pragma once
// Firebase start-up. On this platform there is no Firebase app object; the manager keeps its
// place ahead of analytics and ads.
#include "framework/core/kvManager.h"

class kvFirebase : public kvManager {
public:
    kvFirebase();
    ~kvFirebase() override;

    static kvFirebase* Get;
};
