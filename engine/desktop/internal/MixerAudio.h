#pragma once
#ifndef SPANWISE_ENGINE_INTERNAL
#error "an engine-internal header: only the engine, its backends' tests and its fuzz targets include it"
#endif
// Sounds through SDL2_mixer. Every sound is decoded whole into memory on preload (the game's sounds are
// short Ogg Vorbis files) and each playing sound takes a mixer channel.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/platform/AudioEngine.h"

struct Mix_Chunk;

namespace engine {

class MixerAudioBackend : public AudioBackend {
public:
    MixerAudioBackend() = default;
    ~MixerAudioBackend() override;

    // Opens the audio device; false when there is none.
    bool Open();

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
    int _ChannelOf(int id) const;
    Mix_Chunk* _Load(const std::string& path);
    void _Free(int channel);

    bool _open = false;
    bool _ownsAudio = false;
    std::map<std::string, Mix_Chunk*> _chunks;
    std::vector<int> _channelIds;  // sound id on each channel, or AUDIO_INVALID_ID
    std::vector<Mix_Chunk*> _channelChunks;
    std::vector<bool> _channelPaused;
};

// Installs the SDL2_mixer backend into the audio engine. Without an audio device it logs
// "no audio device, sounds are off" once until AudioEngine::End, and a silent backend plays.
bool InstallMixerAudio();

}  // namespace engine
