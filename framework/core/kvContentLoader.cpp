/*
 * Two queues of contents are worked off from the front, all unloads before the first load, so
 * memory is given back before more is taken. Update repeats _Step until the frame budget is spent,
 * the front content is waiting or nothing is left. A content stays at the front of its queue while
 * its operation runs and is popped once its own state shows the work is done. Fill the queues
 * first, then call SetInited, then Update every frame until IsFinished.
 */
#include "framework/core/kvContentLoader.h"

#include <algorithm>
#include <chrono>
#include <vector>

namespace {
// Removes every occurrence; true when there was at least one.
bool RemoveAll(std::deque<kvContent*>& queue, kvContent* content) {
    auto end = std::remove(queue.begin(), queue.end(), content);
    bool found = end != queue.end();
    queue.erase(end, queue.end());
    return found;
}
}  // namespace

void kvContentLoader::AddToLoad(const kvContentList& contents) {
    for (kvContent* content : contents) {
        AddToLoad(content);
    }
}

void kvContentLoader::AddToLoad(kvContent* content) {
    if (content == nullptr) {
        return;
    }
    // When the content was still due to be unloaded, dropping that request is enough: it stays
    // loaded and no load is queued.
    if (!RemoveAll(_toUnload, content)) {
        _toLoad.push_back(content);
    }
}

void kvContentLoader::AddToUnload(const kvContentList& contents) {
    for (kvContent* content : contents) {
        AddToUnload(content);
    }
}

void kvContentLoader::AddToUnload(kvContent* content) {
    if (content == nullptr) {
        return;
    }
    if (!RemoveAll(_toLoad, content)) {
        _toUnload.push_back(content);
    }
}

void kvContentLoader::SetInited() {
    _state = STATE_STARTED;
    // The total that GetPercent divides by, so it has to be taken after both queues are filled.
    _nbJobs = _ComputeNbJobsRemaining();
}

double kvContentLoader::_SteadySeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void kvContentLoader::Update(float dt) {
    const double start = _clock();
    std::vector<kvContent*> started;
    _waiting = false;
    // Sprite sheets, the largest pictures, start decoding in the background at once: by the time
    // the queue reaches them they are ready or nearly so. They still complete in queue order.
    if (_toUnload.empty()) {
        for (kvContent* content : _toLoad) {
            if (content->_state == kvContent::STATE_UNLOADED && dynamic_cast<kvContentSpriteFrame*>(content) != nullptr) {
                content->Load();
                started.push_back(content);
            }
        }
    }
    for (;;) {
        EStep step = _Step(dt, started);
        _waiting = step == EStep::WAITING;
        // The clock is read after a step, so each call does at least one step and may overrun the
        // budget by the length of the last one.
        if (step != EStep::WORKED || _frameBudget <= 0 || _clock() - start >= _frameBudget) return;
    }
}

kvContentLoader::EStep kvContentLoader::_Step(float dt, std::vector<kvContent*>& started) {
    // A load begun in this frame has had no time yet: its progress is looked at next frame.
    auto startedNow = [&](kvContent* content) {
        return std::find(started.begin(), started.end(), content) != started.end();
    };
    while (!_toUnload.empty()) {
        kvContent* content = _toUnload.front();
        _state = STATE_UNLOADING;
        if (content->IsInProgress()) {
            if (startedNow(content)) return EStep::WAITING;
            // A load still running must finish before the content can be unloaded.
            content->LoadUpdate(dt);
            return content->IsInProgress() ? EStep::WAITING : EStep::WORKED;
        }
        // The content is not popped here: the next step finds it no longer loaded and drops it
        // below without using up a step.
        if (content->IsLoaded()) {
            content->Unload();
            return EStep::WORKED;
        }
        _toUnload.pop_front();
    }
    while (!_toLoad.empty()) {
        kvContent* content = _toLoad.front();
        _state = STATE_LOADING;
        if (content->IsInProgress()) {
            if (startedNow(content)) return EStep::WAITING;
            content->LoadUpdate(dt);
            return content->IsInProgress() ? EStep::WAITING : EStep::WORKED;
        }
        // Contents that were loaded already, or have just completed, leave the queue without
        // counting as a step.
        if (content->IsLoaded()) {
            _toLoad.pop_front();
            continue;
        }
        content->Load();
        started.push_back(content);
        return EStep::WORKED;
    }
    _state = STATE_FINISHED;
    return EStep::FINISHED;
}

float kvContentLoader::GetPercent() const {
    // Also keeps the division below from dividing by zero when there was nothing to do.
    if (_nbJobs <= 0) {
        return 1.0f;
    }
    float percent = 1.0f - static_cast<float>(_ComputeNbJobsRemaining()) / static_cast<float>(_nbJobs);
    // Contents queued after SetInited can make the remaining jobs exceed the total, which would
    // give a negative share.
    return std::clamp(percent, 0.0f, 1.0f);
}

int kvContentLoader::_ComputeNbJobsRemaining() const {
    // An unload counts as one job and a load as its steps still to run. Two unloads and one load
    // of 5 steps make 7 jobs; once both unloads are done, GetPercent gives 1 - 5/7, about 0.29.
    int jobs = static_cast<int>(_toUnload.size());
    for (const kvContent* content : _toLoad) {
        jobs += content->GetNbLoadSteps() - content->GetCurLoadStep();
    }
    return jobs;
}
