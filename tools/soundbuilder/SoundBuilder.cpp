/*
 * Makes each sound in two stages: Synthesize picks a waveform by name and has Render sample it,
 * then EncodeOgg turns the samples into an Ogg Vorbis stream. The waveform functions map seconds
 * to an amplitude of no fixed scale, because Render normalises the peak to the recipe's level
 * afterwards. BuildSounds runs both stages over the AllSounds table and stops at the first
 * failure. A name added to that table also needs its own branch in Synthesize, or it comes out as
 * the bridge knock.
 */
#include "tools/soundbuilder/SoundBuilder.h"

#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>
#include <functional>

namespace soundbuilder {
namespace {

const double TAU = 6.283185307179586;

// Attack of `attack` seconds, then exponential decay with time constant `decay`.
double Envelope(double t, double attack, double decay) {
    // Silence before zero lets a caller delay a note by passing t - 0.06.
    if (t < 0) return 0;
    double rise = t < attack ? t / attack : 1.0;
    // The decay counts from the end of the attack, and max holds the exponent at 0 until then.
    // With attack 0.004 and decay 0.045, the level at 0.049 s is 1/e, about 0.37.
    return rise * std::exp(-std::max(0.0, t - attack) / decay);
}

// A plucked tone: a fundamental with two softer, faster-fading partials.
double Tone(double t, double f, double decay) {
    if (t < 0) return 0;
    return Envelope(t, 0.004, decay) * std::sin(TAU * f * t) + 0.3 * Envelope(t, 0.003, decay * 0.5) * std::sin(TAU * 2 * f * t) +
           0.12 * Envelope(t, 0.002, decay * 0.3) * std::sin(TAU * 3 * f * t);
}

// The generator of C++'s minstd_rand, written out so the noise never depends on the library.
struct Noise {
    uint32_t state = 12345;
    double Next() {
        // The product can exceed 32 bits, so it is taken in 64. A nonzero state never becomes 0,
        // as the modulus is prime. The first step gives 12345 * 48271 = 595905495, which the next
        // line maps to about -0.445.
        state = uint32_t((uint64_t(state) * 48271u) % 2147483647u);
        return state / 1073741823.5 - 1.0;
    }
};

// The second note enters at 0.06 s while the first still rings; the pitch rises here and falls in
// BackAt.
double AdvanceAt(double t) { return Tone(t, 659.26, 0.045) + 0.9 * Tone(t - 0.06, 987.77, 0.05); }
double BackAt(double t) { return 0.8 * (Tone(t, 880.0, 0.045) + Tone(t - 0.06, 587.33, 0.05)); }

double PopupAt(double t) {
    // A soft rising sweep, 420 to 840 Hz over 0.18 s, whose phase is the integral of the frequency.
    const double f0 = 420, k = std::log(2.0) / 0.18;
    // The sweep's part stops growing at 0.18 s, at about 109.07 cycles, and the second term
    // carries on at 840 Hz from there. The phase has no jump, so there is no click.
    double phase = f0 * (std::exp(k * std::min(t, 0.18)) - 1) / k + (t > 0.18 ? 840 * (t - 0.18) : 0);
    return Envelope(t, 0.012, 0.07) * (std::sin(TAU * phase) + 0.25 * std::sin(2 * TAU * phase));
}

double EndOfLevelAt(double t) {
    // C major arpeggio up to the octave, bell-like, each note 0.09 s after the last.
    const double notes[4] = {523.25, 659.26, 783.99, 1046.50};
    double v = 0;
    for (int i = 0; i < 4; ++i) {
        // Each note runs on its own clock, the last starting at 0.27 s. Partials at 2.005 and 3.01
        // times the pitch, just off whole multiples, drift against the fundamental and give the
        // bell colour.
        double u = t - 0.09 * i;
        if (u < 0) continue;
        v += (i == 3 ? 1.1 : 0.8) * (Envelope(u, 0.005, 0.42) * std::sin(TAU * notes[i] * u) +
                                     0.35 * Envelope(u, 0.004, 0.16) * std::sin(TAU * 2.005 * notes[i] * u) +
                                     0.1 * Envelope(u, 0.003, 0.07) * std::sin(TAU * 3.01 * notes[i] * u));
    }
    return v;
}

// Calls at once per sample in rising time. That order matters, because the noise and the bridge's
// filter carry state from one sample to the next.
std::vector<float> Render(double seconds, double peakDb, const std::function<double(double, Noise&)>& at) {
    const size_t n = size_t(std::lround(seconds * SAMPLE_RATE));
    std::vector<double> v(n);
    Noise noise;
    for (size_t i = 0; i < n; ++i) v[i] = at(double(i) / SAMPLE_RATE, noise);
    // The last 20 ms fade to silence so nothing clicks when the sound stops.
    const size_t fade = std::min(n, size_t(SAMPLE_RATE / 50));
    // Runs backwards from the last sample, which is multiplied by 0, over 44100 / 50 = 882
    // samples. The peak is measured after the fade, so the result still reaches its full level.
    for (size_t i = 0; i < fade; ++i) v[n - 1 - i] *= double(i) / double(fade);
    double peak = 0;
    for (double x : v) peak = std::max(peak, std::fabs(x));
    // Decibels to a linear factor: -9 gives about 0.355, -3 about 0.708.
    const double level = std::pow(10.0, peakDb / 20);
    std::vector<float> out(n);
    // An all-zero sound has no peak to divide by and stays silent.
    for (size_t i = 0; i < n; ++i) out[i] = float(peak > 0 ? v[i] * level / peak : 0);
    return out;
}

}  // namespace

const std::vector<SoundRecipe>& AllSounds() {
    static const std::vector<SoundRecipe> all = {
        {"btn_advance", 0.2, -9}, {"btn_back", 0.2, -10}, {"bridge", 0.22, -5}, {"eol", 1.3, -3}, {"open_popup", 0.3, -8}};
    return all;
}

std::vector<float> Synthesize(const std::string& name) {
    double seconds = 0, db = 0;
    for (const SoundRecipe& r : AllSounds())
        if (r.name == name) {
            seconds = r.seconds;
            db = r.peakDb;
        }
    // An unknown name leaves seconds at 0 and gets no samples.
    if (seconds <= 0) return {};
    if (name == "btn_advance") return Render(seconds, db, [](double t, Noise&) { return AdvanceAt(t); });
    if (name == "btn_back") return Render(seconds, db, [](double t, Noise&) { return BackAt(t); });
    if (name == "open_popup") return Render(seconds, db, [](double t, Noise&) { return PopupAt(t); });
    if (name == "eol") return Render(seconds, db, [](double t, Noise&) { return EndOfLevelAt(t); });
    // "bridge": a wooden knock, three damped modes and a short burst of smoothed noise.
    double smooth = 0;
    return Render(seconds, db, [&smooth](double t, Noise& noise) {
        double modes = std::exp(-t / 0.06) * std::sin(TAU * 185 * t) + 0.6 * std::exp(-t / 0.03) * std::sin(TAU * 412 * t) +
                       0.35 * std::exp(-t / 0.015) * std::sin(TAU * 797 * t);
        // A one-pole low-pass: each sample moves 35% of the way to the new noise value. The
        // captured state outlives its use, since Render finishes before Synthesize returns.
        smooth += 0.35 * (noise.Next() - smooth);
        return Envelope(t, 0.001, 0.06) * modes + 0.5 * Envelope(t, 0.0015, 0.006) * smooth;
    });
}

bool EncodeOgg(const std::vector<float>& samples, int serial, std::vector<uint8_t>& out, std::string& error) {
    out.clear();
    vorbis_info vi;
    vorbis_info_init(&vi);
    if (vorbis_encode_init_vbr(&vi, 1, SAMPLE_RATE, 0.6f) != 0) {
        vorbis_info_clear(&vi);
        error = "the Vorbis encoder refuses mono 44.1 kHz";
        return false;
    }
    vorbis_comment vc;
    vorbis_comment_init(&vc);
    vorbis_dsp_state vd;
    vorbis_block vb;
    vorbis_analysis_init(&vd, &vi);
    vorbis_block_init(&vd, &vb);
    ogg_stream_state os;
    ogg_stream_init(&os, serial);
    // A page points into libogg's own storage, which later calls reuse, so its bytes are copied at
    // once.
    auto append = [&](const ogg_page& page) {
        out.insert(out.end(), page.header, page.header + page.header_len);
        out.insert(out.end(), page.body, page.body + page.body_len);
    };
    ogg_packet header, comments, codebooks;
    // A Vorbis stream must open with these three packets in this order. They are flushed before
    // any audio because audio has to start on a fresh page.
    vorbis_analysis_headerout(&vd, &vc, &header, &comments, &codebooks);
    ogg_stream_packetin(&os, &header);
    ogg_stream_packetin(&os, &comments);
    ogg_stream_packetin(&os, &codebooks);
    ogg_page page;
    while (ogg_stream_flush(&os, &page) != 0) append(page);

    const size_t chunk = 1024;
    for (size_t at = 0;; at += chunk) {
        // A sound of 8820 samples takes eight full chunks, one of 628, then a pass with n = 0 that
        // marks the end and drains the encoder.
        size_t n = at < samples.size() ? std::min(chunk, samples.size() - at) : 0;
        if (n == 0) {
            vorbis_analysis_wrote(&vd, 0);  // end of stream: the last page carries the exact length
        } else {
            float** buffer = vorbis_analysis_buffer(&vd, int(n));
            std::copy(samples.begin() + long(at), samples.begin() + long(at + n), buffer[0]);
            vorbis_analysis_wrote(&vd, int(n));
        }
        while (vorbis_analysis_blockout(&vd, &vb) == 1) {
            // Packets come from the bitrate calls below, so none is asked for here.
            vorbis_analysis(&vb, nullptr);
            vorbis_bitrate_addblock(&vb);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&vd, &packet) == 1) {
                ogg_stream_packetin(&os, &packet);
                while (ogg_stream_pageout(&os, &page) != 0) append(page);
            }
        }
        if (n == 0) break;
    }
    while (ogg_stream_flush(&os, &page) != 0) append(page);
    // Torn down in reverse order of set-up: the block and encoder state refer to vi, which goes
    // last.
    ogg_stream_clear(&os);
    vorbis_block_clear(&vb);
    vorbis_dsp_clear(&vd);
    vorbis_comment_clear(&vc);
    vorbis_info_clear(&vi);
    return true;
}

bool BuildSounds(std::map<std::string, std::vector<uint8_t>>& files, std::string& error) {
    // The serial follows the table order, so moving a recipe changes the bytes of its file.
    int serial = 0x53570000;  // "SW", then the sound's index
    for (const SoundRecipe& r : AllSounds()) {
        std::vector<uint8_t> ogg;
        if (!EncodeOgg(Synthesize(r.name), serial++, ogg, error)) return false;
        files["sounds/" + r.name + ".ogg"] = std::move(ogg);
    }
    return true;
}

}  // namespace soundbuilder
