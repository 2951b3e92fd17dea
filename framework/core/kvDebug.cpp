#include "framework/core/kvDebug.h"

#include "framework/core/kvSingleton.h"

kvDebug* kvDebug::Get = nullptr;

kvDebug::kvDebug() { kvRegisterSingleton(Get, this, "kvDebug"); }

kvDebug::~kvDebug() { kvUnregisterSingleton(Get, this); }
