/*
 * Turns short sound names into file paths and hands playback to the engine's AudioEngine. Preload
 * records the path in _files, and Play looks names up there, so a sound must be preloaded before
 * it can be played. The id that Play returns is the handle for SetVolume, Stop and IsPlaying.
 */
#include "framework/core/kvAudio.h"

#include "engine/platform/AudioEngine.h"
#include "framework/core/kvSingleton.h"

kvAudio* kvAudio::Get = nullptr;

kvAudio::kvAudio() { kvRegisterSingleton(Get, this, "kvAudio"); }

kvAudio::~kvAudio() { kvUnregisterSingleton(Get, this); }

std::string kvAudio::FilePathForName(const std::string& name) { return "sounds/" + name + ".ogg"; }

void kvAudio::Preload(const std::string& name) {
    std::string path = FilePathForName(name);
    _files[name] = path;
    engine::AudioEngine::Preload(path);
}

int kvAudio::Play(const std::string& name, bool loop) {
    auto found = _files.find(name);
    if (found == _files.end()) {
        // Returned without calling the engine: Play does not load a file on demand.
        return engine::AUDIO_INVALID_ID;
    }
    return engine::AudioEngine::Play2d(found->second, loop, 1.0f);
}

void kvAudio::SetVolume(int id, float volume) { engine::AudioEngine::SetVolume(id, volume); }

void kvAudio::Stop(int id) { engine::AudioEngine::Stop(id); }

bool kvAudio::IsPlaying(int id) const { return engine::AudioEngine::GetState(id) == engine::EAudioState::PLAYING; }

// Nothing resumes on return: the game restarts its own music.
void kvAudio::OnEnterBackground() { engine::AudioEngine::StopAll(); }

void kvAudio::OnEnterForeground() {}
