/*
 * Ties the singleton pointer to the object's lifetime and does nothing else.
 */
#include "framework/online/kvMoreGames.h"

#include "framework/core/kvSingleton.h"

kvMoreGames* kvMoreGames::Get = nullptr;

kvMoreGames::kvMoreGames() { kvRegisterSingleton(Get, this, "kvMoreGames"); }

kvMoreGames::~kvMoreGames() { kvUnregisterSingleton(Get, this); }
