#pragma once
// Keeps only the top-most layer of buttons enabled. Every open popup pushes a layer; a listener
// (a menu) is enabled exactly when its layer is the highest pushed one (0 when none is pushed), so
// the screen below a popup cannot be pressed through it.
#include <list>

#include "framework/core/kvManager.h"

class kvButtonLayerListener {
public:
    // Joins the selector's list (when there is a selector); a derived object that is complete
    // should be brought to the current layer's state with kvButtonLayerSelector::_UpdateListener.
    kvButtonLayerListener();
    kvButtonLayerListener(const kvButtonLayerListener&) = delete;
    kvButtonLayerListener& operator=(const kvButtonLayerListener&) = delete;
    virtual ~kvButtonLayerListener();
    virtual void SetEnable(bool enabled) = 0;

    // Changes the layer and applies the current layer's verdict at once: a menu moved onto a
    // layer that is not the top-most one must not stay pressable until the next layer change.
    void SetLayer(int newLayer);

    int layer = 0;
};

class kvButtonLayerSelector : public kvManager {
public:
    // Pushed by DisableAllMenus: above every popup's layer.
    static constexpr int DISABLE_ALL_LAYER = 2147483647;

    kvButtonLayerSelector();
    ~kvButtonLayerSelector() override;

    // Pushes a layer; the top-most one becomes current at once.
    void Add(int layer);
    // Pops the first occurrence of the layer (equal layers pushed twice need two removals).
    void Remove(int layer);
    void DisableAllMenus(bool disable);
    void AddListener(kvButtonLayerListener* listener);
    void RemoveListener(kvButtonLayerListener* listener);
    // Recomputes the current layer; every listener is told when it changed.
    void _UpdateCurLayer();
    void _UpdateListener(kvButtonLayerListener* listener);
    void Update(float dt) override;

    // The layer whose buttons react (the highest pushed one); gestures remember it when they begin.
    int curLayer = 0;
    std::list<int> layers;
    std::list<kvButtonLayerListener*> listeners;
    bool dirty = false;

    static kvButtonLayerSelector* Get;

private:
    int _ComputeCurLayer() const;
};
