#pragma once

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {
class AudioClip;
}

// Small building blocks for the sounds the game makes in code: filters, noise, envelopes,
// a room, and turning sample buffers into clips.
namespace synth {

constexpr float kPi = 3.14159265358979f;

// A second-order filter (the usual "cookbook" shapes), run one sample at a time.
class Biquad {
  public:
    static Biquad LowPass(float hz, float q, int rate);
    static Biquad HighPass(float hz, float q, int rate);
    // Peak gain 1 at `hz`.
    static Biquad BandPass(float hz, float q, int rate);
    // Retunes a band-pass in place, keeping its state, for formants that glide.
    void SetBandPass(float hz, float q, int rate);

    float Process(float x) {
        const float y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        return y;
    }

  private:
    float b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
    float x1 = 0, x2 = 0, y1 = 0, y2 = 0;
};

// A reproducible generator: every sound comes out the same on every run.
class Rng {
  public:
    explicit Rng(uint32_t seed) : state_(seed * 2654435761u + 1) {}
    uint32_t Next();
    // [0, 1)
    float Unit();
    // [lo, hi)
    float Range(float lo, float hi) { return lo + (hi - lo) * Unit(); }
    // [-1, 1)
    float White() { return 2 * Unit() - 1; }

  private:
    uint32_t state_;
};

// A Schroeder room: four combs into two all-passes. `size` scales the delays, `damp` dulls
// the tail, `wet` is the share of the room in the result.
std::vector<float> Room(const std::vector<float>& dry, int rate, float size, float feedback,
                        float damp, float wet);

void Scale(std::vector<float>& samples, float gain);
// Scales so the largest magnitude is `peak`.
void NormalizePeak(std::vector<float>& samples, float peak);
float Peak(const std::vector<float>& samples);
float Rms(const std::vector<float>& samples);
// Short fades at both ends so a clip never starts or stops with a click.
void FadeEnds(std::vector<float>& samples, int rate, float in_seconds, float out_seconds);
// Folds the last `seconds` over the start so the buffer loops without a seam; the result is
// that much shorter.
void MakeLoop(std::vector<float>& samples, int rate, float seconds);

std::shared_ptr<engine::AudioClip> Mono(const std::string& name, std::vector<float> samples,
                                        int rate);
std::shared_ptr<engine::AudioClip> Stereo(const std::string& name, const std::vector<float>& left,
                                          const std::vector<float>& right, int rate);

// 0 before `start`, then exp(-(t - start) / tau).
inline float Decay(float t, float start, float tau) {
    return t < start ? 0.0f : std::exp(-(t - start) / tau);
}

}  // namespace synth
