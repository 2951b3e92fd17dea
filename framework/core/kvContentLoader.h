#pragma once
// Unloads what the old game mode needed and loads what the new one needs, at most one content
// operation per frame, and reports how far it has got.
#include <deque>

#include "framework/core/kvContent.h"

class kvContentLoader {
public:
    enum { STATE_IDLE = 0, STATE_STARTED = 1, STATE_UNLOADING = 2, STATE_LOADING = 3, STATE_FINISHED = 4 };

    // A content waiting in the other queue cancels out instead of being queued.
    void AddToLoad(const kvContentList& contents);
    void AddToLoad(kvContent* content);
    void AddToUnload(const kvContentList& contents);
    void AddToUnload(kvContent* content);

    void SetInited();
    void Update(float dt);
    float GetPercent() const;

    bool IsIdle() const { return _state == STATE_IDLE; }
    bool IsFinished() const { return _state == STATE_FINISHED; }
    bool HasQueued() const { return !_toLoad.empty() || !_toUnload.empty(); }
    int _ComputeNbJobsRemaining() const;

    int _state = STATE_IDLE;
    std::deque<kvContent*> _toLoad;
    std::deque<kvContent*> _toUnload;
    int _nbJobs = 0;
};
