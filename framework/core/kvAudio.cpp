#include "framework/core/kvAudio.h"

#include "framework/core/kvSingleton.h"

kvAudio* kvAudio::Get = nullptr;

kvAudio::kvAudio() { kvRegisterSingleton(Get, this, "kvAudio"); }

kvAudio::~kvAudio() { kvUnregisterSingleton(Get, this); }

std::string kvAudio::FilePathForName(const std::string& name) { return "sounds/" + name + ".ogg"; }

void kvAudio::Preload(const std::string& name) {
    _files[name] = FilePathForName(name);
    // TODO(audio): ask the engine's audio engine to preload the file.
}

int kvAudio::Play(const std::string& name, bool loop) {
    (void)loop;
    if (_files.find(name) == _files.end()) {
        return -1;
    }
    return -1;  // TODO(audio): play through the engine's audio engine.
}

void kvAudio::SetVolume(int id, float volume) {
    (void)id;
    (void)volume;
}

void kvAudio::Stop(int id) { (void)id; }

bool kvAudio::IsPlaying(int id) const {
    (void)id;
    return false;
}

void kvAudio::OnEnterBackground() {}

void kvAudio::OnEnterForeground() {}
