#include "framework/core/kvConsole.h"

#include "framework/core/kvSingleton.h"

kvConsole* kvConsole::Get = nullptr;

kvConsole::kvConsole() { kvRegisterSingleton(Get, this, "kvConsole"); }

kvConsole::~kvConsole() { kvUnregisterSingleton(Get, this); }
