/*
 * Sets the singleton pointer on construction and releases it on destruction.
 */
#include "framework/online/kvNet.h"

#include "framework/core/kvSingleton.h"

kvNet* kvNet::Get = nullptr;

kvNet::kvNet() { kvRegisterSingleton(Get, this, "kvNet"); }

kvNet::~kvNet() { kvUnregisterSingleton(Get, this); }
