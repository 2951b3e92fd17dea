#pragma once
// An audio backend that outputs nothing but keeps every sound's state deterministically: a sound
// plays until stopped, or, when its file was given a duration, until that much Update time passed
// (looping sounds never end by themselves). Used by tests and whenever no audio device exists.
#include <map>
#include <set>
#include <string>

#include "engine/platform/AudioEngine.h"

namespace engine {

class SilentAudioBackend : public AudioBackend {
public:
    struct Voice {
        std::string path;
        bool loop = false;
        float volume = 1.0f;
        bool paused = false;
        float elapsed = 0.0f;
    };

    bool Preload(const std::string& path) override;
    bool Play(int id, const std::string& path, bool loop, float volume) override;
    void SetVolume(int id, float volume) override;
    void Pause(int id) override;
    void Resume(int id) override;
    void Stop(int id) override;
    void Uncache(const std::string& path) override;
    void UncacheAll() override;
    void Update(float dt) override;

    // Test controls. A duration is matched against the path the engine passes (resolved when the
    // file exists, else the name as given).
    void SetDuration(const std::string& path, float seconds) { _durations[path] = seconds; }
    // Paths that refuse to load or play, as a damaged file would.
    void SetFailing(const std::string& path) { _failing.insert(path); }

    const std::map<int, Voice>& GetVoices() const { return _voices; }
    bool IsCached(const std::string& path) const { return _cache.count(path) > 0; }

private:
    std::map<int, Voice> _voices;
    std::set<std::string> _cache;
    std::set<std::string> _failing;
    std::map<std::string, float> _durations;
};

}  // namespace engine
