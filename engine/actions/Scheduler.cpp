/*
 * Runs per-frame updates and interval timers from one Update call, after the functions queued for
 * the main thread. Removal marks an entry dead, and additions made while Update walks the lists
 * wait in the pending lists; _Sweep then erases the dead and merges the pending, so the walked
 * vectors keep their size and order. The searches skip dead entries, so a removed target or key
 * can be scheduled again at once. Only the function queue and the wake handler may be touched from
 * other threads: the rest has no lock.
 */
#include "engine/actions/Scheduler.h"

#include <algorithm>
#include <cmath>

#include "engine/base/Validate.h"

namespace engine {

Scheduler::Scheduler() = default;
Scheduler::~Scheduler() = default;

// The pending list counts too, so an update added earlier in the running frame can still be
// replaced or unscheduled. The pointer leads into a vector and holds only until the next insertion
// or sweep.
Scheduler::UpdateEntry* Scheduler::_FindUpdate(void* target) {
    for (auto& e : _updates)
        if (e.target == target && !e.dead) return &e;
    for (auto& e : _pendingUpdates)
        if (e.target == target && !e.dead) return &e;
    return nullptr;
}

const Scheduler::UpdateEntry* Scheduler::_FindUpdate(void* target) const {
    return const_cast<Scheduler*>(this)->_FindUpdate(target);
}

Scheduler::TimerEntry* Scheduler::_FindTimer(const std::string& key, void* target) {
    for (auto& e : _timers)
        if (e.target == target && !e.dead && e.key == key) return &e;
    for (auto& e : _pendingTimers)
        if (e.target == target && !e.dead && e.key == key) return &e;
    return nullptr;
}

const Scheduler::TimerEntry* Scheduler::_FindTimer(const std::string& key, void* target) const {
    return const_cast<Scheduler*>(this)->_FindTimer(key, target);
}

void Scheduler::ScheduleUpdate(void* target, int priority, bool paused, Callback callback) {
    if (UpdateEntry* e = _FindUpdate(target)) {
        // Replaced entries keep their slot unless the priority moves them.
        if (e->priority == priority) {
            e->callback = std::move(callback);
            e->paused = paused;
            return;
        }
        // A target has at most one live update, so the old one is retired before the new one
        // joins. While running, the new one waits, so a target whose turn had not come yet gets no
        // call this frame.
        e->dead = true;
    }
    UpdateEntry entry{target, priority, paused, false, _order++, std::move(callback)};
    if (_running) {
        _pendingUpdates.push_back(std::move(entry));
        return;
    }
    _Sweep();
    // The new entry carries the highest order number, so it lands behind its equals: a new
    // priority 0 among 0, 0, 5 goes to index 2.
    auto pos = std::upper_bound(_updates.begin(), _updates.end(), entry, [](const UpdateEntry& a, const UpdateEntry& b) {
        return a.priority < b.priority || (a.priority == b.priority && a.order < b.order);
    });
    _updates.insert(pos, std::move(entry));
}

void Scheduler::UnscheduleUpdate(void* target) {
    if (UpdateEntry* e = _FindUpdate(target)) {
        e->dead = true;
        e->callback = nullptr;  // frees captured state now; the slot goes at the next sweep
    }
}

bool Scheduler::IsUpdateScheduled(void* target) const { return _FindUpdate(target) != nullptr; }

void Scheduler::Schedule(Callback callback, void* target, float interval, unsigned repeat, float delay,
                         bool paused, const std::string& key) {
    if (TimerEntry* e = _FindTimer(key, target)) {
        e->interval = interval;
        return;
    }
    // Negative times are clamped to 0. Only a positive delay sets useDelay, so with delay 0 the
    // first call comes after one full interval, not at once.
    TimerEntry entry{target, key, std::move(callback), std::max(0.f, interval), repeat, std::max(0.f, delay),
                     paused, false, delay > 0, 0.f, 0};
    if (_running)
        _pendingTimers.push_back(std::move(entry));
    else
        _timers.push_back(std::move(entry));
}

void Scheduler::Unschedule(const std::string& key, void* target) {
    if (TimerEntry* e = _FindTimer(key, target)) {
        e->dead = true;
        if (!_running) _Sweep();
    }
}

bool Scheduler::IsScheduled(const std::string& key, void* target) const { return _FindTimer(key, target) != nullptr; }

void Scheduler::Unschedule(void* target) {
    UnscheduleUpdate(target);
    for (auto* list : {&_timers, &_pendingTimers})
        for (auto& e : *list)
            if (e.target == target) e.dead = true;
    // The pause record goes too, so a later object at the same address does not count as paused.
    _pausedTargets.erase(std::remove(_pausedTargets.begin(), _pausedTargets.end(), target), _pausedTargets.end());
    if (!_running) _Sweep();
}

void Scheduler::UnscheduleAll() {
    for (auto* list : {&_updates, &_pendingUpdates})
        for (auto& e : *list) e.dead = true;
    for (auto* list : {&_timers, &_pendingTimers})
        for (auto& e : *list) e.dead = true;
    _pausedTargets.clear();
    if (!_running) _Sweep();
}

void Scheduler::PauseTarget(void* target) {
    // This list only answers IsTargetPaused and holds a target once; what Update obeys is the
    // paused flag on each entry, set below.
    if (!IsTargetPaused(target)) _pausedTargets.push_back(target);
    for (auto* list : {&_updates, &_pendingUpdates})
        for (auto& e : *list)
            if (e.target == target) e.paused = true;
    for (auto* list : {&_timers, &_pendingTimers})
        for (auto& e : *list)
            if (e.target == target) e.paused = true;
}

void Scheduler::ResumeTarget(void* target) {
    _pausedTargets.erase(std::remove(_pausedTargets.begin(), _pausedTargets.end(), target), _pausedTargets.end());
    for (auto* list : {&_updates, &_pendingUpdates})
        for (auto& e : *list)
            if (e.target == target) e.paused = false;
    for (auto* list : {&_timers, &_pendingTimers})
        for (auto& e : *list)
            if (e.target == target) e.paused = false;
}

bool Scheduler::IsTargetPaused(void* target) const {
    return std::find(_pausedTargets.begin(), _pausedTargets.end(), target) != _pausedTargets.end();
}

void Scheduler::PerformFunctionInMainThread(std::function<void()> fn) {
    {
        std::lock_guard<std::mutex> lock(_mainThreadMutex);
        _mainThreadFunctions.push_back(std::move(fn));
    }
    // Called after the lock is released, so the handler may itself use the queue: the mutex is not
    // recursive. Loading the pointer once keeps the null test and the call on the same value.
    if (void (*wake)() = _wake.load()) wake();
}

bool Scheduler::HasMainThreadFunctions() const {
    std::lock_guard<std::mutex> lock(_mainThreadMutex);
    return !_mainThreadFunctions.empty();
}

double Scheduler::GetTimeToNextTimer() const {
    double next = -1;
    for (const auto* list : {&_timers, &_pendingTimers})
        for (const auto& e : *list) {
            if (e.dead || e.paused) continue;
            double due;
            // A timer still in its delay is due by the delay, not the interval: delay 2 with 0.5
            // elapsed gives 1.5.
            if (e.useDelay)
                due = double(e.delay) - double(e.elapsed);
            else if (e.interval > 0)
                due = double(e.interval) - double(e.elapsed);
            else if (e.repeat != REPEAT_FOREVER)
                due = 0;  // a one-off for the next frame
            else
                continue;  // every frame, like an update: no deadline of its own
            due = due < 0 ? 0 : due;
            if (next < 0 || due < next) next = due;
        }
    return next;
}

void Scheduler::RunFunctionsOfMainThread() {
    std::vector<std::function<void()>> fns;
    {
        std::lock_guard<std::mutex> lock(_mainThreadMutex);
        // Swapping the list out lets the functions run without the lock, so they can queue more;
        // those land in the emptied list and wait for the next run.
        fns.swap(_mainThreadFunctions);
    }
    for (auto& fn : fns)
        if (fn) fn();
}

// Must not run while Update walks the lists: erasing and inserting would shift the indices it
// uses. An entry both added and unscheduled in the same frame is dropped here without a call.
void Scheduler::_Sweep() {
    _updates.erase(std::remove_if(_updates.begin(), _updates.end(), [](const UpdateEntry& e) { return e.dead; }),
                   _updates.end());
    _timers.erase(std::remove_if(_timers.begin(), _timers.end(), [](const TimerEntry& e) { return e.dead; }),
                  _timers.end());
    auto less = [](const UpdateEntry& a, const UpdateEntry& b) {
        return a.priority < b.priority || (a.priority == b.priority && a.order < b.order);
    };
    for (auto& e : _pendingUpdates) {
        if (e.dead) continue;
        _updates.insert(std::upper_bound(_updates.begin(), _updates.end(), e, less), std::move(e));
    }
    _pendingUpdates.clear();
    for (auto& e : _pendingTimers)
        if (!e.dead) _timers.push_back(std::move(e));
    _pendingTimers.clear();
    _ValidateOrder();
}

void Scheduler::_ValidateOrder() const {
#ifdef SPANWISE_VALIDATE
    for (size_t i = 1; i < _updates.size(); ++i) {
        const UpdateEntry& a = _updates[i - 1];
        const UpdateEntry& b = _updates[i];
        SPANWISE_VALIDATE_CHECK(a.priority < b.priority || (a.priority == b.priority && a.order < b.order),
                                "scheduler updates out of priority and arrival order");
    }
#endif
}

void Scheduler::Update(float dt) {
    // Runs before _running is set, so whatever these functions schedule goes straight into the
    // lists and can take part in this same frame.
    RunFunctionsOfMainThread();
    if (_timeScale != 1.f) dt *= _timeScale;
    _running = true;
    _timersFired = 0;
    // Index loops: the vectors do not change while running (additions wait in the pending lists),
    // only entries are marked dead. A callback is copied before the call so that replacing or
    // unscheduling it from inside cannot destroy the running closure.
    for (size_t i = 0; i < _updates.size(); ++i) {
        if (_updates[i].dead || _updates[i].paused) continue;
        Callback cb = _updates[i].callback;
        if (cb) cb(dt);
    }
    for (size_t i = 0; i < _timers.size(); ++i) {
        if (_timers[i].dead || _timers[i].paused) continue;
        _timers[i].elapsed += dt;
        if (_timers[i].useDelay) {
            if (_timers[i].elapsed < _timers[i].delay) continue;
            // Time past the delay counts towards the first interval: delay 1, interval 0.5 and
            // 1.75 elapsed leave 0.75, so the loop below calls once more and keeps 0.25.
            _timers[i].elapsed -= _timers[i].delay;
            _timers[i].useDelay = false;
            Callback cb = _timers[i].callback;
            ++_timers[i].timesExecuted;
            // repeat counts the calls after the first: with 2, the third call makes timesExecuted
            // 3 and is the last.
            bool last = _timers[i].repeat != REPEAT_FOREVER && _timers[i].timesExecuted > _timers[i].repeat;
            // Marked before the call, so the callback finds its key free and can schedule it anew;
            // otherwise Schedule would only change the interval of this expiring entry.
            if (last) _timers[i].dead = true;
            ++_timersFired;
            if (cb) cb(_timers[i].delay);
            if (last) continue;
            if (_timers[i].interval <= 0) {
                // A per-frame timer has had its call for this frame.
                _timers[i].elapsed = 0;
                continue;
            }
        }
        // Interval 0 means once per frame with the frame's time.
        float interval = _timers[i].interval > 0 ? _timers[i].interval : _timers[i].elapsed;
        int calls = 0;
        // The flags are read again on each pass, since a callback may have paused or unscheduled
        // its own timer.
        while (!_timers[i].dead && !_timers[i].paused && _timers[i].elapsed >= interval) {
            if (calls++ == MAX_CATCH_UP_CALLS) {
                // Whatever is still owed after a long frame is dropped, not fired in a burst.
                _timers[i].elapsed = std::fmod(_timers[i].elapsed, interval);
                break;
            }
            Callback cb = _timers[i].callback;
            ++_timers[i].timesExecuted;
            _timers[i].elapsed -= interval;
            bool last = _timers[i].repeat != REPEAT_FOREVER && _timers[i].timesExecuted > _timers[i].repeat;
            if (last) _timers[i].dead = true;
            if (_timers[i].interval > 0 || _timers[i].repeat != REPEAT_FOREVER) ++_timersFired;
            if (cb) cb(interval);
            if (_timers[i].interval <= 0) break;
        }
    }
    _running = false;
    _Sweep();
}

}  // namespace engine
