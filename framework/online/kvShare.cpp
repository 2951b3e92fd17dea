#include "framework/online/kvShare.h"

#include "framework/core/kvSingleton.h"

kvShare* kvShare::Get = nullptr;

kvShare::kvShare() { kvRegisterSingleton(Get, this, "kvShare"); }

kvShare::~kvShare() { kvUnregisterSingleton(Get, this); }
