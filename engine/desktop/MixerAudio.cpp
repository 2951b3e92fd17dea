/*
 * Plays sound files through SDL_mixer, decoding each path once into a cache of chunks and handing
 * callers an integer id per playback. Two tables indexed by channel tie these together: one holds
 * the id last started there, the other its chunk. Calls taking an id search the first table, and
 * uncaching searches the second. Nothing loads or plays until Open succeeds, and Close empties the
 * cache before shutting the mixer.
 */
#include "engine/desktop/MixerAudio.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>

#include <algorithm>

#include "engine/Log.h"

namespace engine {

namespace {
constexpr int CHANNELS = 32;
// Rounds to the nearest step after clamping: with a maximum of 128, 0.7 gives 89.6 + 0.5, cut to
// 90.
int ToMixerVolume(float volume) { return int(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME + 0.5f); }
}  // namespace

bool MixerAudio::Open() {
    if (_open) return true;
    if (!SDL_WasInit(SDL_INIT_AUDIO)) {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            if (!_loggedNoDevice) Log("audio", "no audio device, running silently: %s", SDL_GetError());
            _loggedNoDevice = true;
            return false;
        }
        // Close and the failure path below shut the audio subsystem down only if it was started
        // here, not when other code had it running.
        _ownsAudio = true;
    }
    Mix_Init(MIX_INIT_OGG);
    if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        if (!_loggedNoDevice) Log("audio", "no audio device, running silently: %s", Mix_GetError());
        // A failed Open may be tried again; the flag keeps repeated attempts from logging each
        // time.
        _loggedNoDevice = true;
        Mix_Quit();
        if (_ownsAudio) SDL_QuitSubSystem(SDL_INIT_AUDIO);
        _ownsAudio = false;
        return false;
    }
    Mix_AllocateChannels(CHANNELS);
    _channelIds.assign(CHANNELS, INVALID_ID);
    _channelChunks.assign(CHANNELS, nullptr);
    _open = true;
    return true;
}

void MixerAudio::Close() {
    if (!_open) return;
    // Order matters: channels stop first, then chunks are freed, and only then does the device
    // close.
    Mix_HaltChannel(-1);
    UncacheAll();
    Mix_CloseAudio();
    Mix_Quit();
    if (_ownsAudio) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    _ownsAudio = false;
    _open = false;
}

Mix_Chunk* MixerAudio::_Load(const std::string& path) {
    auto it = _chunks.find(path);
    if (it != _chunks.end()) return it->second;
    Mix_Chunk* chunk = Mix_LoadWAV(path.c_str());
    if (!chunk) {
        Log("audio", "could not load sound %s: %s", path.c_str(), Mix_GetError());
        return nullptr;
    }
    _chunks[path] = chunk;
    return chunk;
}

bool MixerAudio::Preload(const std::string& path) {
    if (!_open) return false;
    return _Load(path) != nullptr;
}

int MixerAudio::Play(const std::string& path, bool loop, float volume) {
    if (!_open) return INVALID_ID;
    Mix_Chunk* chunk = _Load(path);
    if (!chunk) return INVALID_ID;
    int channel = Mix_PlayChannel(-1, chunk, loop ? -1 : 0);
    if (channel < 0 || channel >= int(_channelIds.size())) {
        Log("audio", "no free channel for %s", path.c_str());
        return INVALID_ID;
    }
    // A channel keeps its volume from the previous sound, so it is set on every play.
    Mix_Volume(channel, ToMixerVolume(volume));
    int id = _nextId++;
    if (_nextId <= 0) _nextId = 1;
    _channelIds[size_t(channel)] = id;
    _channelChunks[size_t(channel)] = chunk;
    return id;
}

int MixerAudio::_ChannelOf(int id) const {
    if (id == INVALID_ID) return -1;
    // A sound that ends by itself leaves its id in the table, hence the Mix_Playing test. That
    // test also holds for paused channels, so they can still be stopped or adjusted.
    for (size_t c = 0; c < _channelIds.size(); ++c)
        if (_channelIds[c] == id) return Mix_Playing(int(c)) ? int(c) : -1;
    return -1;
}

void MixerAudio::SetVolume(int id, float volume) {
    int channel = _ChannelOf(id);
    if (channel >= 0) Mix_Volume(channel, ToMixerVolume(volume));
}

void MixerAudio::Stop(int id) {
    int channel = _ChannelOf(id);
    if (channel < 0) return;
    Mix_HaltChannel(channel);
    _channelIds[size_t(channel)] = INVALID_ID;
    _channelChunks[size_t(channel)] = nullptr;
}

void MixerAudio::StopAll() {
    if (!_open) return;
    Mix_HaltChannel(-1);
    std::fill(_channelIds.begin(), _channelIds.end(), INVALID_ID);
    std::fill(_channelChunks.begin(), _channelChunks.end(), nullptr);
}

void MixerAudio::PauseAll() {
    if (_open) Mix_Pause(-1);
}

void MixerAudio::ResumeAll() {
    if (_open) Mix_Resume(-1);
}

MixerAudio::EState MixerAudio::GetState(int id) const {
    int channel = _ChannelOf(id);
    if (channel < 0) return EState::ERROR_STATE;
    return Mix_Paused(channel) ? EState::PAUSED : EState::PLAYING;
}

void MixerAudio::Uncache(const std::string& path) {
    auto it = _chunks.find(path);
    if (it == _chunks.end()) return;
    // A chunk must not be freed while a channel still plays it.
    for (size_t c = 0; c < _channelChunks.size(); ++c) {
        // The entry may belong to a sound already finished; halting that channel is harmless.
        if (_channelChunks[c] == it->second) {
            Mix_HaltChannel(int(c));
            _channelIds[c] = INVALID_ID;
            _channelChunks[c] = nullptr;
        }
    }
    // The path may refer to the key inside this entry, as it does from UncacheAll, so it must not
    // be read after the erase.
    Mix_FreeChunk(it->second);
    _chunks.erase(it);
}

void MixerAudio::UncacheAll() {
    while (!_chunks.empty()) Uncache(_chunks.begin()->first);
}

}  // namespace engine
