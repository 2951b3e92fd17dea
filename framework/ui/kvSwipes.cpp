#include "framework/ui/kvSwipes.h"

#include "framework/core/kvSingleton.h"

kvSwipes* kvSwipes::Get = nullptr;

kvSwipes::kvSwipes() { kvRegisterSingleton(Get, this, "kvSwipes"); }

kvSwipes::~kvSwipes() { kvUnregisterSingleton(Get, this); }
