#include "engine/desktop/internal/WebAudio.h"

#include <emscripten.h>
// The callback tables this header would define in every includer are not used here.
#define OV_EXCLUDE_STATIC_CALLBACKS
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "engine/base/Log.h"

namespace engine {

namespace {
constexpr double LATENCY_SECONDS = 0.05;
// The mixing thread's wake-up period: short against the latency, so the ring never runs low.
constexpr auto MIX_PERIOD = std::chrono::milliseconds(4);
constexpr size_t MIX_BLOCK = 512;
constexpr uint32_t WORKLET_FAILED = 2;  // the RUNNING word's value when the worklet never started

// The page's audio context, at the device's rate; 0 (and the page told it plays through SDL) where
// there is no AudioWorklet or no shared memory to give it.
EM_JS(int, spanwise_audio_open, (), {
    var fallback = function(why) {
        Module.spanwiseAudio = { path: 'mixer', why: why };
        return 0;
    };
    if (typeof AudioWorkletNode !== 'function') return fallback('no AudioWorklet');
    if (typeof SharedArrayBuffer !== 'function' || !self.crossOriginIsolated ||
        !(HEAPU8.buffer instanceof SharedArrayBuffer)) return fallback('no shared memory');
    try {
        var context = new AudioContext({ latencyHint: 'interactive' });
        Module.spanwiseAudio = { path: 'worklet', context: context, node: null, block: 0 };
        return context.sampleRate;
    } catch (e) {
        return fallback('no audio context: ' + e.message);
    }
});

// Loads the worklet, hands it the ring (`block`, in the shared memory) and connects it. The context
// starts suspended until the player's first gesture (the browsers' autoplay rule): every
// activating event resumes it while it is not running. It rests while the page is hidden.
EM_JS(void, spanwise_audio_connect, (const void* block, int failedWord, int failedValue), {
    var audio = Module.spanwiseAudio;
    var context = audio.context;
    audio.block = block;
    context.audioWorklet.addModule('spanwise-audio.js').then(function() {
        audio.node = new AudioWorkletNode(context, 'spanwise-ring-player', {
            numberOfInputs: 0,
            outputChannelCount: [2],
            processorOptions: { memory: HEAPU8.buffer, block: block }
        });
        audio.node.connect(context.destination);
    }).catch(function(e) {
        // The mixing thread then drains the ring itself, so sounds still end on time.
        Atomics.store(HEAP32, (block >> 2) + failedWord, failedValue);
        console.warn('spanwise: the audio worklet did not start, sounds are off: ' + e.message);
    });
    var resume = function() {
        if (context.state !== 'running' && context.state !== 'closed') context.resume().catch(function() {});
    };
    ['pointerdown', 'pointerup', 'mousedown', 'touchend', 'keydown'].forEach(function(type) {
        window.addEventListener(type, resume, true);
    });
    // A hidden page plays nothing (the game stops its sounds in the background): the audio thread
    // rests until the page shows again, instead of playing silence on a phone's battery.
    document.addEventListener('visibilitychange', function() {
        if (document.visibilityState === 'hidden') {
            if (context.state === 'running') {
                audio.heldWhileHidden = true;
                context.suspend();
            }
        } else if (audio.heldWhileHidden) {
            audio.heldWhileHidden = false;
            context.resume().catch(function() {});
        }
    });
});

// Stops the worklet before the ring's memory goes back to the heap.
EM_JS(void, spanwise_audio_close, (), {
    var audio = Module.spanwiseAudio;
    if (!audio || !audio.context) return;
    if (audio.node) audio.node.disconnect();
    audio.context.close();
    Module.spanwiseAudio = { path: 'closed' };
});

// The whole file as interleaved float samples; an empty vector and a reason when it cannot be decoded.
std::vector<float> Decode(const std::string& path, int& channels, int& rate, std::string& error) {
    std::vector<float> samples;
    OggVorbis_File file;
    if (ov_fopen(path.c_str(), &file) != 0) {
        error = "not an Ogg Vorbis file";
        return samples;
    }
    const vorbis_info* info = ov_info(&file, -1);
    channels = info ? info->channels : 0;
    rate = info ? int(info->rate) : 0;
    for (;;) {
        float** pcm = nullptr;
        int section = 0;
        const long frames = ov_read_float(&file, &pcm, 4096, &section);
        if (frames == 0) break;
        if (frames < 0) {
            error = "damaged audio data";
            samples.clear();
            break;
        }
        // A chained file may change its layout midway: the game's never do, and such a file is refused.
        const vorbis_info* now = ov_info(&file, section);
        if (!now || now->channels != channels || int(now->rate) != rate) {
            error = "its streams differ in channels or rate";
            samples.clear();
            break;
        }
        for (long f = 0; f < frames; ++f)
            for (int c = 0; c < channels; ++c) samples.push_back(pcm[c][f]);
    }
    ov_clear(&file);
    if (samples.empty() && error.empty()) error = "no samples";
    return samples;
}
}  // namespace

bool InstallWebAudio() {
    auto backend = std::make_unique<WebAudioBackend>();
    if (!backend->Start()) return false;
    AudioEngine::SetBackend(std::move(backend));
    return true;
}

bool WebAudioBackend::Start() {
    if (_mixer) return true;
    const int rate = spanwise_audio_open();
    if (rate <= 0) return false;
    _mixer = std::make_unique<PcmMixer>(rate);
    _target = size_t(double(rate) * LATENCY_SECONDS);
    _ring = std::make_unique<AudioRing>(_target * 2);
    spanwise_audio_connect(_ring->GetBlock(), AudioRing::RUNNING, int(WORKLET_FAILED));
    _thread = std::thread([this] { _Run(); });
    return true;
}

WebAudioBackend::~WebAudioBackend() {
    if (!_mixer) return;
    spanwise_audio_close();
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _quit = true;
    }
    _wake.notify_all();
    _thread.join();
}

void WebAudioBackend::_Run() {
    std::vector<float> block(MIX_BLOCK * 2);
    auto last = std::chrono::steady_clock::now();
    std::unique_lock<std::mutex> lock(_mutex);
    while (!_quit) {
        const auto now = std::chrono::steady_clock::now();
        if (_ring->GetWord(AudioRing::RUNNING) == WORKLET_FAILED) {
            // Nobody plays the ring: take out what would have been played since the last turn.
            size_t due = size_t(std::chrono::duration<double>(now - last).count() * _mixer->GetOutputRate());
            while (due > 0) {
                const size_t n = _ring->Read(block.data(), std::min(due, MIX_BLOCK));
                if (n == 0) break;
                due -= n;
            }
        }
        last = now;
        // Topped up to the target only: a ring kept full would put its whole length between a
        // Play and its sound.
        for (size_t fill = _ring->GetFill(); fill < _target;) {
            const size_t n = std::min(MIX_BLOCK, _target - fill);
            _mixer->Mix(block.data(), n);
            fill += _ring->Write(block.data(), n);
        }
        _wake.wait_for(lock, MIX_PERIOD, [this] { return _quit; });
    }
}

bool WebAudioBackend::_Load(const std::string& path) {
    {
        std::lock_guard<std::mutex> lock(_mutex);
        if (_mixer->HasClip(path)) return true;
    }
    // Decoded without the lock, so the mixing thread never waits on a file.
    int channels = 0, rate = 0;
    std::string error;
    std::vector<float> samples = Decode(path, channels, rate, error);
    const size_t frames = channels > 0 ? samples.size() / size_t(channels) : 0;
    std::lock_guard<std::mutex> lock(_mutex);
    if (frames == 0 || !_mixer->AddClip(path, samples.data(), frames, channels, rate)) {
        LogWarning("audio", "could not load sound %s: %s", path.c_str(), error.empty() ? "unsupported format" : error.c_str());
        return false;
    }
    return true;
}

bool WebAudioBackend::Preload(const std::string& path) { return _mixer && _Load(path); }

bool WebAudioBackend::Play(int id, const std::string& path, bool loop, float volume) {
    if (!_mixer || !_Load(path)) return false;
    std::lock_guard<std::mutex> lock(_mutex);
    return _mixer->Play(id, path, loop, volume);
}

void WebAudioBackend::SetVolume(int id, float volume) {
    if (!_mixer) return;
    std::lock_guard<std::mutex> lock(_mutex);
    _mixer->SetVolume(id, volume);
}

void WebAudioBackend::Pause(int id) {
    if (!_mixer) return;
    std::lock_guard<std::mutex> lock(_mutex);
    _mixer->Pause(id);
}

void WebAudioBackend::Resume(int id) {
    if (!_mixer) return;
    std::lock_guard<std::mutex> lock(_mutex);
    _mixer->Resume(id);
}

void WebAudioBackend::Stop(int id) {
    if (!_mixer) return;
    std::lock_guard<std::mutex> lock(_mutex);
    _mixer->Stop(id);
}

void WebAudioBackend::Uncache(const std::string& path) {
    if (!_mixer) return;
    std::lock_guard<std::mutex> lock(_mutex);
    _mixer->RemoveClip(path);
}

void WebAudioBackend::UncacheAll() {
    if (!_mixer) return;
    std::lock_guard<std::mutex> lock(_mutex);
    _mixer->RemoveAllClips();
}

void WebAudioBackend::Update(float) {
    if (!_mixer) return;
    std::vector<int> finished;
    {
        std::lock_guard<std::mutex> lock(_mutex);
        finished = _mixer->TakeFinished();
    }
    for (int id : finished) AudioEngine::NotifyFinished(id);
}

}  // namespace engine
