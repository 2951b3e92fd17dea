#include "framework/online/kvAds.h"

#include "framework/core/kvSingleton.h"

kvAds* kvAds::Get = nullptr;

kvAds::kvAds() { kvRegisterSingleton(Get, this, "kvAds"); }

kvAds::~kvAds() { kvUnregisterSingleton(Get, this); }
