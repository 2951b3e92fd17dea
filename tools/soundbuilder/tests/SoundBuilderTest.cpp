#include <gtest/gtest.h>

#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>
#include <vorbis/vorbisfile.h>

#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tools/soundbuilder/SoundBuilder.h"

namespace soundbuilder {
namespace {

const std::string RESOURCES = std::string(SPANWISE_RESOURCE_DIR) + "/";

std::vector<uint8_t> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

struct Decoded {
    bool ok = false;
    int channels = 0;
    long rate = 0;
    std::vector<float> samples;
};

// The whole stream through libvorbisfile, from memory.
Decoded Decode(const std::vector<uint8_t>& ogg) {
    struct Reader {
        const std::vector<uint8_t>* bytes;
        size_t at;
    } reader{&ogg, 0};
    ov_callbacks callbacks{};
    callbacks.read_func = [](void* out, size_t size, size_t count, void* source) -> size_t {
        auto* r = static_cast<Reader*>(source);
        size_t n = std::min(size * count, r->bytes->size() - r->at);
        std::copy(r->bytes->begin() + long(r->at), r->bytes->begin() + long(r->at + n), static_cast<uint8_t*>(out));
        r->at += n;
        return size ? n / size : 0;
    };
    Decoded d;
    OggVorbis_File file;
    if (ov_open_callbacks(&reader, &file, nullptr, 0, callbacks) != 0) return d;
    vorbis_info* info = ov_info(&file, -1);
    d.channels = info->channels;
    d.rate = info->rate;
    for (;;) {
        float** pcm = nullptr;
        int section = 0;
        long n = ov_read_float(&file, &pcm, 4096, &section);
        if (n < 0) {
            ov_clear(&file);
            return d;
        }
        if (n == 0) break;
        d.samples.insert(d.samples.end(), pcm[0], pcm[0] + n);
    }
    ov_clear(&file);
    d.ok = true;
    return d;
}

// The committed sounds are what the synthesiser makes now; otherwise run tools/artbuilder/build-art.sh.
TEST(ShippedSounds, MatchAFreshBuild) {
    std::map<std::string, std::vector<uint8_t>> files;
    std::string error;
    ASSERT_TRUE(BuildSounds(files, error)) << error;
    ASSERT_EQ(files.size(), 5u);
    for (const auto& f : files)
        EXPECT_TRUE(f.second == ReadFile(RESOURCES + f.first)) << f.first << " is stale: run tools/artbuilder/build-art.sh";
}

// Each sound decodes whole, is short, keeps its level without clipping after encoding, and fades
// in and out without a click.
TEST(ShippedSounds, AreShortCleanAndAudible) {
    const double limit = std::pow(10.0, -1.0 / 20.0);  // -1 dBFS
    for (const SoundRecipe& r : AllSounds()) {
        Decoded d = Decode(ReadFile(RESOURCES + "sounds/" + r.name + ".ogg"));
        ASSERT_TRUE(d.ok) << r.name;
        EXPECT_EQ(d.channels, 1) << r.name;
        EXPECT_EQ(d.rate, SAMPLE_RATE) << r.name;
        EXPECT_EQ(long(d.samples.size()), std::lround(r.seconds * SAMPLE_RATE)) << r.name;
        EXPECT_LT(r.seconds, 1.5) << r.name;
        float peak = 0;
        for (float s : d.samples) peak = std::max(peak, std::fabs(s));
        EXPECT_LT(peak, limit) << r.name;
        EXPECT_NEAR(20 * std::log10(peak), r.peakDb, 1.0) << r.name << " is not at its level";
        EXPECT_LT(std::fabs(d.samples.front()), 0.02) << r.name << " starts with a click";
        float tail = 0;
        for (size_t i = d.samples.size() - SAMPLE_RATE / 1000; i < d.samples.size(); ++i)
            tail = std::max(tail, std::fabs(d.samples[i]));
        EXPECT_LT(tail, 0.02) << r.name << " ends with a click";
    }
}

// SDL_mixer, which the desktop game plays sounds with, decodes every file to its full length.
TEST(ShippedSounds, DecodeThroughTheMixerWithTheirLength) {
    // Decoding needs no sound card: the dummy driver opens on any machine, run by ctest or by hand.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_AUDIO), 0) << SDL_GetError();
    ASSERT_EQ(Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024), 0) << Mix_GetError();
    int rate = 0, channels = 0;
    Uint16 format = 0;
    ASSERT_NE(Mix_QuerySpec(&rate, &format, &channels), 0);
    const double bytesPerSecond = double(rate) * channels * (SDL_AUDIO_BITSIZE(format) / 8);
    for (const SoundRecipe& r : AllSounds()) {
        Mix_Chunk* chunk = Mix_LoadWAV((RESOURCES + "sounds/" + r.name + ".ogg").c_str());
        ASSERT_NE(chunk, nullptr) << r.name << ": " << Mix_GetError();
        EXPECT_NEAR(chunk->alen / bytesPerSecond, r.seconds, 0.005) << r.name;
        Mix_FreeChunk(chunk);
    }
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

// The encoder ends the stream on its exact length whatever the length is against its 1024-sample
// chunks, and the same samples give the same bytes.
TEST(Encoder, ExactLengthAndSameBytes) {
    for (size_t n : {size_t(1), size_t(1023), size_t(1024), size_t(1025), size_t(4410)}) {
        std::vector<float> tone(n);
        for (size_t i = 0; i < n; ++i) tone[i] = float(0.5 * std::sin(0.05 * double(i)));
        std::vector<uint8_t> a, b;
        std::string error;
        ASSERT_TRUE(EncodeOgg(tone, 7, a, error)) << error;
        ASSERT_TRUE(EncodeOgg(tone, 7, b, error)) << error;
        EXPECT_TRUE(a == b) << n;
        Decoded d = Decode(a);
        ASSERT_TRUE(d.ok) << n;
        EXPECT_EQ(d.samples.size(), n);
    }
    EXPECT_TRUE(Synthesize("no_such_sound").empty());
}

}  // namespace
}  // namespace soundbuilder
