#include "framework/ui/kvButtonLayerSelector.h"

#include "framework/core/kvSingleton.h"

kvButtonLayerSelector* kvButtonLayerSelector::Get = nullptr;

kvButtonLayerSelector::kvButtonLayerSelector() { kvRegisterSingleton(Get, this, "kvButtonLayerSelector"); }

kvButtonLayerSelector::~kvButtonLayerSelector() { kvUnregisterSingleton(Get, this); }
