/*
 * Exercises the sound manager on a silent backend, so ids, volumes and failures can be checked
 * without an audio device. Each test gets a fresh backend, and the engine is ended afterwards. A
 * name is preloaded before it is played, and every successful play returns an id that the later
 * calls take.
 */
#include <gtest/gtest.h>

#include "engine/platform/AudioEngine.h"
#include "engine/base/Log.h"
#include "engine/headless/SilentAudioBackend.h"
#include "framework/core/kvAudio.h"
#include "framework/core/kvContent.h"
#include "tests/support/LogCapture.h"

namespace {

class AudioTest : public ::testing::Test {
protected:
    void SetUp() override { engine::AudioEngine::SetBackend(std::make_unique<engine::SilentAudioBackend>()); }
    void TearDown() override { engine::AudioEngine::End(); }
    kvAudio audio;
};

}  // namespace

TEST_F(AudioTest, NamesMapToOggFilesInTheSoundsFolder) {
    audio.Preload("ui/click");
    EXPECT_EQ(audio._files.at("ui/click"), "sounds/ui/click.ogg");
    // A name that was not preloaded gives the invalid id; Play does not load it on demand.
    EXPECT_EQ(audio.Play("never_preloaded", false), engine::AUDIO_INVALID_ID);
}

TEST_F(AudioTest, TwoPlaysOfOneNameAreStoppedSeparately) {
    audio.Preload("bridge");
    int first = audio.Play("bridge", false);
    int second = audio.Play("bridge", false);
    ASSERT_NE(first, engine::AUDIO_INVALID_ID);
    EXPECT_NE(first, second);
    audio.SetVolume(second, 0.25f);
    EXPECT_FLOAT_EQ(engine::AudioEngine::GetVolume(second), 0.25f);
    EXPECT_FLOAT_EQ(engine::AudioEngine::GetVolume(first), 1.0f);
    audio.Stop(first);
    EXPECT_FALSE(audio.IsPlaying(first));
    EXPECT_TRUE(audio.IsPlaying(second));
}

TEST_F(AudioTest, BackgroundStopsMusicAndNothingResumes) {
    audio.Preload("music");
    // Looped, so it cannot have ended by itself before the last check.
    int music = audio.Play("music", true);
    EXPECT_TRUE(audio.IsPlaying(music));
    audio.OnEnterBackground();
    audio.OnEnterForeground();
    EXPECT_FALSE(audio.IsPlaying(music));
}

TEST_F(AudioTest, SoundContentPreloadsThroughTheManager) {
    kvContentSound sound("eol");
    sound.Load();
    EXPECT_TRUE(sound.IsLoaded());
    // The content was never handed the manager, yet the fixture's instance received the name.
    EXPECT_EQ(audio._files.count("eol"), 1u);
}

TEST_F(AudioTest, MissingSoundIsLoggedAndStaysSilent) {
    // The cast is valid because SetUp installed exactly this type.
    auto* backend = static_cast<engine::SilentAudioBackend*>(engine::AudioEngine::GetBackend());
    // Failures are set by file path, not by sound name.
    backend->SetFailing("sounds/gone.ogg");
    engine::LogCapture log;
    kvContentSound sound("gone");
    sound.Load();
    EXPECT_TRUE(sound.IsLoaded());  // a missing file never holds the loading screen
    EXPECT_TRUE(log.Contains("could not preload sounds/gone.ogg"));
    int id = audio.Play("gone", false);
    EXPECT_EQ(id, engine::AUDIO_INVALID_ID);
    EXPECT_TRUE(log.Contains("could not play sounds/gone.ogg"));
    // The invalid id is harmless in every other operation.
    audio.SetVolume(id, 0.5f);
    audio.Stop(id);
    EXPECT_FALSE(audio.IsPlaying(id));
    EXPECT_TRUE(backend->GetVoices().empty());
}
