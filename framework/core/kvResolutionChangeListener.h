#pragma once
// Anything that re-lays itself out when the frame size, safe area or orientation changes. Every
// instance is registered with kvUI for the whole of its life.

class kvResolutionChangeListener {
public:
    kvResolutionChangeListener();
    kvResolutionChangeListener(const kvResolutionChangeListener&) = delete;
    kvResolutionChangeListener& operator=(const kvResolutionChangeListener&) = delete;

    virtual void OnResolutionChange() = 0;
    // Higher priorities are told first (open popups answer 1).
    virtual int GetRCLPriority() { return 0; }
    virtual ~kvResolutionChangeListener();
};
