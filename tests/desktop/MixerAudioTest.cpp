/*
 * Plays small sound files through AudioEngine with the SDL_mixer backend installed, and checks the
 * states, finish callbacks and log lines that result. The fixture selects SDL's dummy driver
 * before each test, so no sound hardware is needed, and ends the engine afterwards. Each test
 * installs the backend itself, because one of them needs the installation to fail. Playback runs
 * in real time on the mixer's own thread, so the tests sleep and then call Update before they
 * expect an end to have been reported.
 */
#include <gtest/gtest.h>

#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "engine/platform/AudioEngine.h"
#include "engine/base/Log.h"
#include "engine/desktop/internal/MixerAudio.h"
#include "tests/TestFolders.h"
#include "tests/desktop/DesktopTestUtil.h"
#include "tests/support/LogCapture.h"

namespace {

using namespace engine;

// A short 16-bit mono tone as a WAV file (the mixer reads WAV and Ogg Vorbis alike).
std::string WriteTone(const std::string& dir, float seconds) {
    const int rate = 22050;
    // The fraction is dropped: 0.05 s gives 1102 samples, hence 2204 data bytes.
    int samples = int(rate * seconds);
    std::vector<uint8_t> data;
    // Both helpers write the lowest byte first, as WAV requires, whatever the byte order of the
    // host.
    auto u32 = [&](uint32_t v) { for (int i = 0; i < 4; ++i) data.push_back(uint8_t(v >> (8 * i))); };
    auto u16 = [&](uint16_t v) { data.push_back(uint8_t(v)); data.push_back(uint8_t(v >> 8)); };
    data.insert(data.end(), {'R', 'I', 'F', 'F'});
    // The RIFF size leaves out its own first 8 bytes: with 2204 data bytes it is 2240, in a file
    // of 2248.
    u32(36 + uint32_t(samples) * 2);
    data.insert(data.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    // The 16-byte format block, in fixed order: PCM, one channel, sample rate, bytes per second
    // (44100), bytes per sample frame, bits per sample.
    u32(16); u16(1); u16(1); u32(rate); u32(rate * 2); u16(2); u16(16);
    data.insert(data.end(), {'d', 'a', 't', 'a'});
    u32(uint32_t(samples) * 2);
    // A square wave of 25 samples high and 25 low, which at 22050 Hz is a 441 Hz tone.
    for (int i = 0; i < samples; ++i) u16(uint16_t(int16_t((i % 50) < 25 ? 3000 : -3000)));
    std::string path = dir + "tone.wav";
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before a caller can load it.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(data.data()), std::streamsize(data.size()));
    return path;
}

class MixerAudioTest : public ::testing::Test {
protected:
    // Set anew for each test, which also undoes the bad driver name that the last test puts in the
    // environment.
    void SetUp() override { setenv("SDL_AUDIODRIVER", "dummy", 1); }
    void TearDown() override { AudioEngine::End(); }
    // As a member it is destroyed after TearDown, so the folder object outlives the audio engine
    // that plays from it.
    ScopedTempFolder dir{"spanwise-desktop"};
};

TEST_F(MixerAudioTest, PlaysStopsAndReportsTheNaturalEnd) {
    ASSERT_TRUE(InstallMixerAudio()) << "the dummy audio driver should always open";
    std::string shortTone = WriteTone(dir.Path(), 0.05f);
    ASSERT_TRUE(AudioEngine::Preload(shortTone));

    int looping = AudioEngine::Play2d(shortTone, true);
    int once = AudioEngine::Play2d(shortTone, false);
    ASSERT_NE(looping, AUDIO_INVALID_ID);
    ASSERT_NE(once, looping);
    bool finished = false;
    // Comparing ids means that a callback made for the looping sound would not count as the end of
    // this one.
    AudioEngine::SetFinishCallback(once, [&](int id, const std::string&) { finished = id == once; });
    EXPECT_EQ(AudioEngine::GetState(once), EAudioState::PLAYING);

    // Allows at least one second for a 0.05 s tone, and leaves as soon as the callback has run.
    for (int i = 0; i < 200 && !finished; ++i) {
        SDL_Delay(5);
        AudioEngine::Update(0.005f);
    }
    EXPECT_TRUE(finished);
    // An id whose sound has ended or been stopped reads as ERROR, while the loop of the same file
    // must be unaffected.
    EXPECT_EQ(AudioEngine::GetState(once), EAudioState::ERROR);
    EXPECT_EQ(AudioEngine::GetState(looping), EAudioState::PLAYING);

    AudioEngine::Pause(looping);
    EXPECT_EQ(AudioEngine::GetState(looping), EAudioState::PAUSED);
    AudioEngine::Update(0.01f);
    EXPECT_EQ(AudioEngine::GetState(looping), EAudioState::PAUSED) << "a paused sound has not ended";
    AudioEngine::Stop(looping);
    EXPECT_EQ(AudioEngine::GetState(looping), EAudioState::ERROR);
}

TEST_F(MixerAudioTest, SoundEndedBetweenPollsStillReportsItsEndWhenItsChannelIsReused) {
    ASSERT_TRUE(InstallMixerAudio());
    std::string tone = WriteTone(dir.Path(), 0.02f);
    int first = AudioEngine::Play2d(tone);
    std::vector<int> ended;
    AudioEngine::SetFinishCallback(first, [&](int id, const std::string&) { ended.push_back(id); });
    // It ends with no poll in between (the mixer's own thread plays it out); the next sound takes
    // its channel. Five seconds at most, for a machine under load.
    for (int waited = 0; waited < 5000 && Mix_Playing(-1) > 0; waited += 5) SDL_Delay(5);
    ASSERT_EQ(Mix_Playing(-1), 0) << "the 20 ms tone never ended";
    // Started before any Update on purpose. A poll that only asked whether the channel is busy
    // would see this sound there and miss the end of the first.
    int second = AudioEngine::Play2d(tone, true);
    AudioEngine::Update(0.01f);
    // Comparing the whole list also catches a second report, or one for the wrong id.
    EXPECT_EQ(ended, std::vector<int>{first});
    EXPECT_EQ(AudioEngine::GetState(first), EAudioState::ERROR);
    EXPECT_EQ(AudioEngine::GetState(second), EAudioState::PLAYING);
}

TEST_F(MixerAudioTest, OggVorbisSoundDecodesAndPlaysToItsEnd) {
    ASSERT_TRUE(InstallMixerAudio());
    const std::string tone = SPANWISE_TEST_DATA_DIR "/desktop/tone.ogg";  // 0.1 s, mono, 22050 Hz
    // Capturing starts before Preload, so a decoding error at either loading or playing would be
    // counted.
    LogCapture log;
    ASSERT_TRUE(AudioEngine::Preload(tone));
    int id = AudioEngine::Play2d(tone);
    ASSERT_NE(id, AUDIO_INVALID_ID);
    bool finished = false;
    AudioEngine::SetFinishCallback(id, [&](int, const std::string&) { finished = true; });
    EXPECT_EQ(AudioEngine::GetState(id), EAudioState::PLAYING);
    for (int i = 0; i < 200 && !finished; ++i) {
        SDL_Delay(5);
        AudioEngine::Update(0.005f);
    }
    EXPECT_TRUE(finished);
    EXPECT_EQ(log.CountContaining("could not load sound"), 0);
}

TEST_F(MixerAudioTest, UndecodableFileIsLoggedAndPlaysNothing) {
    ASSERT_TRUE(InstallMixerAudio());
    std::string bad = dir.Path() + "bad.ogg";
    std::ofstream(bad) << "not a sound";
    LogCapture log;
    EXPECT_EQ(AudioEngine::Play2d(bad), AUDIO_INVALID_ID);
    EXPECT_EQ(log.CountContaining("could not load sound " + bad), 1);
}

TEST_F(MixerAudioTest, NoAudioDeviceRunsSilentlyAndLogsOnce) {
    // Replaces the driver chosen in SetUp, and has to come before the install that tries to open
    // it.
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    LogCapture log;
    EXPECT_FALSE(InstallMixerAudio());
    EXPECT_FALSE(InstallMixerAudio());
    // Two failed installs in a row share a single log line.
    EXPECT_EQ(log.Count("no audio device, sounds are off"), 1);
    std::string tone = WriteTone(dir.Path(), 0.05f);
    int id = AudioEngine::Play2d(tone, true);
    EXPECT_NE(id, AUDIO_INVALID_ID) << "the silent backend keeps the game's ids working";
    AudioEngine::Stop(id);

    // Ending the engine makes the next failure count as new, so the total goes from 1 to 2.
    AudioEngine::End();
    EXPECT_FALSE(InstallMixerAudio());
    EXPECT_EQ(log.Count("no audio device, sounds are off"), 2) << "audio started again reports the device again";
}

}  // namespace
