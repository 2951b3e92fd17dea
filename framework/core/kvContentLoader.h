#pragma once
// Unloads what the old game mode needed and loads what the new one needs, in queue order, and
// reports how far it has got. Each frame runs content operations until its time budget is spent
// or the content at the front waits for a load in the background (a budget of 0: one operation).
#include <deque>
#include <vector>

#include "framework/core/kvContent.h"

class kvContentLoader {
public:
    enum { STATE_IDLE = 0, STATE_STARTED = 1, STATE_UNLOADING = 2, STATE_LOADING = 3, STATE_FINISHED = 4 };

    // A content waiting in the other queue cancels out instead of being queued.
    void AddToLoad(const kvContentList& contents);
    void AddToLoad(kvContent* content);
    void AddToUnload(const kvContentList& contents);
    void AddToUnload(kvContent* content);

    // Seconds of work per frame (FRAME_BUDGET unless set); 0: one operation per frame.
    static constexpr double FRAME_BUDGET = 0.008;
    void SetInited();
    void Update(float dt);
    // True while the content at the front waits for a load running in the background: the next
    // frame has nothing to do until it completes.
    bool IsWaiting() const { return _waiting; }
    float GetPercent() const;

    bool IsIdle() const { return _state == STATE_IDLE; }
    bool IsFinished() const { return _state == STATE_FINISHED; }
    bool HasQueued() const { return !_toLoad.empty() || !_toUnload.empty(); }
    int _ComputeNbJobsRemaining() const;

    int _state = STATE_IDLE;
    std::deque<kvContent*> _toLoad;
    std::deque<kvContent*> _toUnload;
    int _nbJobs = 0;
    double _frameBudget = FRAME_BUDGET;
    // Monotonic seconds (replaced by tests).
    double (*_clock)() = &_SteadySeconds;

private:
    enum class EStep { WORKED, WAITING, FINISHED };
    // One content operation; `started` holds the contents whose load began in this frame.
    EStep _Step(float dt, std::vector<kvContent*>& started);
    static double _SteadySeconds();
    bool _waiting = false;
};
