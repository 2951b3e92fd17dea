#pragma once
// The game's sound effects by type. The game plays no music: the music calls only keep their
// place for the framework.
#include <string>
#include <vector>

enum SoundType {
    SOUND_NONE = -1,
    SOUND_BTN_ADVANCE = 0,
    SOUND_BTN_BACK = 1,
    SOUND_BRIDGE = 2,  // a bridge toggled
    SOUND_EOL = 3,     // a level completed
    SOUND_OPEN_POPUP = 4,
};

class Sounds {
public:
    static constexpr int NB_SOUNDS = 5;

    // The names indexed by SoundType. Logs "invalid number of sounds" unless there are exactly
    // NB_SOUNDS of them.
    explicit Sounds(std::vector<std::string> names = GameSoundNames());
    ~Sounds();
    Sounds(const Sounds&) = delete;
    Sounds& operator=(const Sounds&) = delete;

    static std::vector<std::string> GameSoundNames();

    // The engine's handle of the playing sound; -1 when nothing played (no type, sound effects
    // switched off in the progress record, or a sound not loaded).
    int Play(SoundType type);
    void Stop(int handle);
    void StopMusic();
    void SetMusicVolume(float volume);
    void PlayMusic() {}
    void RefreshMusic() {}
    // The table entry; "" outside the table.
    std::string GetSoundNameById(int id) const;
    std::string _GetName(SoundType type) const { return GetSoundNameById(static_cast<int>(type)); }

    std::vector<std::string> _names;
    int _musicId = 0;

    static Sounds* Get;
};
