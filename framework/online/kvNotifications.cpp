#include "framework/online/kvNotifications.h"

#include "framework/core/kvSingleton.h"

kvNotifications* kvNotifications::Get = nullptr;

kvNotifications::kvNotifications() { kvRegisterSingleton(Get, this, "kvNotifications"); }

kvNotifications::~kvNotifications() { kvUnregisterSingleton(Get, this); }
