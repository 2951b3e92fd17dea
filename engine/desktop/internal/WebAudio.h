#pragma once
#ifndef SPANWISE_ENGINE_INTERNAL
#error "an engine-internal header: only the engine, its backends' tests and its fuzz targets include it"
#endif
// Sounds in the browser through an AudioWorklet (compiled for the page only). Every sound is decoded
// whole at preload (libvorbisfile) into the mixer's clips; a mixing thread of ours keeps about 50 ms
// of mixed frames in a lock-free ring in the page's shared memory, and the worklet
// (web/spanwise-audio.js) plays them from the browser's audio thread, which so never waits on us.
// Natural ends are collected by the mixing thread and reported from Update on the main thread.
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "engine/internal/PcmMixer.h"
#include "engine/platform/AudioEngine.h"

namespace engine {

class WebAudioBackend : public AudioBackend {
public:
    WebAudioBackend() = default;
    ~WebAudioBackend() override;

    // Opens the page's audio context and starts the worklet and the mixing thread; false where the
    // browser has no AudioWorklet or the page no shared memory (then nothing was started).
    bool Start();

    bool Preload(const std::string& path) override;
    bool Play(int id, const std::string& path, bool loop, float volume) override;
    void SetVolume(int id, float volume) override;
    void Pause(int id) override;
    void Resume(int id) override;
    void Stop(int id) override;
    void Uncache(const std::string& path) override;
    void UncacheAll() override;
    void Update(float dt) override;

private:
    bool _Load(const std::string& path);
    void _Run();

    // Between the main thread and the mixing thread only: the audio thread reads the ring unlocked.
    std::mutex _mutex;
    std::condition_variable _wake;
    bool _quit = false;
    std::unique_ptr<PcmMixer> _mixer;
    std::unique_ptr<AudioRing> _ring;
    size_t _target = 0;  // frames kept ahead of the audio thread
    std::thread _thread;
};

// Installs the worklet backend into the audio engine; false (nothing installed) where the browser
// lacks what it needs, and the caller falls back to SDL2_mixer.
bool InstallWebAudio();

}  // namespace engine
