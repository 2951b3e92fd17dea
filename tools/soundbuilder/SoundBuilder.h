#pragma once
// The game's five sound effects, synthesised from a few sine partials and a little filtered noise,
// and encoded as Ogg Vorbis with libvorbisenc. Same program, same bytes: the noise comes from a
// fixed-seed generator and every stream has a fixed serial number.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace soundbuilder {

constexpr int SAMPLE_RATE = 44100;

struct SoundRecipe {
    std::string name;  // the file is "sounds/<name>.ogg"
    double seconds;
    // Peak level the sound is normalised to: clicks stay below the bridge and the level's end, and
    // the loudest keeps 3 dB for the encoder's ripple.
    double peakDb;
};

// "btn_advance", "btn_back", "bridge", "eol", "open_popup", in the game's sound-table order.
const std::vector<SoundRecipe>& AllSounds();

// Mono samples in -1..1 of the named sound; empty for an unknown name.
std::vector<float> Synthesize(const std::string& name);

// Vorbis quality 0.6 (about 100 kbit/s at 44.1 kHz), one logical stream with the given serial.
bool EncodeOgg(const std::vector<float>& samples, int serial, std::vector<uint8_t>& out, std::string& error);

// Relative path under the resource folder → bytes, for every sound.
bool BuildSounds(std::map<std::string, std::vector<uint8_t>>& files, std::string& error);

}  // namespace soundbuilder
