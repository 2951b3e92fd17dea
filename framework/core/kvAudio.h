#pragma once
// Sound effects by short name: "bridge" is the file "sounds/bridge.ogg".
#include <map>
#include <string>

#include "framework/core/kvManager.h"

class kvAudio : public kvManager {
public:
    kvAudio();
    ~kvAudio() override;

    static std::string FilePathForName(const std::string& name);

    void Preload(const std::string& name);
    // The audio engine's id of the playing sound; engine::AUDIO_INVALID_ID for a name never preloaded.
    int Play(const std::string& name, bool loop);
    void SetVolume(int id, float volume);
    void Stop(int id);
    bool IsPlaying(int id) const;
    void KeepOtherMusicsPlaying() {}

    void OnEnterBackground();
    void OnEnterForeground();

    std::map<std::string, std::string> _files;

    static kvAudio* Get;
};
