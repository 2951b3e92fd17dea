/*
 * Registers the single kvFirebase under Get and unregisters it on destruction, which only logs
 * when Get is already null.
 */
#include "framework/online/kvFirebase.h"

#include "engine/base/Log.h"
#include "framework/core/kvSingleton.h"

kvFirebase* kvFirebase::Get = nullptr;

kvFirebase::kvFirebase() { kvRegisterSingleton(Get, this, "kvFirebase", "already existing kvFirebase singleton"); }

kvFirebase::~kvFirebase() {
    if (Get == nullptr) {
        KV_LOG("kvFirebase", "destroying already destroyed firebase singleton");
        return;
    }
    kvUnregisterSingleton(Get, this);
}
