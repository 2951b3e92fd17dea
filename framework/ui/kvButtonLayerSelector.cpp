/*
 * Tracks which button layer is active and enables the listeners on that layer, disabling the rest.
 * Layers are pushed and popped on an unordered list, and the current one is the highest value in
 * it. When that value changes, the registered listeners get SetEnable through _UpdateListener.
 * Listeners join and leave the list in their constructor and destructor, through the static Get
 * pointer, and do without the selector when there is none.
 */
#include "framework/ui/kvButtonLayerSelector.h"

#include <algorithm>
#include <vector>

#include "framework/core/kvSingleton.h"

// ---- kvButtonLayerListener ----

kvButtonLayerListener::kvButtonLayerListener() {
    if (kvButtonLayerSelector::Get != nullptr) {
        // Only registers: SetEnable is pure virtual and the derived part does not exist yet, so it
        // must not be called from here.
        kvButtonLayerSelector::Get->AddListener(this);
    }
}

kvButtonLayerListener::~kvButtonLayerListener() {
    if (kvButtonLayerSelector::Get != nullptr) {
        kvButtonLayerSelector::Get->RemoveListener(this);
    }
}

void kvButtonLayerListener::SetLayer(int newLayer) {
    layer = newLayer;
    if (kvButtonLayerSelector::Get != nullptr) {
        kvButtonLayerSelector::Get->_UpdateListener(this);
    }
}

// ---- kvButtonLayerSelector ----

kvButtonLayerSelector* kvButtonLayerSelector::Get = nullptr;

kvButtonLayerSelector::kvButtonLayerSelector() { kvRegisterSingleton(Get, this, "kvButtonLayerSelector"); }

kvButtonLayerSelector::~kvButtonLayerSelector() { kvUnregisterSingleton(Get, this); }

void kvButtonLayerSelector::Add(int layer) {
    layers.push_back(layer);
    _UpdateCurLayer();
    dirty = true;
}

void kvButtonLayerSelector::Remove(int layer) {
    auto it = std::find(layers.begin(), layers.end(), layer);
    if (it != layers.end()) {
        layers.erase(it);
    }
    _UpdateCurLayer();
    dirty = true;
}

void kvButtonLayerSelector::DisableAllMenus(bool disable) {
    // Repeated calls push the blocking layer once, so one enabling call lifts it. Testing curLayer
    // is enough because the blocking value is the largest int and becomes current as soon as it is
    // pushed.
    if (disable && curLayer != DISABLE_ALL_LAYER) {
        Add(DISABLE_ALL_LAYER);
    } else if (!disable && curLayer == DISABLE_ALL_LAYER) {
        Remove(DISABLE_ALL_LAYER);
    }
}

void kvButtonLayerSelector::AddListener(kvButtonLayerListener* listener) {
    listeners.push_back(listener);
    dirty = true;
}

void kvButtonLayerSelector::RemoveListener(kvButtonLayerListener* listener) { listeners.remove(listener); }

int kvButtonLayerSelector::_ComputeCurLayer() const {
    // Starting at 0 gives the base layer when nothing is pushed, and a negative layer can never
    // become current. With 1, 3 and 2 pushed the result is 3, and after removing 3 it is 2.
    int top = 0;
    for (int layer : layers) {
        top = std::max(top, layer);
    }
    return top;
}

void kvButtonLayerSelector::_UpdateCurLayer() {
    int layer = _ComputeCurLayer();
    if (layer == curLayer) {
        return;
    }
    // Set before the listeners are told, so that a nested Add or Remove from a callback compares
    // with the new value. The rest of this walk then also applies the newest layer, since
    // _UpdateListener reads curLayer.
    curLayer = layer;
    // A listener may disable a menu whose press callback removes other menus: walk a copy and
    // skip those that went away meanwhile.
    std::vector<kvButtonLayerListener*> snapshot(listeners.begin(), listeners.end());
    for (kvButtonLayerListener* listener : snapshot) {
        if (std::find(listeners.begin(), listeners.end(), listener) != listeners.end()) {
            _UpdateListener(listener);
        }
    }
}

void kvButtonLayerSelector::_UpdateListener(kvButtonLayerListener* listener) {
    if (listener != nullptr) {
        listener->SetEnable(curLayer == listener->layer);
    }
}

void kvButtonLayerSelector::Update(float dt) {
    (void)dt;
    if (dirty) {
        _UpdateCurLayer();
        dirty = false;
    }
}
