/*
 * Checks the static AudioEngine through a SilentAudioBackend that each test gets fresh from the
 * fixture. Tests start and control sounds through the engine by id, and use the raw silent pointer
 * to set durations or failures beforehand and to look at the voices afterwards. Playback in the
 * duration test moves on through the time steps passed to Update.
 */
#include <gtest/gtest.h>

#include "engine/platform/AudioEngine.h"
#include "engine/base/Log.h"
#include "engine/headless/SilentAudioBackend.h"
#include "tests/support/LogCapture.h"

using namespace engine;

namespace {

class AudioEngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto backend = std::make_unique<SilentAudioBackend>();
        // Taken before the move, which leaves backend empty; the engine owns the object from then
        // on and silent only observes it.
        silent = backend.get();
        AudioEngine::SetBackend(std::move(backend));
    }
    void TearDown() override { AudioEngine::End(); }
    SilentAudioBackend* silent = nullptr;
};

TEST_F(AudioEngineTest, PlayingTwiceGivesTwoIdsStoppedSeparately) {
    int a = AudioEngine::Play2d("sounds/bridge.ogg");
    int b = AudioEngine::Play2d("sounds/bridge.ogg");
    ASSERT_NE(a, AUDIO_INVALID_ID);
    ASSERT_NE(b, AUDIO_INVALID_ID);
    EXPECT_NE(a, b);
    AudioEngine::Stop(a);
    // A stopped sound has no state of its own: its id is forgotten, and GetState answers ERROR as
    // for an unknown id.
    EXPECT_EQ(AudioEngine::GetState(a), EAudioState::ERROR);
    EXPECT_EQ(AudioEngine::GetState(b), EAudioState::PLAYING);
    EXPECT_EQ(silent->GetVoices().size(), 1u);
}

TEST_F(AudioEngineTest, PauseResumeAndStopAll) {
    int music = AudioEngine::Play2d("sounds/music.ogg", true, 0.5f);
    int click = AudioEngine::Play2d("sounds/click.ogg");
    AudioEngine::PauseAll();
    EXPECT_EQ(AudioEngine::GetState(music), EAudioState::PAUSED);
    EXPECT_TRUE(silent->GetVoices().at(click).paused);
    AudioEngine::ResumeAll();
    EXPECT_EQ(AudioEngine::GetState(music), EAudioState::PLAYING);
    EXPECT_TRUE(AudioEngine::IsLoop(music));
    EXPECT_FLOAT_EQ(AudioEngine::GetVolume(music), 0.5f);
    // 3.0 is above the range, so the voice ends up at the maximum of 1.0.
    AudioEngine::SetVolume(music, 3.0f);
    EXPECT_FLOAT_EQ(silent->GetVoices().at(music).volume, 1.0f);
    AudioEngine::StopAll();
    EXPECT_EQ(AudioEngine::GetState(music), EAudioState::ERROR);
    EXPECT_EQ(AudioEngine::GetState(click), EAudioState::ERROR);
    EXPECT_TRUE(silent->GetVoices().empty());
}

TEST_F(AudioEngineTest, SoundWithDurationEndsAndCallsBackOnUpdate) {
    // The duration belongs to the path, so both sounds below get it. Two steps of 0.25 add up to
    // exactly 0.5 and end the single one, while the looping one plays on.
    silent->SetDuration("sounds/click.ogg", 0.5f);
    int click = AudioEngine::Play2d("sounds/click.ogg");
    int loop = AudioEngine::Play2d("sounds/click.ogg", true);
    int calls = 0;
    AudioEngine::SetFinishCallback(click, [&](int id, const std::string& path) {
        ++calls;
        EXPECT_EQ(id, click);
        EXPECT_EQ(path, "sounds/click.ogg");
        // Starting another sound from the callback must not deadlock.
        AudioEngine::Play2d("sounds/other.ogg");
    });
    AudioEngine::Update(0.25f);
    EXPECT_EQ(AudioEngine::GetState(click), EAudioState::PLAYING);
    AudioEngine::Update(0.25f);
    EXPECT_EQ(AudioEngine::GetState(click), EAudioState::ERROR);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(AudioEngine::GetState(loop), EAudioState::PLAYING);
    // The finished sound is gone, so more time must not call back a second time.
    AudioEngine::Update(1.0f);
    EXPECT_EQ(calls, 1);
}

TEST_F(AudioEngineTest, FailingFileIsLoggedAndGivesInvalidId) {
    LogCapture log;
    silent->SetFailing("sounds/broken.ogg");
    EXPECT_EQ(AudioEngine::Play2d("sounds/broken.ogg"), AUDIO_INVALID_ID);
    EXPECT_FALSE(AudioEngine::Preload("sounds/broken.ogg"));
    EXPECT_TRUE(log.Contains("could not play sounds/broken.ogg"));
    EXPECT_TRUE(log.Contains("could not preload sounds/broken.ogg"));
    // An empty path is refused like a file that fails.
    EXPECT_EQ(AudioEngine::Play2d(""), AUDIO_INVALID_ID);
    EXPECT_EQ(AudioEngine::GetState(AUDIO_INVALID_ID), EAudioState::ERROR);
    AudioEngine::Stop(12345);  // unknown ids are ignored
}

TEST_F(AudioEngineTest, UncacheStopsSoundsOfThatFile) {
    ASSERT_TRUE(AudioEngine::Preload("sounds/a.ogg"));
    EXPECT_TRUE(silent->IsCached("sounds/a.ogg"));
    // Both loop, so neither can end by itself and only Uncache can account for the stopped one.
    int a = AudioEngine::Play2d("sounds/a.ogg", true);
    int b = AudioEngine::Play2d("sounds/b.ogg", true);
    AudioEngine::Uncache("sounds/a.ogg");
    EXPECT_FALSE(silent->IsCached("sounds/a.ogg"));
    EXPECT_EQ(AudioEngine::GetState(a), EAudioState::ERROR);
    EXPECT_EQ(AudioEngine::GetState(b), EAudioState::PLAYING);
}

}  // namespace
