/*
 * Mixes decoded clips into stereo blocks and passes stereo frames between two threads. AddClip
 * resamples a clip once, so Mix only has to scale and add frames. Each voice shares ownership of
 * its clip and glides its gain towards its volume; Mix drops voices that end and queues their ids
 * until TakeFinished collects them. AudioRing does not depend on the mixer: Write and Read each
 * advance their own counter, and the release store of one side pairs with the acquire load of the
 * other.
 */
#include "engine/internal/PcmMixer.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace engine {

namespace {
constexpr int MAX_RATE = 384000;
constexpr int MAX_CHANNELS = 255;  // Vorbis's own limit

static_assert(sizeof(std::atomic<uint32_t>) == sizeof(uint32_t) && std::atomic<uint32_t>::is_always_lock_free,
              "the worklet reads the ring's counters as plain 32-bit words");
}  // namespace

// _rate must be set before _rampStep, which divides by it; the class declares them in that order.
// At 48000 Hz and 0.005 s the step is 1/240, so a full glide takes 240 frames.
PcmMixer::PcmMixer(int outputRate, float rampSeconds)
    : _rate(std::clamp(outputRate, 1, MAX_RATE)),
      _rampStep(rampSeconds > 0.0f ? std::min(1.0f, 1.0f / (rampSeconds * float(_rate))) : 1.0f) {}

bool PcmMixer::AddClip(const std::string& key, const float* samples, size_t frames, int channels, int rate) {
    if (!samples || frames == 0 || channels < 1 || channels > MAX_CHANNELS || rate < 1 || rate > MAX_RATE)
        return false;
    auto clip = std::make_shared<Clip>();
    auto sample = [&](size_t frame, int side) {
        return samples[frame * size_t(channels) + size_t(channels == 1 ? 0 : side)];
    };
    // Linear interpolation between the source frames: the game's sounds are short effects, and the
    // page's output rate is the device's (44.1 or 48 kHz), a small step from the files' 44.1 kHz.
    const size_t count = rate == _rate ? frames : std::max<size_t>(1, size_t(double(frames) * _rate / rate));
    // 100 frames at 22050 Hz become 200 at 44100 Hz. The floor of one frame matters to Mix, where
    // a looping voice of a zero-length clip would never advance or leave its loop.
    clip->frames.resize(count * 2);
    const double step = double(rate) / _rate;
    for (size_t i = 0; i < count; ++i) {
        const double at = double(i) * step;
        // Both indices stop at the last source frame. In the 100-frame example, output frame 199
        // falls at 99.5, so a and b are both 99 and the last sample is held.
        const size_t a = std::min(size_t(at), frames - 1);
        const size_t b = std::min(a + 1, frames - 1);
        const float t = float(at - double(a));
        for (int side = 0; side < 2; ++side)
            clip->frames[i * 2 + size_t(side)] = sample(a, side) + (sample(b, side) - sample(a, side)) * t;
    }
    // Done only once the new clip is complete, so rejected input leaves the clip already under
    // this key, and its voices, untouched.
    RemoveClip(key);
    _clips[key] = std::move(clip);
    return true;
}

size_t PcmMixer::GetClipFrames(const std::string& key) const {
    auto it = _clips.find(key);
    return it == _clips.end() ? 0 : it->second->Count();
}

void PcmMixer::RemoveClip(const std::string& key) {
    // Voices must be erased as well as the map entry, since each holds its own reference and would
    // otherwise keep sounding. Ids already queued in _finished stay there.
    for (auto it = _voices.begin(); it != _voices.end();) it = it->second.key == key ? _voices.erase(it) : std::next(it);
    _clips.erase(key);
}

void PcmMixer::RemoveAllClips() {
    _voices.clear();
    _clips.clear();
}

bool PcmMixer::Play(int id, const std::string& key, bool loop, float volume) {
    auto it = _clips.find(key);
    if (it == _clips.end()) return false;
    Voice& v = _voices[id];
    // The reset clears the position, pause and stop state of a voice that had this id; the
    // replaced voice is not reported as finished.
    v = Voice{};
    v.clip = it->second;
    v.key = key;
    v.loop = loop;
    v.volume = std::clamp(volume, 0.0f, 1.0f);
    v.gain = v.volume;  // a sound starts at its own first frame: nothing to glide from
    return true;
}

bool PcmMixer::IsPlaying(int id) const {
    auto it = _voices.find(id);
    return it != _voices.end() && !it->second.stopping;
}

void PcmMixer::SetVolume(int id, float volume) {
    auto it = _voices.find(id);
    // A stopping voice ignores new volumes: its target must stay 0, or the gain might never reach
    // the zero that makes Mix remove it.
    if (it != _voices.end() && !it->second.stopping) it->second.volume = std::clamp(volume, 0.0f, 1.0f);
}

void PcmMixer::Pause(int id) {
    auto it = _voices.find(id);
    // Mix skips paused voices, so pausing one in mid-fade would freeze its gain and keep it in the
    // map.
    if (it != _voices.end() && !it->second.stopping) it->second.paused = true;
}

void PcmMixer::Resume(int id) {
    auto it = _voices.find(id);
    if (it != _voices.end() && !it->second.stopping) it->second.paused = false;
}

void PcmMixer::Stop(int id) {
    auto it = _voices.find(id);
    if (it == _voices.end()) return;
    // A paused voice is silent already; a playing one fades out in the next frames.
    if (it->second.paused || _rampStep >= 1.0f) {
        _voices.erase(it);
        return;
    }
    it->second.stopping = true;
    it->second.volume = 0.0f;
}

void PcmMixer::Mix(float* out, size_t frames) {
    std::fill(out, out + frames * 2, 0.0f);
    for (auto it = _voices.begin(); it != _voices.end();) {
        Voice& v = it->second;
        const std::vector<float>& src = v.clip->frames;
        const size_t length = v.clip->Count();
        bool ended = false;
        // The block is cut at the clip's end. With 100 frames, position 90 and a block of 64, a
        // looping voice adds 10 frames, wraps, then adds 54.
        for (size_t done = 0; !v.paused && done < frames;) {
            const size_t run = std::min(frames - done, length - v.position);
            const float* from = src.data() + v.position * 2;
            float* to = out + done * 2;
            for (size_t f = 0; f < run; ++f) {
                // The min and max land the gain exactly on its target, which the exact comparisons
                // with 0.0f below rely on.
                if (v.gain < v.volume) v.gain = std::min(v.volume, v.gain + _rampStep);
                else if (v.gain > v.volume) v.gain = std::max(v.volume, v.gain - _rampStep);
                to[f * 2] += from[f * 2] * v.gain;
                to[f * 2 + 1] += from[f * 2 + 1] * v.gain;
            }
            done += run;
            v.position += run;
            if (v.stopping && v.gain == 0.0f) break;
            if (v.position < length) continue;
            v.position = 0;
            if (!v.loop) {
                ended = true;
                break;
            }
        }
        if (v.stopping && (ended || v.gain == 0.0f)) {
            it = _voices.erase(it);  // stopped, not ended: nobody is told
        } else if (ended) {
            // Voices are visited by ascending id, so ids that end within one block are queued in
            // that order.
            _finished.push_back(it->first);
            it = _voices.erase(it);
        } else {
            ++it;
        }
    }
    // Clamped once, after the whole sum: 0.8, 0.8 and -0.9 give 0.7, where clamping after each
    // voice would give 0.1.
    for (size_t i = 0; i < frames * 2; ++i) out[i] = std::clamp(out[i], -1.0f, 1.0f);
}

std::vector<int> PcmMixer::TakeFinished() {
    std::vector<int> ids;
    ids.swap(_finished);
    return ids;
}

AudioRing::AudioRing(size_t minFrames) : _capacity(2) {
    while (_capacity < minFrames) _capacity *= 2;
    // Capacity is a power of two (1000 becomes 1024), so a mask can replace the modulo and slots
    // stay continuous when the 32-bit counters wrap.
    const size_t bytes = HEADER_WORDS * sizeof(uint32_t) + _capacity * 2 * sizeof(float);
    _block.reset(new unsigned char[bytes]);
    _header = new (_block.get()) std::atomic<uint32_t>[HEADER_WORDS];
    for (int w = 0; w < HEADER_WORDS; ++w) _header[w].store(0, std::memory_order_relaxed);
    _header[CAPACITY].store(uint32_t(_capacity), std::memory_order_relaxed);
    _frames = new (_block.get() + HEADER_WORDS * sizeof(uint32_t)) float[_capacity * 2]();
}

size_t AudioRing::GetFill() const {
    // Unsigned subtraction survives the wrap: write 5 and read 4294967290 give 11.
    return size_t(uint32_t(GetWord(WRITE) - GetWord(READ)));
}

size_t AudioRing::Write(const float* stereo, size_t frames) {
    const uint32_t write = _header[WRITE].load(std::memory_order_relaxed);
    // Acquire pairs with the release in Read, so a slot is overwritten only after the consumer has
    // copied it out.
    const uint32_t read = _header[READ].load(std::memory_order_acquire);
    const size_t room = _capacity - size_t(uint32_t(write - read));
    const size_t n = std::min(frames, room);
    const size_t mask = _capacity - 1;
    for (size_t i = 0; i < n; ++i) {
        const size_t at = (size_t(write) + i) & mask;
        _frames[at * 2] = stereo[i * 2];
        _frames[at * 2 + 1] = stereo[i * 2 + 1];
    }
    // Stored after the copy: an earlier store would let the consumer read slots not yet filled.
    _header[WRITE].store(write + uint32_t(n), std::memory_order_release);
    return n;
}

size_t AudioRing::Read(float* stereo, size_t frames) {
    const uint32_t read = _header[READ].load(std::memory_order_relaxed);
    const uint32_t write = _header[WRITE].load(std::memory_order_acquire);
    const size_t n = std::min(frames, size_t(uint32_t(write - read)));
    const size_t mask = _capacity - 1;
    uint32_t audible = 0;
    for (size_t i = 0; i < n; ++i) {
        const size_t at = (size_t(read) + i) & mask;
        stereo[i * 2] = _frames[at * 2];
        stereo[i * 2 + 1] = _frames[at * 2 + 1];
        audible += uint32_t(stereo[i * 2] != 0.0f) + uint32_t(stereo[i * 2 + 1] != 0.0f);
    }
    std::fill(stereo + n * 2, stereo + frames * 2, 0.0f);
    _header[READ].store(read + uint32_t(n), std::memory_order_release);
    // A consumer that failed to start is marked so by its owner, and stays marked while the producer drains.
    uint32_t idle = 0;
    _header[RUNNING].compare_exchange_strong(idle, 1, std::memory_order_relaxed);
    _header[AUDIBLE].fetch_add(audible, std::memory_order_relaxed);
    // Asked for 128 frames with 100 waiting, Read adds 28 here and 128 to PLAYED.
    _header[UNDERRUNS].fetch_add(uint32_t(frames - n), std::memory_order_relaxed);
    _header[PLAYED].fetch_add(uint32_t(frames), std::memory_order_relaxed);
    return n;
}

}  // namespace engine
