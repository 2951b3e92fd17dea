/*
 * Turns a SoundType into a name by using it as an index into _names, and plays that name through
 * kvAudio. Failures come back as -1, which Stop ignores.
 */
#include "game/Sounds.h"

#include "engine/platform/AudioEngine.h"
#include "engine/base/Log.h"
#include "framework/core/kvAudio.h"
#include "framework/core/kvSingleton.h"
#include "game/progress/SaveLegacy.h"

Sounds* Sounds::Get = nullptr;

// The order must follow SoundType: "bridge" is at index 2, the value of SOUND_BRIDGE.
std::vector<std::string> Sounds::GameSoundNames() { return {"btn_advance", "btn_back", "bridge", "eol", "open_popup"}; }

Sounds::Sounds(std::vector<std::string> names) : _names(std::move(names)) {
    kvRegisterSingleton(Get, this, "Sounds");
    // A wrong count is only logged; types past the end of a short table then play nothing.
    if (_names.size() != NB_SOUNDS) KV_LOG("Sounds", "invalid number of sounds");
}

Sounds::~Sounds() { kvUnregisterSingleton(Get, this); }

int Sounds::Play(SoundType type) {
    if (type == SOUND_NONE) return -1;
    // Without a progress record, sounds are on.
    if (SaveLegacy::Get != nullptr && !SaveLegacy::Get->sfx) return -1;
    std::string name = _GetName(type);
    if (name.empty() || kvAudio::Get == nullptr) return -1;
    int handle = kvAudio::Get->Play(name, false);
    return handle == engine::AUDIO_INVALID_ID ? -1 : handle;
}

void Sounds::Stop(int handle) {
    // 0 is a valid handle here.
    if (handle >= 0 && kvAudio::Get != nullptr) kvAudio::Get->Stop(handle);
}

// No music is ever started, so the initial id 0 names no music: touching the engine's sound 0
// would stop or fade a sound effect.
void Sounds::StopMusic() { _musicId = -1; }

void Sounds::SetMusicVolume(float volume) {
    // Neither the initial 0 nor StopMusic's -1 passes this test.
    if (_musicId > 0 && kvAudio::Get != nullptr) kvAudio::Get->SetVolume(_musicId, volume);
}

std::string Sounds::GetSoundNameById(int id) const {
    if (id < 0 || id >= static_cast<int>(_names.size())) return std::string();
    return _names[static_cast<size_t>(id)];
}
