#include "framework/online/kvCloudSave.h"

#include "framework/core/kvSingleton.h"

kvCloudSave* kvCloudSave::Get = nullptr;

kvCloudSave::kvCloudSave() { kvRegisterSingleton(Get, this, "kvCloudSave"); }

kvCloudSave::~kvCloudSave() { kvUnregisterSingleton(Get, this); }
