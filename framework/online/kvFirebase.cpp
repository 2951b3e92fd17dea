#include "framework/online/kvFirebase.h"

#include "engine/base/Log.h"

kvFirebase* kvFirebase::Get = nullptr;

kvFirebase::kvFirebase() {
    if (Get != nullptr) {
        KV_LOG("kvFirebase", "already existing kvFirebase singleton");
    }
    Get = this;
}

kvFirebase::~kvFirebase() {
    if (Get == nullptr) {
        KV_LOG("kvFirebase", "destroying already destroyed firebase singleton");
        return;
    }
    if (Get == this) {
        Get = nullptr;
    }
}
