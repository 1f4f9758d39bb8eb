// Crowd voices: the hall's murmur behind the menu and the crowd's reaction to a capture.
//
// Each voice is a buzz at the speaker's pitch shaped by three formant filters, the resonances
// that make a vowel; syllables are vowels with a rise and fall of loudness, phrases a few
// syllables on a falling pitch with pauses between. Many such voices together, out of step,
// blur into the murmur of a room.
#include <algorithm>
#include <cmath>

#include "scene/sounds/game_sounds.h"
#include "scene/sounds/synth.h"

namespace sounds {

namespace {

// Voices are lowpassed at 3.8 kHz anyway; a third of the device rate is plenty and saves
// two thirds of the work.
constexpr int kRate = 16000;

struct Vowel {
    float f1, f2, f3;
};
// a, e, i, o, u, the neutral "uh", and a closed-mouth hum.
constexpr Vowel kA{730, 1090, 2440};
constexpr Vowel kE{530, 1840, 2480};
constexpr Vowel kI{270, 2290, 3010};
constexpr Vowel kO{570, 840, 2410};
constexpr Vowel kU{300, 870, 2240};
constexpr Vowel kUh{500, 1500, 2500};
constexpr Vowel kHum{260, 1750, 2600};
constexpr Vowel kSpoken[] = {kA, kE, kI, kO, kU, kUh, kUh};

Vowel Lerp(const Vowel& a, const Vowel& b, float t) {
    return {a.f1 + (b.f1 - a.f1) * t, a.f2 + (b.f2 - a.f2) * t, a.f3 + (b.f3 - a.f3) * t};
}

// One speaker: glottal buzz, breath, and three formants that glide toward their targets.
class Voice {
  public:
    Voice(float formant_scale, uint32_t seed)
        : scale_(formant_scale),
          rng_(seed),
          f1_(synth::Biquad::BandPass(500, 6, kRate)),
          f2_(synth::Biquad::BandPass(1500, 12, kRate)),
          f3_(synth::Biquad::BandPass(2500, 16, kRate)) {}

    float Next(float pitch_hz, const Vowel& target, float amplitude) {
        if (++retune_ >= 32) {
            // Formants move in about 30 ms, as a tongue does (eased once per 32 samples).
            static const float glide = 1 - std::exp(-32.0f / (0.03f * kRate));
            now_ = Lerp(now_, {target.f1 * scale_, target.f2 * scale_, target.f3 * scale_}, glide);
            retune_ = 0;
            f1_.SetBandPass(now_.f1, now_.f1 / 90, kRate);
            f2_.SetBandPass(now_.f2, now_.f2 / 110, kRate);
            f3_.SetBandPass(now_.f3, now_.f3 / 170, kRate);
        }
        phase_ += pitch_hz / kRate;
        phase_ -= std::floor(phase_);
        // A falling saw through a one-pole lowpass: roughly the glottis's -12 dB per octave.
        const float buzz = 1 - 2 * phase_;
        tilt_ += (buzz - tilt_) * 0.25f;
        const float source = tilt_ + 0.12f * rng_.White();
        return (f1_.Process(source) + 0.55f * f2_.Process(source) + 0.28f * f3_.Process(source)) *
               amplitude;
    }

    synth::Rng& Rng() { return rng_; }

  private:
    float scale_;
    synth::Rng rng_;
    synth::Biquad f1_, f2_, f3_;
    Vowel now_ = kUh;
    float phase_ = 0;
    float tilt_ = 0;
    int retune_ = 0;
};

struct Syllable {
    float start;
    float length;
    Vowel vowel;
    float pitch;  // Hz
    float level;
};

// Talk: phrases of 3 to 8 syllables on a falling pitch, with pauses between.
std::vector<Syllable> Talk(synth::Rng& rng, float f0, float seconds) {
    std::vector<Syllable> out;
    float t = rng.Range(-1.0f, 1.5f);
    while (t < seconds) {
        const int count = 3 + static_cast<int>(rng.Unit() * 6);
        const float lift = rng.Range(1.0f, 1.15f);
        for (int s = 0; s < count && t < seconds; ++s) {
            const float along = static_cast<float>(s) / static_cast<float>(count);
            Syllable syl;
            syl.start = t;
            syl.length = rng.Range(0.11f, 0.26f);
            syl.vowel = kSpoken[static_cast<size_t>(rng.Unit() * 7) % 7];
            syl.pitch = f0 * lift * (1.08f - 0.2f * along) * rng.Range(0.95f, 1.06f);
            syl.level = rng.Range(0.55f, 1.0f);
            out.push_back(syl);
            t += syl.length + rng.Range(0.0f, 0.05f);
        }
        t += rng.Range(0.35f, 1.8f);
    }
    return out;
}

// A syllable's loudness: a rise and a fall, so consonant gaps fall between syllables.
float SyllableShape(float u) {
    return u <= 0 || u >= 1 ? 0.0f : std::pow(std::sin(synth::kPi * u), 1.5f);
}

void RenderTalk(Voice& voice, const std::vector<Syllable>& talk, float gain,
                std::vector<float>& out) {
    size_t next = 0;
    Vowel vowel = kUh;
    float pitch = 120;
    for (size_t i = 0; i < out.size(); ++i) {
        const float t = static_cast<float>(i) / kRate;
        while (next < talk.size() && talk[next].start + talk[next].length < t) {
            ++next;
        }
        float amplitude = 0;
        if (next < talk.size() && t >= talk[next].start) {
            const Syllable& s = talk[next];
            vowel = s.vowel;
            pitch = s.pitch;
            amplitude = s.level * SyllableShape((t - s.start) / s.length);
        }
        out[i] += gain * voice.Next(pitch, vowel, amplitude);
    }
}

}  // namespace

std::shared_ptr<engine::AudioClip> CrowdLoop() {
    constexpr float kLoop = 8.0f;
    constexpr float kFold = 1.0f;
    const auto frames = static_cast<size_t>((kLoop + kFold) * kRate);
    std::vector<float> left(frames, 0.0f);
    std::vector<float> right(frames, 0.0f);
    synth::Rng rng(2024);
    constexpr int kVoices = 12;
    for (int v = 0; v < kVoices; ++v) {
        const bool low = v % 3 != 0;  // more low voices than high ones, as in a hall of guests
        const float f0 = low ? rng.Range(92, 140) : rng.Range(175, 240);
        Voice voice(low ? 1.0f : 1.16f, 500u + static_cast<uint32_t>(v));
        const std::vector<Syllable> talk = Talk(voice.Rng(), f0, kLoop + kFold);
        // Near and far guests, spread across the room.
        const float distance = rng.Range(0.3f, 1.0f);
        const float pan = rng.Range(0.1f, 0.9f);
        std::vector<float> mono(frames, 0.0f);
        RenderTalk(voice, talk, distance, mono);
        for (size_t i = 0; i < frames; ++i) {
            left[i] += mono[i] * std::sqrt(1 - pan);
            right[i] += mono[i] * std::sqrt(pan);
        }
    }
    // Now and then a cup knocks on a table.
    for (int c = 0; c < 5; ++c) {
        const float at = rng.Range(0.5f, kLoop);
        const float hz = rng.Range(1900, 3200);
        const float pan = rng.Range(0.2f, 0.8f);
        const float level = rng.Range(0.05f, 0.12f);
        for (size_t i = static_cast<size_t>(at * kRate); i < frames; ++i) {
            const float u = static_cast<float>(i) / kRate - at;
            if (u > 0.25f) {
                break;
            }
            const float s = level * std::exp(-u / 0.04f) *
                            (std::sin(2 * synth::kPi * hz * u) +
                             0.6f * std::sin(2 * synth::kPi * hz * 2.71f * u));
            left[i] += s * (1 - pan);
            right[i] += s * pan;
        }
    }
    // The room: its echo, and the low rumble of feet and benches.
    left = synth::Room(left, kRate, 1.6f, 0.76f, 0.5f, 0.35f);
    right = synth::Room(right, kRate, 1.75f, 0.76f, 0.5f, 0.35f);
    left.resize(frames);
    right.resize(frames);
    synth::Biquad rumble_l = synth::Biquad::LowPass(260, 0.7f, kRate);
    synth::Biquad rumble_r = synth::Biquad::LowPass(260, 0.7f, kRate);
    synth::Biquad top_l = synth::Biquad::LowPass(3800, 0.7f, kRate);
    synth::Biquad top_r = synth::Biquad::LowPass(3800, 0.7f, kRate);
    for (size_t i = 0; i < frames; ++i) {
        left[i] = top_l.Process(left[i] + 0.25f * rumble_l.Process(rng.White()));
        right[i] = top_r.Process(right[i] + 0.25f * rumble_r.Process(rng.White()));
    }
    synth::MakeLoop(left, kRate, kFold);
    synth::MakeLoop(right, kRate, kFold);
    const float peak = std::max(synth::Peak(left), synth::Peak(right));
    synth::Scale(left, 0.35f / peak);
    synth::Scale(right, 0.35f / peak);
    return synth::Stereo("crowd", left, right, kRate);
}

// Ten guests react together: a falling "ohh", an "aww" that rises and falls, or a
// closed-mouth "hmm". Each starts a little apart from the others.
std::shared_ptr<engine::AudioClip> Grumble(int variant) {
    struct Shape {
        Vowel from, to;
        float rise, fall;  // pitch at the top of the swell and at the end, as factors
        float length;
        float lowpass;
    };
    const Shape shapes[] = {{kO, kU, 1.04f, 0.82f, 1.3f, 2400},
                            {kA, kO, 1.12f, 0.86f, 1.4f, 2600},
                            {kHum, kHum, 1.02f, 0.9f, 1.05f, 900}};
    const Shape& shape = shapes[variant % 3];
    const auto frames = static_cast<size_t>((shape.length + 0.2f) * kRate);
    std::vector<float> out(frames, 0.0f);
    synth::Rng rng(900u + static_cast<uint32_t>(variant));
    for (int v = 0; v < 10; ++v) {
        Voice voice(v % 4 == 0 ? 1.14f : 1.0f, 40u + static_cast<uint32_t>(v + 10 * variant));
        const float f0 = v % 4 == 0 ? rng.Range(170, 220) : rng.Range(95, 150);
        const float onset = rng.Range(0.0f, 0.14f);
        const float level = rng.Range(0.5f, 1.0f);
        for (size_t i = 0; i < frames; ++i) {
            const float t = static_cast<float>(i) / kRate - onset;
            const float u = t / shape.length;
            if (u <= 0 || u >= 1) {
                continue;
            }
            // Swells in the first fifth, then dies away.
            const float swell = u < 0.2f ? std::sin(u / 0.2f * synth::kPi / 2)
                                         : std::pow(1 - (u - 0.2f) / 0.8f, 1.6f);
            const float pitch = u < 0.25f
                                    ? 1 + (shape.rise - 1) * u / 0.25f
                                    : shape.rise + (shape.fall - shape.rise) * (u - 0.25f) / 0.75f;
            out[i] += level * voice.Next(f0 * pitch, Lerp(shape.from, shape.to, u), swell);
        }
    }
    synth::Biquad dull = synth::Biquad::LowPass(shape.lowpass, 0.7f, kRate);
    for (float& s : out) {
        s = dull.Process(s);
    }
    out = synth::Room(out, kRate, 1.6f, 0.74f, 0.5f, 0.3f);
    synth::FadeEnds(out, kRate, 0.005f, 0.2f);
    // Played at twice its level, so it is stored quietly.
    synth::NormalizePeak(out, 0.22f);
    return synth::Mono("grumble_" + std::to_string(variant + 1), std::move(out), kRate);
}

}  // namespace sounds
