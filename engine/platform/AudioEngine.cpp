/*
 * Keeps one table of sounds keyed by id and drives an output backend from it. The calls lock the
 * shared State, update the table and pass the change on to the backend. A natural end takes two
 * steps: NotifyFinished moves the entry from the table to a finished list, and Update later runs
 * the callbacks with the lock released. Play2d registers Update with the director's scheduler, so
 * ends are noticed without the game calling anything. An id missing from the table is ignored or
 * gets a neutral answer.
 */
#include "engine/platform/AudioEngine.h"

#include <algorithm>

#include "engine/platform/Director.h"
#include "engine/platform/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/headless/SilentAudioBackend.h"

namespace engine {

// The mutex is recursive because methods call each other while holding it: PauseAll calls
// GetPlayingIds and Pause, Uncache calls Stop. A backend may also call NotifyFinished from inside
// its own Play or Update, which the engine runs under this lock.
struct AudioEngine::State {
    std::recursive_mutex mutex;
    std::unique_ptr<AudioBackend> backend;
    std::map<int, Sound> sounds;
    int nextId = 0;
    // Sounds that ended by themselves and wait for Update to run their callbacks. They have
    // already left the table, so GetState answers ERROR for them.
    std::vector<std::pair<int, Sound>> finished;
};

AudioEngine::State& AudioEngine::_State() {
    static State state;
    return state;
}

// The caller must hold the mutex, since this may install the silent backend.
AudioBackend& AudioEngine::_Backend(State& s) {
    if (!s.backend) s.backend = std::make_unique<SilentAudioBackend>();
    return *s.backend;
}

// An unresolved name is passed on as given, so the backend can still try it. Play2d and Uncache
// both resolve here, which lets Uncache find playing sounds by comparing path strings.
std::string AudioEngine::_Resolve(const std::string& file) {
    std::string full = FileUtils::Get().FullPathForFilename(file);
    return full.empty() ? file : full;
}

void AudioEngine::SetBackend(std::unique_ptr<AudioBackend> backend) {
    State& s = _State();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    // The old backend started these ids, so it has to stop them before it is replaced. Their
    // finish callbacks are dropped with the table, while sounds already in the finished list still
    // get theirs at the next Update.
    if (s.backend)
        for (auto& entry : s.sounds) s.backend->Stop(entry.first);
    s.sounds.clear();
    s.backend = std::move(backend);
}

AudioBackend* AudioEngine::GetBackend() {
    State& s = _State();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    return &_Backend(s);
}

void AudioEngine::End() {
    State& s = _State();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    // Tested directly, because _Backend would create a silent backend just to close it.
    if (s.backend) {
        for (auto& entry : s.sounds) s.backend->Stop(entry.first);
        s.backend->UncacheAll();
    }
    s.sounds.clear();
    s.finished.clear();
    // The id counter is not reset, so the next sound after End continues the numbering and an old
    // id does not at once name a new sound.
    s.backend.reset();
}

bool AudioEngine::Preload(const std::string& file) {
    if (file.empty()) return false;
    State& s = _State();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    if (!_Backend(s).Preload(_Resolve(file))) {
        LogWarning("audio", "could not preload %s", file.c_str());
        return false;
    }
    return true;
}

int AudioEngine::Play2d(const std::string& file, bool loop, float volume) {
    if (file.empty()) return AUDIO_INVALID_ID;
    State& s = _State();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    // Clamped before it is stored, so GetVolume reports what the backend was given: a request for
    // 1.5 plays and reads back as 1.
    volume = std::clamp(volume, 0.0f, 1.0f);
    int id = s.nextId;
    // Ids count up from 0 and return to 0 after 0x7fffffff, so the counter neither overflows nor
    // reaches the negative AUDIO_INVALID_ID. A failed start uses up its id too.
    s.nextId = s.nextId == 0x7fffffff ? 0 : s.nextId + 1;
    std::string path = _Resolve(file);
    Sound sound;
    sound.path = path;
    sound.loop = loop;
    sound.volume = volume;
    sound.state = EAudioState::PLAYING;
    // Inserted first so a backend that reports an instant end finds the id.
    s.sounds[id] = sound;
    // Playing sounds need the per-frame update to notice their end; the director's scheduler
    // forgets it on reset, so it is renewed here.
    Scheduler& scheduler = Director::Get().GetScheduler();
    // The State's address is the scheduler key, so a single registration serves all sounds however
    // many are started.
    if (!scheduler.IsUpdateScheduled(&s)) scheduler.ScheduleUpdate(&s, -1, false, [](float dt) { Update(dt); });
    if (!_Backend(s).Play(id, path, loop, volume)) {
        s.sounds.erase(id);
        LogWarning("audio", "could not play %s", file.c_str());
        return AUDIO_INVALID_ID;
    }
    return id;
}

void AudioEngine::SetVolume(int id, float volume) {
    State& s = _State();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    auto it = s.sounds.find(id);
    if (it == s.sounds.end()) return;
    it->second.volume = std::clamp(volume, 0.0f, 1.0f);
    _Backend(s).SetVolume(id, it->second.volume);
}

float AudioEngine::GetVolume(int id) {
    State& s = _State();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    auto it = s.sounds.find(id);
    return it == s.sounds.end() ? 0.0f : it->second.volume;
}

bool AudioEngine::IsLoop(int id) {
    State& s = _State();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    auto it = s.sounds.find(id);
    return it != s.sounds.end() && it->second.loop;
}

void AudioEngine::Pause(int id) {
    State& s = _State();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    auto it = s.sounds.find(id);
    // Only a PLAYING sound can be paused, so pausing twice reaches the backend once. Resume
    // mirrors this for PAUSED.
    if (it == s.sounds.end() || it->second.state != EAudioState::PLAYING) return;
    it->second.state = EAudioState::PAUSED;
    _Backend(s).Pause(id);
}

void AudioEngine::Resume(int id) {
    State& s = _State();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    auto it = s.sounds.find(id);
    if (it == s.sounds.end() || it->second.state != EAudioState::PAUSED) return;
    it->second.state = EAudioState::PLAYING;
    _Backend(s).Resume(id);
}

void AudioEngine::PauseAll() {
    State& s = _State();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    for (int id : GetPlayingIds()) Pause(id);
}

// Resumes every paused sound, including one that was paused on its own before PauseAll.
void AudioEngine::ResumeAll() {
    State& s = _State();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    std::vector<int> ids;
    for (auto& entry : s.sounds)
        if (entry.second.state == EAudioState::PAUSED) ids.push_back(entry.first);
    for (int id : ids) Resume(id);
}

void AudioEngine::Stop(int id) {
    State& s = _State();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    auto it = s.sounds.find(id);
    if (it == s.sounds.end()) return;
    // The entry goes before the backend is told. If the backend reports an end while stopping,
    // NotifyFinished finds no id, so a stopped sound does not run its finish callback.
    s.sounds.erase(it);
    _Backend(s).Stop(id);
}

void AudioEngine::StopAll() {
    State& s = _State();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    std::map<int, Sound> sounds;
    // The table is emptied first for the same reason as in Stop, and the loop walks a local map
    // that no nested call can change.
    sounds.swap(s.sounds);
    for (auto& entry : sounds) _Backend(s).Stop(entry.first);
}

EAudioState AudioEngine::GetState(int id) {
    State& s = _State();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    auto it = s.sounds.find(id);
    return it == s.sounds.end() ? EAudioState::ERROR : it->second.state;
}

std::vector<int> AudioEngine::GetPlayingIds() {
    State& s = _State();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    std::vector<int> ids;
    for (auto& entry : s.sounds)
        if (entry.second.state == EAudioState::PLAYING) ids.push_back(entry.first);
    return ids;
}

void AudioEngine::Uncache(const std::string& file) {
    State& s = _State();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    std::string path = _Resolve(file);
    // A sound cannot outlive its data: stop whatever plays it.
    std::vector<int> ids;
    // Ids are collected first because Stop erases from the map, which would invalidate the
    // iterator of a loop still walking it.
    for (auto& entry : s.sounds)
        if (entry.second.path == path) ids.push_back(entry.first);
    for (int id : ids) Stop(id);
    _Backend(s).Uncache(path);
}

void AudioEngine::UncacheAll() {
    State& s = _State();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    StopAll();
    _Backend(s).UncacheAll();
}

void AudioEngine::SetFinishCallback(int id, FinishCallback callback) {
    State& s = _State();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    auto it = s.sounds.find(id);
    if (it != s.sounds.end()) it->second.onFinish = std::move(callback);
}

void AudioEngine::NotifyFinished(int id) {
    State& s = _State();
    std::lock_guard<std::recursive_mutex> lock(s.mutex);
    auto it = s.sounds.find(id);
    // A second report of the same end, or one for a sound already stopped, is dropped here, so a
    // callback runs at most once per sound.
    if (it == s.sounds.end()) return;
    s.finished.emplace_back(id, std::move(it->second));
    s.sounds.erase(it);
}

void AudioEngine::Update(float dt) {
    State& s = _State();
    std::vector<std::pair<int, Sound>> finished;
    {
        std::lock_guard<std::recursive_mutex> lock(s.mutex);
        // Ends the backend reports during this call land in the finished list under the same lock,
        // so the swap below picks them up in the same frame.
        if (s.backend) s.backend->Update(dt);
        // Swapping leaves the shared list empty. An end reported while the callbacks run is queued
        // for the next Update and does not disturb the list being walked.
        finished.swap(s.finished);
    }
    // Outside the lock: a callback may well start the next sound.
    for (auto& entry : finished)
        if (entry.second.onFinish) entry.second.onFinish(entry.first, entry.second.path);
}

}  // namespace engine
