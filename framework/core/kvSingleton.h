#pragma once
// Most services are reachable through a static `Get` pointer that the constructor sets and the
// destructor clears. A second instance takes over `Get` (after logging), so these helpers keep
// the rule in one place.
#include "engine/base/Log.h"

template <class T>
inline void kvRegisterSingleton(T*& get, T* self, const char* tag,
                                const char* message = "already existing singleton") {
    if (get != nullptr) {
        KV_LOG(tag, "%s", message);
    }
    get = self;
}

// Only the instance that `Get` names clears it: an older instance destroyed after a newer one
// took over must not leave the newer one unreachable.
template <class T>
inline void kvUnregisterSingleton(T*& get, T* self) {
    if (get == self) {
        get = nullptr;
    }
}
