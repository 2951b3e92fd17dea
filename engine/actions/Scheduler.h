#pragma once
// Per-frame callbacks. Two kinds: "updates" (one per target, every frame, ordered by priority,
// lower first; equal priorities run in scheduling order) and interval callbacks (a key per
// target, an interval, a repeat count and a start delay). Targets are opaque pointers (usually
// nodes). Callbacks may schedule and unschedule anything, themselves included, while running.
#include <atomic>
#include <climits>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace engine {

class Scheduler {
public:
    using Callback = std::function<void(float)>;
    // `repeat` value for callbacks that run until unscheduled.
    static constexpr unsigned REPEAT_FOREVER = UINT_MAX - 1;
    // How many times one interval callback may run in a single frame.
    static constexpr int MAX_CATCH_UP_CALLS = 4;

    Scheduler();
    ~Scheduler();
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

    // One update per target: scheduling again replaces the callback and priority. Updates
    // scheduled while the scheduler runs start in the next frame.
    void ScheduleUpdate(void* target, int priority, bool paused, Callback callback);
    void UnscheduleUpdate(void* target);
    bool IsUpdateScheduled(void* target) const;

    // Calls `callback` every `interval` seconds (0 = every frame) after `delay`, `repeat` + 1
    // times in all (REPEAT_FOREVER: until unscheduled). Scheduling an existing key for the same
    // target only changes its interval. A long frame fires a callback several times, at most
    // MAX_CATCH_UP_CALLS; the time still owed beyond that is dropped.
    void Schedule(Callback callback, void* target, float interval, unsigned repeat, float delay, bool paused,
                  const std::string& key);
    void Schedule(Callback callback, void* target, float interval, bool paused, const std::string& key) {
        Schedule(std::move(callback), target, interval, REPEAT_FOREVER, 0.f, paused, key);
    }
    // Calls `callback` once after `delay`.
    void ScheduleOnce(Callback callback, void* target, float delay, const std::string& key) {
        Schedule(std::move(callback), target, 0.f, 0, delay, false, key);
    }
    void Unschedule(const std::string& key, void* target);
    bool IsScheduled(const std::string& key, void* target) const;
    // Removes the target's update and all its interval callbacks.
    void Unschedule(void* target);
    void UnscheduleAll();

    void PauseTarget(void* target);
    void ResumeTarget(void* target);
    bool IsTargetPaused(void* target) const;

    // Thread-safe: `fn` runs on the main thread at the start of the next Update.
    void PerformFunctionInMainThread(std::function<void()> fn);
    // Runs the queued main-thread functions now (those queued while running wait a frame).
    void RunFunctionsOfMainThread();
    bool HasMainThreadFunctions() const;
    // Called (on the queuing thread) after a main-thread function was queued, so a main loop
    // waiting for input wakes up for it. Null: nothing to wake.
    void SetWakeHandler(void (*wake)()) { _wake.store(wake); }

    // Seconds until the next interval callback is due (0 when one is due now), counting only
    // callbacks that are not paused and not called every frame; a negative value when none is.
    double GetTimeToNextTimer() const;
    // Interval callbacks called by the last Update.
    int GetTimersFiredInLastUpdate() const { return _timersFired; }

    // Speeds time up or down for everything scheduled (1 = normal).
    void SetTimeScale(float scale) { _timeScale = scale; }
    float GetTimeScale() const { return _timeScale; }

    // One frame: main-thread functions, then updates by priority, then interval callbacks.
    void Update(float dt);

private:
    struct UpdateEntry {
        void* target;
        int priority;
        bool paused;
        bool dead;
        unsigned long order;
        Callback callback;
    };
    struct TimerEntry {
        void* target;
        std::string key;
        Callback callback;
        float interval;
        unsigned repeat;
        float delay;
        bool paused;
        bool dead;
        bool useDelay;
        float elapsed;
        unsigned timesExecuted;
    };

    UpdateEntry* _FindUpdate(void* target);
    const UpdateEntry* _FindUpdate(void* target) const;
    TimerEntry* _FindTimer(const std::string& key, void* target);
    const TimerEntry* _FindTimer(const std::string& key, void* target) const;
    void _Sweep();
    // With SPANWISE_VALIDATE: _updates is ordered by (priority, order), else aborts.
    void _ValidateOrder() const;

    std::vector<UpdateEntry> _updates;  // sorted by (priority, order)
    std::vector<UpdateEntry> _pendingUpdates;
    std::vector<TimerEntry> _timers;
    std::vector<TimerEntry> _pendingTimers;
    std::vector<void*> _pausedTargets;
    bool _running = false;
    int _timersFired = 0;
    unsigned long _order = 0;
    float _timeScale = 1.f;

    std::atomic<void (*)()> _wake{nullptr};
    mutable std::mutex _mainThreadMutex;
    std::vector<std::function<void()>> _mainThreadFunctions;

    // The test that shows the order check fires breaks the order through this.
    friend struct SchedulerTestAccess;
};

}  // namespace engine
