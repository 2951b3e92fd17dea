#include <gtest/gtest.h>

#include <cstdint>
#include <thread>
#include <vector>

#include "engine/internal/PcmMixer.h"

using namespace engine;

namespace {

constexpr int RATE = 48000;

// A clip whose frame i holds (i + 1) / 100 on the left and minus that on the right: every frame tells
// where in its clip it came from.
std::vector<float> Ramp(size_t frames) {
    std::vector<float> s;
    for (size_t i = 0; i < frames; ++i) {
        s.push_back(float(i + 1) / 100.0f);
        s.push_back(-float(i + 1) / 100.0f);
    }
    return s;
}

std::vector<float> MixFrames(PcmMixer& mixer, size_t frames) {
    std::vector<float> out(frames * 2, 7.0f);  // Mix must overwrite, not add to, what is there
    mixer.Mix(out.data(), frames);
    return out;
}

std::vector<float> Left(const std::vector<float>& stereo) {
    std::vector<float> l;
    for (size_t i = 0; i < stereo.size(); i += 2) l.push_back(stereo[i]);
    return l;
}

TEST(PcmMixerTest, VoicesSumAtTheirVolumeAndMonoPlaysOnBothSides) {
    PcmMixer mixer(RATE, 0.0f);  // changes at once: the sums below are exact
    const std::vector<float> mono = {0.5f, 0.25f, -0.5f, 0.1f};
    ASSERT_TRUE(mixer.AddClip("mono", mono.data(), 4, 1, RATE));
    ASSERT_TRUE(mixer.AddClip("ramp", Ramp(4).data(), 4, 2, RATE));
    ASSERT_TRUE(mixer.Play(1, "mono", false, 1.0f));
    ASSERT_TRUE(mixer.Play(2, "ramp", false, 0.5f));
    std::vector<float> out = MixFrames(mixer, 2);
    EXPECT_FLOAT_EQ(out[0], 0.5f + 0.005f);
    EXPECT_FLOAT_EQ(out[1], 0.5f - 0.005f);
    EXPECT_FLOAT_EQ(out[2], 0.25f + 0.01f);
    EXPECT_FLOAT_EQ(out[3], 0.25f - 0.01f);

    mixer.SetVolume(1, 0.0f);
    mixer.SetVolume(2, 3.0f);  // held to 1
    out = MixFrames(mixer, 2);
    EXPECT_EQ(out, std::vector<float>({0.03f, -0.03f, 0.04f, -0.04f}));

    // A sum past full scale is held there instead of wrapping or overshooting.
    const std::vector<float> loud = {0.6f};
    ASSERT_TRUE(mixer.AddClip("loud", loud.data(), 1, 1, RATE));
    mixer.Play(3, "loud", true, 1.0f);
    mixer.Play(4, "loud", true, 1.0f);
    mixer.Play(5, "mono", true, 1.0f);
    out = Left(MixFrames(mixer, 3));
    EXPECT_EQ(out[0], 1.0f);
    EXPECT_EQ(out[1], 1.0f);
    EXPECT_NEAR(out[2], 0.7f, 1e-6f);
    mixer.SetVolume(5, 0.0f);
    mixer.SetVolume(3, 1.0f);
    const std::vector<float> negative = {-0.6f};
    ASSERT_TRUE(mixer.AddClip("negative", negative.data(), 1, 1, RATE));
    mixer.Stop(4);
    mixer.Play(6, "negative", true, 1.0f);
    mixer.Play(7, "negative", true, 1.0f);
    mixer.Play(8, "negative", true, 1.0f);
    EXPECT_NEAR(Left(MixFrames(mixer, 1))[0], -1.0f, 0.0f) << "held at the negative full scale too";
}

TEST(PcmMixerTest, LoopWrapsAcrossBlocksAndANaturalEndIsReportedOnce) {
    PcmMixer mixer(RATE, 0.0f);  // changes at once: the sums below are exact
    ASSERT_TRUE(mixer.AddClip("ramp", Ramp(3).data(), 3, 2, RATE));
    mixer.Play(10, "ramp", true, 1.0f);
    mixer.Play(11, "ramp", false, 1.0f);
    // A block longer than the clip: the loop comes round twice, the single play ends after frame 3.
    std::vector<float> out = MixFrames(mixer, 7);
    EXPECT_EQ(Left(out), std::vector<float>({0.02f, 0.04f, 0.06f, 0.01f, 0.02f, 0.03f, 0.01f}));
    EXPECT_EQ(mixer.TakeFinished(), std::vector<int>{11});
    EXPECT_TRUE(mixer.TakeFinished().empty());
    EXPECT_FALSE(mixer.IsPlaying(11));
    // The loop goes on from where the last block left it.
    out = MixFrames(mixer, 2);
    EXPECT_EQ(Left(out), std::vector<float>({0.02f, 0.03f}));
    EXPECT_TRUE(mixer.IsPlaying(10));

    // A clip ending exactly on a block's end is reported with that block.
    mixer.Play(12, "ramp", false, 1.0f);
    MixFrames(mixer, 3);
    EXPECT_EQ(mixer.TakeFinished(), std::vector<int>{12});
}

TEST(PcmMixerTest, StopIsSilentAndUnreportedPauseHoldsThePlace) {
    PcmMixer mixer(RATE, 0.0f);  // changes at once: the sums below are exact
    ASSERT_TRUE(mixer.AddClip("ramp", Ramp(6).data(), 6, 2, RATE));
    mixer.Play(1, "ramp", false, 1.0f);
    mixer.Play(2, "ramp", false, 1.0f);
    MixFrames(mixer, 2);
    mixer.Stop(1);
    mixer.Pause(2);
    EXPECT_EQ(MixFrames(mixer, 4), std::vector<float>(8, 0.0f));
    EXPECT_TRUE(mixer.IsPlaying(2)) << "a paused voice never ends";
    mixer.Resume(2);
    EXPECT_EQ(Left(MixFrames(mixer, 5)), std::vector<float>({0.03f, 0.04f, 0.05f, 0.06f, 0.0f}));
    EXPECT_EQ(mixer.TakeFinished(), std::vector<int>{2}) << "the stopped voice is not reported as ended";

    // Dropping a clip stops its voices the same way; the other clip's voice plays on.
    const std::vector<float> one = {0.5f};
    ASSERT_TRUE(mixer.AddClip("one", one.data(), 1, 1, RATE));
    mixer.Play(3, "ramp", true, 1.0f);
    mixer.Play(4, "one", true, 1.0f);
    mixer.RemoveClip("ramp");
    EXPECT_FALSE(mixer.IsPlaying(3));
    EXPECT_FALSE(mixer.HasClip("ramp"));
    EXPECT_FALSE(mixer.Play(5, "ramp", false, 1.0f));
    EXPECT_EQ(Left(MixFrames(mixer, 2)), std::vector<float>({0.5f, 0.5f}));
    EXPECT_TRUE(mixer.TakeFinished().empty());
}

TEST(PcmMixerTest, ClipsAreConvertedToTheOutputRateAndBadOnesRefused) {
    PcmMixer mixer(RATE, 0.0f);  // changes at once: the sums below are exact
    // Half the output rate: twice the frames, the new ones halfway between their neighbours.
    const std::vector<float> mono = {0.0f, 0.4f, 0.8f};
    ASSERT_TRUE(mixer.AddClip("slow", mono.data(), 3, 1, RATE / 2));
    EXPECT_EQ(mixer.GetClipFrames("slow"), 6u);
    mixer.Play(1, "slow", false, 1.0f);
    std::vector<float> l = Left(MixFrames(mixer, 6));
    const std::vector<float> want = {0.0f, 0.2f, 0.4f, 0.6f, 0.8f, 0.8f};
    for (size_t i = 0; i < want.size(); ++i) EXPECT_NEAR(l[i], want[i], 1e-6f) << "frame " << i;
    // The files' 44.1 kHz into a 48 kHz output keeps the duration.
    std::vector<float> second(44100, 0.1f);
    ASSERT_TRUE(mixer.AddClip("second", second.data(), second.size(), 1, 44100));
    EXPECT_EQ(mixer.GetClipFrames("second"), size_t(RATE));
    // Three channels: the first two are left and right.
    const std::vector<float> surround = {0.1f, 0.2f, 0.9f};
    ASSERT_TRUE(mixer.AddClip("surround", surround.data(), 1, 3, RATE));
    mixer.Play(2, "surround", false, 1.0f);
    EXPECT_EQ(MixFrames(mixer, 1), std::vector<float>({0.1f, 0.2f}));

    struct Bad { const char* what; size_t frames; int channels; int rate; };
    for (const Bad& b : {Bad{"no frames", 0, 1, RATE}, Bad{"no channels", 3, 0, RATE}, Bad{"no rate", 3, 1, 0},
                         Bad{"a rate past any device", 3, 1, 1 << 30}}) {
        EXPECT_FALSE(mixer.AddClip("bad", mono.data(), b.frames, b.channels, b.rate)) << b.what;
        EXPECT_FALSE(mixer.HasClip("bad")) << b.what;
    }
    EXPECT_FALSE(mixer.Play(3, "never added", false, 1.0f));
    EXPECT_EQ(mixer.GetVoiceCount(), 0u);
}

TEST(PcmMixerTest, VolumeChangesAndStopsGlideInsteadOfJumping) {
    PcmMixer mixer(1000, 0.004f);  // a quarter of full scale per frame
    const std::vector<float> full(100, 1.0f);
    ASSERT_TRUE(mixer.AddClip("full", full.data(), full.size(), 1, 1000));
    mixer.Play(1, "full", true, 1.0f);
    EXPECT_EQ(Left(MixFrames(mixer, 2)), std::vector<float>({1.0f, 1.0f})) << "a sound starts at its volume";
    mixer.SetVolume(1, 0.0f);
    EXPECT_EQ(Left(MixFrames(mixer, 5)), std::vector<float>({0.75f, 0.5f, 0.25f, 0.0f, 0.0f}));
    mixer.SetVolume(1, 0.5f);
    EXPECT_EQ(Left(MixFrames(mixer, 4)), std::vector<float>({0.25f, 0.5f, 0.5f, 0.5f}));

    mixer.SetVolume(1, 1.0f);
    MixFrames(mixer, 4);
    mixer.Stop(1);
    EXPECT_FALSE(mixer.IsPlaying(1)) << "stopped from the call on, though it still fades";
    EXPECT_EQ(mixer.GetVoiceCount(), 1u);
    mixer.SetVolume(1, 1.0f);  // a stopping voice takes no new volume
    EXPECT_EQ(Left(MixFrames(mixer, 5)), std::vector<float>({0.75f, 0.5f, 0.25f, 0.0f, 0.0f}));
    EXPECT_EQ(mixer.GetVoiceCount(), 0u);

    // A paused voice is silent already and goes at once; one whose clip ends while it fades is
    // stopped, not ended.
    mixer.Play(2, "full", true, 1.0f);
    mixer.Pause(2);
    mixer.Stop(2);
    EXPECT_EQ(mixer.GetVoiceCount(), 0u);
    const std::vector<float> two = {1.0f, 1.0f};
    ASSERT_TRUE(mixer.AddClip("two", two.data(), 2, 1, 1000));
    mixer.Play(3, "two", false, 1.0f);
    mixer.Stop(3);
    EXPECT_EQ(Left(MixFrames(mixer, 3)), std::vector<float>({0.75f, 0.5f, 0.0f}));
    EXPECT_EQ(mixer.GetVoiceCount(), 0u);
    EXPECT_TRUE(mixer.TakeFinished().empty());
}

TEST(AudioRingTest, WritesWhatFitsAndReadsInOrderAcrossTheWrap) {
    AudioRing ring(5);
    ASSERT_EQ(ring.GetCapacity(), 8u);
    EXPECT_EQ(ring.GetWord(AudioRing::CAPACITY), 8u);
    std::vector<float> in = Ramp(20), out(20 * 2);
    EXPECT_EQ(ring.Write(in.data(), 6), 6u);
    EXPECT_EQ(ring.Read(out.data(), 4), 4u);
    // Room for 6 more: 2 left unread plus 6 fill the ring, and the write goes round its end.
    EXPECT_EQ(ring.Write(in.data() + 12, 10), 6u);
    EXPECT_EQ(ring.GetFill(), 8u);
    EXPECT_EQ(ring.Write(in.data(), 1), 0u) << "a full ring takes nothing";
    // The consumer asks for more than there is: the rest is silence, counted as an underrun.
    EXPECT_EQ(ring.Read(out.data(), 10), 8u);
    EXPECT_EQ(Left(out).size(), 20u);
    const std::vector<float> l = Left(out);
    EXPECT_EQ(std::vector<float>(l.begin(), l.begin() + 10),
              std::vector<float>({0.05f, 0.06f, 0.07f, 0.08f, 0.09f, 0.10f, 0.11f, 0.12f, 0.0f, 0.0f}));
    EXPECT_EQ(ring.GetWord(AudioRing::UNDERRUNS), 2u);
    EXPECT_EQ(ring.GetWord(AudioRing::PLAYED), 14u);
    EXPECT_EQ(ring.GetWord(AudioRing::AUDIBLE), 24u) << "12 frames of two non-zero samples";
    EXPECT_EQ(ring.GetWord(AudioRing::RUNNING), 1u);
    EXPECT_EQ(ring.GetFill(), 0u);
}

// The mixing thread and the audio thread: every frame arrives once and in order, under TSan too.
TEST(AudioRingTest, OneThreadFillsWhileAnotherDrains) {
    AudioRing ring(64);
    constexpr uint32_t TOTAL = 200000;
    std::thread producer([&] {
        std::vector<float> block(2 * 37);
        for (uint32_t next = 0; next < TOTAL;) {
            const uint32_t n = std::min<uint32_t>(37, TOTAL - next);
            for (uint32_t i = 0; i < n; ++i) block[i * 2] = block[i * 2 + 1] = float(next + i + 1);
            uint32_t done = 0;
            while (done < n) {
                done += uint32_t(ring.Write(block.data() + done * 2, n - done));
                if (done < n) std::this_thread::yield();
            }
            next += n;
        }
    });
    uint32_t expect = 1;
    bool inOrder = true;
    std::vector<float> block(2 * 29);
    while (expect <= TOTAL && inOrder) {
        const size_t n = ring.Read(block.data(), 29);
        for (size_t i = 0; i < n; ++i) inOrder = inOrder && block[i * 2] == float(expect++) && block[i * 2 + 1] == block[i * 2];
        if (n == 0) std::this_thread::yield();
    }
    producer.join();
    EXPECT_TRUE(inOrder) << "frame " << expect - 1 << " out of order";
    EXPECT_EQ(expect, TOTAL + 1);
}

}  // namespace
