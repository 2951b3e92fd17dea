/*
 * Keeps a table of voices by id, which Play fills and Stop or Update empties. Update is what moves
 * playback time, and it reports each voice that reaches its duration to AudioEngine.
 */
#include "engine/headless/SilentAudioBackend.h"

#include <vector>

namespace engine {

bool SilentAudioBackend::Preload(const std::string& path) {
    // Checked before the cache, so a path marked as failing later is refused even if cached.
    if (_failing.count(path)) return false;
    _cache.insert(path);
    return true;
}

bool SilentAudioBackend::Play(int id, const std::string& path, bool loop, float volume) {
    if (!Preload(path)) return false;
    Voice v;
    v.path = path;
    v.loop = loop;
    v.volume = volume;
    // Reusing an id replaces its voice, with elapsed time back at zero.
    _voices[id] = v;
    return true;
}

void SilentAudioBackend::SetVolume(int id, float volume) {
    auto it = _voices.find(id);
    if (it != _voices.end()) it->second.volume = volume;
}

void SilentAudioBackend::Pause(int id) {
    auto it = _voices.find(id);
    if (it != _voices.end()) it->second.paused = true;
}

void SilentAudioBackend::Resume(int id) {
    auto it = _voices.find(id);
    if (it != _voices.end()) it->second.paused = false;
}

void SilentAudioBackend::Stop(int id) { _voices.erase(id); }

void SilentAudioBackend::Uncache(const std::string& path) { _cache.erase(path); }

void SilentAudioBackend::UncacheAll() { _cache.clear(); }

void SilentAudioBackend::Update(float dt) {
    std::vector<int> ended;
    for (auto& entry : _voices) {
        Voice& v = entry.second;
        if (v.paused || v.loop) continue;
        auto d = _durations.find(v.path);
        if (d == _durations.end()) continue;
        v.elapsed += dt;
        // Collected first, because erasing here would invalidate the loop's iterator. With
        // duration 1, two updates of 0.6 end the voice on the second.
        if (v.elapsed >= d->second) ended.push_back(entry.first);
    }
    for (int id : ended) {
        _voices.erase(id);
        AudioEngine::NotifyFinished(id);
    }
}

}  // namespace engine
