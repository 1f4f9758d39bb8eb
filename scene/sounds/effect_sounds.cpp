// The match's effects: wood knocks for steps, the capture's drum, the horn at the start.
#include <algorithm>
#include <cmath>

#include "scene/sounds/game_sounds.h"
#include "scene/sounds/synth.h"

namespace sounds {

namespace {

constexpr int kRate = 48000;

struct Mode {
    float hz;
    float level;
    float tau;  // seconds
};

float Seconds(size_t i) {
    return static_cast<float>(i) / kRate;
}

}  // namespace

// A disc of hard wood set down on a wooden board: a click, a dull thump and a few wooden
// resonances that die within a few hundredths of a second. Some variants settle with a
// second, softer knock, as a piece does that lands on its edge.
std::shared_ptr<engine::AudioClip> WoodKnock(int variant) {
    const float tune[] = {1.0f, 0.88f, 1.13f, 0.8f};
    const float bounce_at[] = {0, 0.031f, 0, 0.04f};
    const float f = tune[variant % 4];
    const Mode modes[] = {{175 * f, 0.55f, 0.03f},
                          {590 * f, 1.0f, 0.028f},
                          {1240 * f, 0.7f, 0.02f},
                          {2310 * f, 0.45f, 0.013f},
                          {3850 * f, 0.25f, 0.007f}};
    synth::Rng rng(101u + static_cast<uint32_t>(variant));
    std::vector<float> out(static_cast<size_t>(0.22f * kRate), 0.0f);
    auto strike = [&](float at, float level) {
        synth::Biquad click = synth::Biquad::HighPass(1800, 0.7f, kRate);
        for (size_t i = 0; i < out.size(); ++i) {
            const float t = Seconds(i);
            if (t < at) {
                continue;
            }
            const float u = t - at;
            float s = click.Process(rng.White()) * 0.6f * std::exp(-u / 0.0012f);
            s += 0.45f * std::sin(2 * synth::kPi * 105 * f * u) * std::exp(-u / 0.018f);
            for (const Mode& m : modes) {
                s += m.level * std::sin(2 * synth::kPi * m.hz * u) * std::exp(-u / m.tau);
            }
            out[i] += level * s;
        }
    };
    strike(0.002f, 1.0f);
    if (bounce_at[variant % 4] > 0) {
        strike(bounce_at[variant % 4], 0.28f);
    }
    for (float& s : out) {
        s = std::tanh(1.3f * s);
    }
    synth::FadeEnds(out, kRate, 0.0005f, 0.02f);
    synth::NormalizePeak(out, 0.6f);
    return synth::Mono("step_" + std::to_string(variant + 1), std::move(out), kRate);
}

// A big drum struck once: the skin's pitch drops as it settles, the beater clicks, and the
// shell rings a little in the room.
std::shared_ptr<engine::AudioClip> Drum() {
    synth::Rng rng(7);
    std::vector<float> dry(static_cast<size_t>(1.6f * kRate), 0.0f);
    synth::Biquad skin = synth::Biquad::BandPass(190, 1.2f, kRate);
    synth::Biquad beater = synth::Biquad::HighPass(1500, 0.7f, kRate);
    double phase = 0;
    double phase2 = 0;
    for (size_t i = 0; i < dry.size(); ++i) {
        const float t = Seconds(i);
        const float hz = 50 + 72 * std::exp(-t / 0.045f);
        phase += hz / kRate;
        phase2 += 1.58 * hz / kRate;
        float s = std::sin(2 * synth::kPi * static_cast<float>(std::fmod(phase, 1.0))) *
                  std::exp(-t / 0.33f);
        s += 0.35f * std::sin(2 * synth::kPi * static_cast<float>(std::fmod(phase2, 1.0))) *
             std::exp(-t / 0.12f);
        s += 0.5f * skin.Process(rng.White()) * std::exp(-t / 0.06f);
        s += 0.45f * beater.Process(rng.White()) * std::exp(-t / 0.004f);
        // The first millisecond rises, so the hit has no click of its own.
        dry[i] = s * std::min(1.0f, t / 0.001f);
    }
    std::vector<float> out = synth::Room(dry, kRate, 0.9f, 0.7f, 0.45f, 0.14f);
    for (float& s : out) {
        s = std::tanh(1.2f * s);
    }
    out.resize(static_cast<size_t>(1.2f * kRate));
    synth::FadeEnds(out, kRate, 0, 0.25f);
    // Played at three times its level, so it is stored quietly.
    synth::NormalizePeak(out, 0.3f);
    return synth::Mono("drum", std::move(out), kRate);
}

// A cow horn blown twice, a fifth apart, in a stone hall: each note scoops up to pitch and
// brightens as it swells; the long one gets a little vibrato.
std::shared_ptr<engine::AudioClip> HornCall() {
    struct Note {
        float hz;
        float start;
        float length;
    };
    const Note notes[] = {{293.66f, 0.02f, 0.36f}, {440.0f, 0.58f, 1.05f}};
    synth::Rng rng(13);
    std::vector<float> dry(static_cast<size_t>(1.8f * kRate), 0.0f);
    for (const Note& n : notes) {
        synth::Biquad breath = synth::Biquad::BandPass(1400, 1.5f, kRate);
        double phase = 0;
        for (size_t i = 0; i < dry.size(); ++i) {
            const float t = Seconds(i) - n.start;
            if (t < 0 || t > n.length + 0.2f) {
                continue;
            }
            const float attack = std::min(1.0f, t / 0.07f);
            const float release = t > n.length ? std::max(0.0f, 1 - (t - n.length) / 0.18f) : 1.0f;
            const float env = attack * attack * (3 - 2 * attack) * release;
            const float scoop = 1 - 0.03f * std::exp(-t / 0.05f);
            const float vibrato = 1 + 0.006f * std::sin(2 * synth::kPi * 5.2f * t) *
                                          std::min(1.0f, std::max(0.0f, (t - 0.3f) / 0.3f));
            phase += n.hz * scoop * vibrato / kRate;
            const float p = 2 * synth::kPi * static_cast<float>(std::fmod(phase, 1.0));
            float s = 0;
            for (int h = 1; h <= 14; ++h) {
                const float bright = std::exp(-static_cast<float>(h - 1) * (1.15f - 0.75f * env));
                s += bright / static_cast<float>(h) * std::sin(p * static_cast<float>(h));
            }
            s += 0.04f * breath.Process(rng.White());
            dry[i] += s * env;
        }
    }
    std::vector<float> out = synth::Room(dry, kRate, 2.2f, 0.78f, 0.35f, 0.3f);
    out.resize(static_cast<size_t>(2.6f * kRate));
    synth::FadeEnds(out, kRate, 0, 0.4f);
    synth::NormalizePeak(out, 0.5f);
    return synth::Mono("start", std::move(out), kRate);
}

}  // namespace sounds
