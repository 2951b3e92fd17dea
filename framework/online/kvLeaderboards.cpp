#include "framework/online/kvLeaderboards.h"

#include "framework/core/kvSingleton.h"

kvLeaderboards* kvLeaderboards::Get = nullptr;

kvLeaderboards::kvLeaderboards() { kvRegisterSingleton(Get, this, "kvLeaderboards"); }

kvLeaderboards::~kvLeaderboards() { kvUnregisterSingleton(Get, this); }
