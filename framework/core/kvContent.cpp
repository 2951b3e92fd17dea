/*
 * Implements the contents that load in a single call, and the step counts that pace a progress
 * bar. Load does its work and leaves the state at STATE_LOADED, while _loadDuration only decides
 * how many steps the content counts for. Curves go to an installed reader and sounds to kvAudio;
 * when either is absent the content still becomes loaded.
 */
#include "framework/core/kvContent.h"

#include "engine/base/Log.h"
#include "framework/core/kvSingleton.h"
#include "framework/core/kvAudio.h"

namespace {
// Progress advances in steps of a tenth of a second; kept in float so that 3.0 s gives 30 steps.
constexpr float kLoadStep = 0.1f;
}  // namespace

kvContent::kvContent(const std::string& name, bool permanent, float loadDuration)
    : _name(name), _loadDuration(loadDuration), _permanent(permanent) {}

void kvContent::Load() {
    _loadTime = 0.0f;
    _state = STATE_LOADED;
}

void kvContent::LoadUpdate(float dt) { _loadTime += dt; }

void kvContent::Unload() { _state = STATE_UNLOADED; }

int kvContent::GetNbLoadSteps() const {
    if (_loadDuration == 0.0f) {
        return 1;
    }
    return static_cast<int>(_loadDuration / kLoadStep);
}

// Held at the last step however long loading takes: a duration of 3.0 has 30 steps, so 1.25 s
// gives step 12 and 5 s gives 29. A zero duration has one step and stays at 0.
int kvContent::GetCurLoadStep() const {
    int step = static_cast<int>(_loadTime / kLoadStep);
    int last = _loadDuration == 0.0f ? 0 : GetNbLoadSteps() - 1;
    return step < last ? step : last;
}

kvContents* kvContents::Get = nullptr;

kvContents::kvContents() { kvRegisterSingleton(Get, this, "kvContents", "multiple kvContents instances?"); }

kvContents::~kvContents() { kvUnregisterSingleton(Get, this); }

kvContentSPL::kvContentSPL(const std::string& name, bool permanent) : kvContent(name, permanent, 0.0f) {}

std::function<void(const std::string&)> kvContentSPL::_reader;

void kvContentSPL::Load() {
    if (_reader) {
        _reader(_name);
    } else {
        KV_LOG("kvContent", "no curve reader for %s", _name.c_str());
    }
    kvContent::Load();
}

kvContentSound::kvContentSound(const std::string& name, bool permanent) : kvContent(name, permanent, 0.0f) {}

void kvContentSound::Load() {
    if (kvAudio::Get != nullptr) {
        kvAudio::Get->Preload(_name);
    }
    kvContent::Load();
}

kvContentFunc::kvContentFunc(const std::string& name, bool permanent, float loadDuration,
                             std::function<void()> function)
    : kvContent(name, permanent, loadDuration), _function(std::move(function)) {}

void kvContentFunc::Load() {
    _loadTime = 0.0f;
    // Set before the function runs, so the function already finds this content loaded.
    _state = STATE_LOADED;
    // An empty function would throw bad_function_call and end the program mid-loading.
    if (!_function) {
        KV_LOG("kvContent", "empty function in content %s", _name.c_str());
        return;
    }
    _function();
}
