#include "framework/core/kvInput.h"

#include "framework/core/kvSingleton.h"

kvInput* kvInput::Get = nullptr;

kvInput::kvInput() { kvRegisterSingleton(Get, this, "kvInput"); }

kvInput::~kvInput() { kvUnregisterSingleton(Get, this); }
