#include "engine/desktop/internal/MixerAudio.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>

#include <algorithm>

#include "engine/base/Log.h"
#include "engine/headless/SilentAudioBackend.h"

namespace engine {

namespace {
constexpr int CHANNELS = 32;
int ToMixerVolume(float volume) { return int(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME + 0.5f); }

// The silent backend put in place when the device would not open. It marks that the missing
// device was reported for as long as the audio engine runs (AudioEngine::End drops it), so a
// process that ends and restarts its audio reports a missing device again.
class NoDeviceAudioBackend : public SilentAudioBackend {};
}  // namespace

bool InstallMixerAudio() {
    auto backend = std::make_unique<MixerAudioBackend>();
    if (!backend->Open()) {
        if (dynamic_cast<NoDeviceAudioBackend*>(AudioEngine::GetBackend()) == nullptr) {
            LogWarning("audio", "no audio device, sounds are off");
            AudioEngine::SetBackend(std::make_unique<NoDeviceAudioBackend>());
        }
        return false;
    }
    AudioEngine::SetBackend(std::move(backend));
    return true;
}

bool MixerAudioBackend::Open() {
    if (_open) return true;
    if (!SDL_WasInit(SDL_INIT_AUDIO)) {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
        _ownsAudio = true;
    }
    Mix_Init(MIX_INIT_OGG);
    // SDL's dummy driver (no sound card: tests, servers) plays each buffer by sleeping its length,
    // and closing waits for the sleep: short buffers let the program quit without that wait. A
    // real device keeps the usual size, whose latency and wake-ups are what players expect.
    const char* driver = SDL_GetCurrentAudioDriver();
    const int samples = driver != nullptr && SDL_strcmp(driver, "dummy") == 0 ? 256 : 1024;
    if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, samples) != 0) {
        Mix_Quit();
        if (_ownsAudio) SDL_QuitSubSystem(SDL_INIT_AUDIO);
        _ownsAudio = false;
        return false;
    }
    Mix_AllocateChannels(CHANNELS);
    _channelIds.assign(CHANNELS, AUDIO_INVALID_ID);
    _channelChunks.assign(CHANNELS, nullptr);
    _channelPaused.assign(CHANNELS, false);
    _open = true;
    return true;
}

MixerAudioBackend::~MixerAudioBackend() {
    if (!_open) return;
    Mix_HaltChannel(-1);
    UncacheAll();
    Mix_CloseAudio();
    Mix_Quit();
    if (_ownsAudio) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

Mix_Chunk* MixerAudioBackend::_Load(const std::string& path) {
    auto it = _chunks.find(path);
    if (it != _chunks.end()) return it->second;
    // The file is closed here: some mixer versions leave it open when it cannot be decoded.
    SDL_RWops* file = SDL_RWFromFile(path.c_str(), "rb");
    Mix_Chunk* chunk = file ? Mix_LoadWAV_RW(file, 0) : nullptr;
    if (file) SDL_RWclose(file);
    if (!chunk) {
        LogWarning("audio", "could not load sound %s: %s", path.c_str(), Mix_GetError());
        return nullptr;
    }
    _chunks[path] = chunk;
    return chunk;
}

bool MixerAudioBackend::Preload(const std::string& path) { return _open && _Load(path) != nullptr; }

bool MixerAudioBackend::Play(int id, const std::string& path, bool loop, float volume) {
    if (!_open) return false;
    Mix_Chunk* chunk = _Load(path);
    if (!chunk) return false;
    int channel = Mix_PlayChannel(-1, chunk, loop ? -1 : 0);
    if (channel < 0 || channel >= int(_channelIds.size())) {
        LogWarning("audio", "no free channel for %s", path.c_str());
        return false;
    }
    Mix_Volume(channel, ToMixerVolume(volume));
    // The mixer reuses a channel whose sound ended since the last poll: that sound has ended too.
    int previous = _channelIds[size_t(channel)];
    if (previous != AUDIO_INVALID_ID && previous != id) AudioEngine::NotifyFinished(previous);
    _channelIds[size_t(channel)] = id;
    _channelChunks[size_t(channel)] = chunk;
    _channelPaused[size_t(channel)] = false;
    return true;
}

int MixerAudioBackend::_ChannelOf(int id) const {
    if (id == AUDIO_INVALID_ID) return -1;
    for (size_t c = 0; c < _channelIds.size(); ++c)
        if (_channelIds[c] == id) return int(c);
    return -1;
}

void MixerAudioBackend::_Free(int channel) {
    _channelIds[size_t(channel)] = AUDIO_INVALID_ID;
    _channelChunks[size_t(channel)] = nullptr;
    _channelPaused[size_t(channel)] = false;
}

void MixerAudioBackend::SetVolume(int id, float volume) {
    int channel = _ChannelOf(id);
    if (channel >= 0) Mix_Volume(channel, ToMixerVolume(volume));
}

void MixerAudioBackend::Pause(int id) {
    int channel = _ChannelOf(id);
    if (channel < 0) return;
    Mix_Pause(channel);
    _channelPaused[size_t(channel)] = true;
}

void MixerAudioBackend::Resume(int id) {
    int channel = _ChannelOf(id);
    if (channel < 0) return;
    Mix_Resume(channel);
    _channelPaused[size_t(channel)] = false;
}

void MixerAudioBackend::Stop(int id) {
    int channel = _ChannelOf(id);
    if (channel < 0) return;
    Mix_HaltChannel(channel);
    _Free(channel);
}

void MixerAudioBackend::Update(float) {
    // Ends are polled here rather than taken from the mixer's callback, which runs on the audio thread.
    std::vector<int> finished;
    for (size_t c = 0; c < _channelIds.size(); ++c) {
        if (_channelIds[c] == AUDIO_INVALID_ID || _channelPaused[c] || Mix_Playing(int(c))) continue;
        finished.push_back(_channelIds[c]);
        _Free(int(c));
    }
    for (int id : finished) AudioEngine::NotifyFinished(id);
}

void MixerAudioBackend::Uncache(const std::string& path) {
    auto it = _chunks.find(path);
    if (it == _chunks.end()) return;
    // A chunk must not be freed while a channel still plays it.
    for (size_t c = 0; c < _channelChunks.size(); ++c) {
        if (_channelChunks[c] == it->second) {
            Mix_HaltChannel(int(c));
            _Free(int(c));
        }
    }
    Mix_FreeChunk(it->second);
    _chunks.erase(it);
}

void MixerAudioBackend::UncacheAll() {
    while (!_chunks.empty()) Uncache(_chunks.begin()->first);
}

}  // namespace engine
