/*
 * Filters, seeded noise, a reverberant room, level tools and clip wrappers for building sounds out
 * of plain float buffers. Noise from the generator is shaped sample by sample through the filters,
 * the dry buffer may then pass through the room, and the end steps fade, scale and wrap it as a
 * clip. Fading comes before peak scaling in the makers, because a fade can lower the peak that was
 * just set. The buffers share no state; what carries over between samples lives in each filter,
 * generator or delay line.
 */
#include "scene/sounds/synth.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/audio_clip.h"

namespace synth {

namespace {

struct Coefficients {
    float b0, b1, b2, a0, a1, a2;
};

// Angle per sample, capped at 0.45 of the rate: at 32000 Hz anything above 14400 is treated as
// 14400. The cap keeps the angle below pi, so its sine, and with it alpha, stays positive for a
// positive q.
float Omega(float hz, int rate) {
    return 2 * kPi * std::min(hz, 0.45f * static_cast<float>(rate)) / static_cast<float>(rate);
}

}  // namespace

Biquad Biquad::LowPass(float hz, float q, int rate) {
    const float w = Omega(hz, rate);
    const float alpha = std::sin(w) / (2 * q);
    const float c = std::cos(w);
    const float a0 = 1 + alpha;
    Biquad f;
    // Dividing by a0 here lets Process skip that term. The b values add up to 1 + a1 + a2, so a
    // steady input passes at gain 1.
    f.b0 = (1 - c) / 2 / a0;
    f.b1 = (1 - c) / a0;
    f.b2 = f.b0;
    f.a1 = -2 * c / a0;
    f.a2 = (1 - alpha) / a0;
    return f;
}

Biquad Biquad::HighPass(float hz, float q, int rate) {
    const float w = Omega(hz, rate);
    const float alpha = std::sin(w) / (2 * q);
    const float c = std::cos(w);
    const float a0 = 1 + alpha;
    Biquad f;
    // The b values add up to zero, so a steady offset is removed entirely.
    f.b0 = (1 + c) / 2 / a0;
    f.b1 = -(1 + c) / a0;
    f.b2 = f.b0;
    f.a1 = -2 * c / a0;
    f.a2 = (1 - alpha) / a0;
    return f;
}

Biquad Biquad::BandPass(float hz, float q, int rate) {
    Biquad f;
    f.SetBandPass(hz, q, rate);
    return f;
}

// Writes coefficients only; the remembered inputs and outputs stay, so a retune mid-sound does not
// restart the filter.
void Biquad::SetBandPass(float hz, float q, int rate) {
    const float w = Omega(hz, rate);
    const float alpha = std::sin(w) / (2 * q);
    const float a0 = 1 + alpha;
    b0 = alpha / a0;
    b1 = 0;
    b2 = -alpha / a0;
    a1 = -2 * std::cos(w) / a0;
    a2 = (1 - alpha) / a0;
}

// A state of zero would stay zero; the constructor's + 1 makes seed 0 start from 1.
uint32_t Rng::Next() {
    // xorshift32
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return state_;
}

float Rng::Unit() {
    // The top 24 bits fit a float exactly, so the largest result is 16777215 / 16777216 and never
    // rounds up to 1.
    return static_cast<float>(Next() >> 8) / 16777216.0f;
}

std::vector<float> Room(const std::vector<float>& dry, int rate, float size, float feedback,
                        float damp, float wet) {
    // Mutually prime delays (in ms at size 1) keep the combs from ringing together.
    const float comb_ms[] = {29.7f, 37.1f, 41.1f, 43.7f};
    const float allpass_ms[] = {5.0f, 1.7f};
    // The result outlasts the input by this much, and feedback must stay below 1. The drum's 48000
    // Hz, size 0.9 and feedback 0.7 give about 7200 samples, or 0.15 s.
    const size_t tail =
        static_cast<size_t>(static_cast<float>(rate) * size * 0.05f / (1 - feedback));
    std::vector<float> out(dry.size() + tail, 0.0f);
    std::vector<float> room(out.size(), 0.0f);
    // The four combs run side by side: each one's low-pass waits on its own last value, so
    // together they keep the processor busy; they add into the room in the same order as one
    // after the other would.
    struct Comb {
        std::vector<float> line;
        size_t pos = 0;
        float low = 0;
    };
    Comb combs[4];
    for (int k = 0; k < 4; ++k) {
        // At least one sample, so the line always has a slot to read.
        const auto delay = std::max<size_t>(
            1, static_cast<size_t>(comb_ms[k] * size * static_cast<float>(rate) / 1000));
        combs[k].line.assign(delay, 0.0f);
    }
    for (size_t i = 0; i < out.size(); ++i) {
        const float in = i < dry.size() ? dry[i] : 0.0f;
        float sum = room[i];
        for (Comb& comb : combs) {
            // Reading the slot before overwriting it makes the delay exactly the line's length.
            // The low-pass sits inside the loop, so each pass round comes back duller.
            const float delayed = comb.line[comb.pos];
            comb.low = delayed * (1 - damp) + comb.low * damp;
            comb.line[comb.pos] = in + comb.low * feedback;
            comb.pos = comb.pos + 1 == comb.line.size() ? 0 : comb.pos + 1;
            sum += delayed * 0.25f;
        }
        room[i] = sum;
    }
    for (float ms : allpass_ms) {
        const auto delay =
            std::max<size_t>(1, static_cast<size_t>(ms * static_cast<float>(rate) / 1000));
        std::vector<float> line(delay, 0.0f);
        size_t pos = 0;
        for (float& s : room) {
            // Feeding back half and subtracting half leaves every frequency's level alone and only
            // smears the echoes in time. The buffer is changed in place, so the second pass works
            // on the first's result.
            const float delayed = line[pos];
            const float v = s + delayed * 0.5f;
            line[pos] = v;
            s = delayed - v * 0.5f;
            pos = pos + 1 == delay ? 0 : pos + 1;
        }
    }
    for (size_t i = 0; i < out.size(); ++i) {
        const float in = i < dry.size() ? dry[i] : 0.0f;
        out[i] = in * (1 - wet) + room[i] * wet;
    }
    return out;
}

void Scale(std::vector<float>& samples, float gain) {
    for (float& s : samples) {
        s *= gain;
    }
}

float Peak(const std::vector<float>& samples) {
    float peak = 0;
    for (float s : samples) {
        peak = std::max(peak, std::fabs(s));
    }
    return peak;
}

float Rms(const std::vector<float>& samples) {
    if (samples.empty()) {
        return 0;
    }
    double sum = 0;
    for (float s : samples) {
        sum += static_cast<double>(s) * s;
    }
    return static_cast<float>(std::sqrt(sum / static_cast<double>(samples.size())));
}

void NormalizePeak(std::vector<float>& samples, float peak) {
    const float now = Peak(samples);
    // Silence stays as it is, since there is no peak to divide by.
    if (now > 0) {
        Scale(samples, peak / now);
    }
}

// The outermost samples become exactly 0. A length of zero skips that fade, and where the two
// fades overlap their gains multiply.
void FadeEnds(std::vector<float>& samples, int rate, float in_seconds, float out_seconds) {
    const auto in =
        std::min(samples.size(), static_cast<size_t>(in_seconds * static_cast<float>(rate)));
    const auto out =
        std::min(samples.size(), static_cast<size_t>(out_seconds * static_cast<float>(rate)));
    for (size_t i = 0; i < in; ++i) {
        samples[i] *= static_cast<float>(i) / static_cast<float>(in);
    }
    for (size_t i = 0; i < out; ++i) {
        samples[samples.size() - 1 - i] *= static_cast<float>(i) / static_cast<float>(out);
    }
}

void MakeLoop(std::vector<float>& samples, int rate, float seconds) {
    const auto fold = static_cast<size_t>(seconds * static_cast<float>(rate));
    // The folded tail must not overlap the start it is mixed into; a buffer too short for that is
    // left unchanged.
    if (fold == 0 || fold * 2 > samples.size()) {
        return;
    }
    const size_t length = samples.size() - fold;
    for (size_t i = 0; i < fold; ++i) {
        // Equal-power crossfade: the folded tail fades out as the start fades in.
        const float t = static_cast<float>(i) / static_cast<float>(fold);
        const float in = std::sin(t * kPi / 2);
        const float out = std::cos(t * kPi / 2);
        // At i = 0 this is purely samples[length], which used to follow the new last sample. With
        // 10 samples and a fold of 2, old sample 7 ends the loop and old sample 8 begins it.
        samples[i] = samples[i] * in + samples[length + i] * out;
    }
    samples.resize(length);
}

std::shared_ptr<engine::AudioClip> Mono(const std::string& name, std::vector<float> samples,
                                        int rate) {
    return engine::AudioClip::FromSamples(name, std::move(samples), 1, rate);
}

std::shared_ptr<engine::AudioClip> Stereo(const std::string& name, const std::vector<float>& left,
                                          const std::vector<float>& right, int rate) {
    // The longer channel is cut to the shorter, so every frame has both sides.
    const size_t frames = std::min(left.size(), right.size());
    std::vector<float> interleaved(frames * 2);
    for (size_t i = 0; i < frames; ++i) {
        interleaved[i * 2] = left[i];
        interleaved[i * 2 + 1] = right[i];
    }
    return engine::AudioClip::FromSamples(name, std::move(interleaved), 2, rate);
}

}  // namespace synth
