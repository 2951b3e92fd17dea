#pragma once
#ifndef SPANWISE_ENGINE_INTERNAL
#error "an engine-internal header: only the engine, its backends' tests and its fuzz targets include it"
#endif
// The sound mixer of backends that output raw samples themselves (the browser's audio worklet):
// decoded clips kept as stereo float frames at the output's rate, the playing voices summed into
// a block of frames, and a ring of frames that one thread fills and another drains without locks.
// Plain C++ with no audio library, so it runs natively in the tests as it runs in the page.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace engine {

// Not thread-safe: the owner serialises the calls (the browser backend holds one lock around them).
class PcmMixer {
public:
    // Volume changes and stops glide over `rampSeconds` instead of jumping, which would click;
    // 0 makes them take effect on the next frame.
    explicit PcmMixer(int outputRate, float rampSeconds = 0.005f);

    int GetOutputRate() const { return _rate; }

    // Keeps `frames` frames of interleaved PCM (`channels` per frame, at `rate` Hz) under `key`,
    // converted to stereo at the output's rate (mono on both sides; past two channels, the first
    // two). False, and nothing kept, for an empty clip or a channel count or rate out of range.
    bool AddClip(const std::string& key, const float* samples, size_t frames, int channels, int rate);
    bool HasClip(const std::string& key) const { return _clips.count(key) > 0; }
    // Frames of the kept clip at the output's rate; 0 for none.
    size_t GetClipFrames(const std::string& key) const;
    // Forgets the clip; its voices stop without being reported finished (as a stopped sound).
    void RemoveClip(const std::string& key);
    void RemoveAllClips();

    // Starts a voice of the clip from its first frame; false when no such clip is kept. An id
    // already playing is replaced.
    bool Play(int id, const std::string& key, bool loop, float volume);
    void SetVolume(int id, float volume);
    // Pausing is immediate (the voice holds its place); stopping fades the voice out over the ramp,
    // and from the call on the id counts as not playing.
    void Pause(int id);
    void Resume(int id);
    void Stop(int id);
    bool IsPlaying(int id) const;
    // Voices still sounding, those fading out after a stop included.
    size_t GetVoiceCount() const { return _voices.size(); }

    // Writes `frames` stereo frames (interleaved, overwriting `out`): every unpaused voice at its
    // volume, the sum held to [-1, 1]. A voice that is not looping and reaches its clip's end stops
    // and its id waits in TakeFinished.
    void Mix(float* out, size_t frames);
    // The ids that ended by themselves since the last call, in the order they ended.
    std::vector<int> TakeFinished();

private:
    struct Clip {
        std::vector<float> frames;  // stereo, interleaved
        size_t Count() const { return frames.size() / 2; }
    };
    struct Voice {
        std::shared_ptr<const Clip> clip;
        std::string key;
        size_t position = 0;  // in frames
        bool loop = false;
        bool paused = false;
        bool stopping = false;
        float volume = 1.0f;  // where the gain is going
        float gain = 1.0f;    // what the frames are multiplied by now
    };

    int _rate;
    float _rampStep;  // gain change per frame
    std::map<std::string, std::shared_ptr<const Clip>> _clips;
    std::map<int, Voice> _voices;
    std::vector<int> _finished;
};

// A single-producer single-consumer ring of stereo float frames in one block of memory whose layout
// the page's audio worklet reads as well (web/spanwise-audio.js): HEADER_WORDS 32-bit words, then
// the frames. The counters run on modulo 2^32; a side only ever stores its own counter, after its
// frames are written (producer) or read (consumer).
class AudioRing {
public:
    enum Word {
        WRITE = 0,       // frames written since the start (the producer's)
        READ = 1,        // frames read since the start (the consumer's)
        CAPACITY = 2,    // frames the ring holds, a power of two
        RUNNING = 3,     // 1 once the consumer reads; 2 when it never will (then the producer drains)
        AUDIBLE = 4,     // samples the consumer played that were not zero
        UNDERRUNS = 5,   // frames the consumer had to play as silence, the ring being empty
        PLAYED = 6,      // frames the consumer played, silent or not
        HEADER_WORDS = 8
    };

    // Capacity rounded up to a power of two, at least 2 frames.
    explicit AudioRing(size_t minFrames);
    AudioRing(const AudioRing&) = delete;
    AudioRing& operator=(const AudioRing&) = delete;

    size_t GetCapacity() const { return _capacity; }
    // Frames waiting to be read; the producer sees at least this many, the consumer at most.
    size_t GetFill() const;
    // Producer: writes up to `frames` frames, as many as there is room for; returns how many.
    size_t Write(const float* stereo, size_t frames);
    // Consumer (the worklet does the same in JavaScript): reads up to `frames` frames into `out`
    // and returns how many, counting the audible samples and the frames it lacked.
    size_t Read(float* stereo, size_t frames);
    uint32_t GetWord(Word w) const { return _Header()[w].load(std::memory_order_acquire); }

    // The block's address (header first) for the worklet's view over the shared memory.
    const void* GetBlock() const { return _block.get(); }
    const float* GetFrames() const { return _frames; }

private:
    std::atomic<uint32_t>* _Header() { return _header; }
    const std::atomic<uint32_t>* _Header() const { return _header; }

    size_t _capacity;
    // Words, then frames: one allocation, so one offset tells the worklet where both are.
    std::unique_ptr<unsigned char[]> _block;
    std::atomic<uint32_t>* _header = nullptr;
    float* _frames = nullptr;
};

}  // namespace engine
