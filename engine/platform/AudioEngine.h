#pragma once
// The audio engine: plays sound files by path and hands out an integer id per playing sound.
// The engine keeps the id table and the states; a pluggable backend does the actual output
// (SDL2_mixer on the desktop, a silent one in tests and when no audio device exists).
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace engine {

constexpr int AUDIO_INVALID_ID = -1;

enum class EAudioState { ERROR = -1, INITIALIZING = 0, PLAYING = 1, PAUSED = 2 };

// What a backend must do. Every call comes from the main thread. `id` is allocated by the
// engine; paths are already resolved through the file search paths when the file exists.
class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    // Loads (and caches) the file; false when it cannot be read or decoded.
    virtual bool Preload(const std::string& path) = 0;
    // Starts playing; false when the sound cannot be played (nothing is playing then).
    virtual bool Play(int id, const std::string& path, bool loop, float volume) = 0;
    virtual void SetVolume(int id, float volume) = 0;
    virtual void Pause(int id) = 0;
    virtual void Resume(int id) = 0;
    virtual void Stop(int id) = 0;
    virtual void Uncache(const std::string& path) = 0;
    virtual void UncacheAll() = 0;
    // Once per frame on the main thread: report natural ends through AudioEngine::NotifyFinished.
    virtual void Update(float dt) { (void)dt; }
};

class AudioEngine {
public:
    using FinishCallback = std::function<void(int id, const std::string& path)>;

    // Installs the backend (the engine owns it). With none installed, a silent backend is made
    // on first use, so the game runs without sound rather than failing.
    static void SetBackend(std::unique_ptr<AudioBackend> backend);
    static AudioBackend* GetBackend();
    // Stops everything, drops the backend and forgets every id.
    static void End();

    static bool Preload(const std::string& file);
    // Returns the new sound's id, or AUDIO_INVALID_ID when it cannot be played.
    static int Play2d(const std::string& file, bool loop = false, float volume = 1.0f);
    static void SetVolume(int id, float volume);
    static float GetVolume(int id);
    static bool IsLoop(int id);
    static void Pause(int id);
    static void Resume(int id);
    static void PauseAll();
    static void ResumeAll();
    static void Stop(int id);
    static void StopAll();
    // ERROR for ids that are unknown, stopped or finished.
    static EAudioState GetState(int id);
    static std::vector<int> GetPlayingIds();
    static void Uncache(const std::string& file);
    static void UncacheAll();
    // Called (on the main thread) when a non-looping sound ends by itself.
    static void SetFinishCallback(int id, FinishCallback callback);

    // Once per frame on the main thread (scheduled on the director's scheduler by Play2d): lets the
    // backend report ended sounds, then runs their finish callbacks.
    static void Update(float dt);
    // Backends report the natural end of a sound here. Thread-safe, but a backend must not call it
    // while holding its own audio-thread lock (the engine calls the backend under its lock): an
    // audio-thread callback should queue the id and report it from Update.
    static void NotifyFinished(int id);

private:
    struct Sound {
        std::string path;
        bool loop = false;
        float volume = 1.0f;
        EAudioState state = EAudioState::INITIALIZING;
        FinishCallback onFinish;
    };
    struct State;
    static State& _State();
    static AudioBackend& _Backend(State& s);
    static std::string _Resolve(const std::string& file);
};

}  // namespace engine
