#pragma once
// Sounds through SDL2_mixer. Every sound is decoded whole into memory on preload (the game's sounds are
// short Ogg Vorbis files), and each play takes a mixer channel. With no audio device every call is a
// quiet no-op and the first failure is logged once.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

struct Mix_Chunk;

namespace engine {

class MixerAudio {
public:
    enum class EState { ERROR_STATE, INITIALIZING, PLAYING, PAUSED };
    static constexpr int INVALID_ID = -1;

    MixerAudio() = default;
    ~MixerAudio() { Close(); }
    MixerAudio(const MixerAudio&) = delete;
    MixerAudio& operator=(const MixerAudio&) = delete;

    // Opens the audio device. False when there is none; the game then runs silently.
    bool Open();
    void Close();
    bool IsOpen() const { return _open; }

    // Path as given (already resolved to a file). False when the file cannot be decoded.
    bool Preload(const std::string& path);
    int Play(const std::string& path, bool loop, float volume);
    void SetVolume(int id, float volume);
    void Stop(int id);
    void StopAll();
    void PauseAll();
    void ResumeAll();
    EState GetState(int id) const;
    void Uncache(const std::string& path);
    void UncacheAll();

private:
    int _ChannelOf(int id) const;
    Mix_Chunk* _Load(const std::string& path);

    bool _open = false;
    bool _ownsAudio = false;
    bool _loggedNoDevice = false;
    int _nextId = 1;
    std::map<std::string, Mix_Chunk*> _chunks;
    std::vector<int> _channelIds;  // id playing on each channel, or INVALID_ID
    std::vector<Mix_Chunk*> _channelChunks;
};

}  // namespace engine
