// Music-box tunes for the menu, three little pieces of our own.
//
// A music box plucks tuned steel teeth: a bright click, a pure fundamental that rings for a
// second or two (shorter on the high teeth), and a few inharmonic overtones of a clamped bar
// that die much sooner. The teeth sit in a wooden case, which adds a short echo.
#include <algorithm>
#include <cmath>

#include "scene/sounds/game_sounds.h"
#include "scene/sounds/synth.h"

namespace sounds {

namespace {

// The teeth's overtones stay below 12 kHz; two thirds of the device rate is enough.
constexpr int kRate = 32000;

struct Note {
    float beat;  // when, in beats from the start
    int midi;
    float level;
};

struct Tune {
    const char* name;
    float seconds_per_beat;
    std::vector<Note> notes;
};

// Melody as (midi, beats) with 0 for a rest, and an accompaniment as (beat, midi) pairs.
Tune MakeTune(const char* name, float seconds_per_beat,
              std::initializer_list<std::pair<int, float>> melody,
              std::initializer_list<std::pair<float, int>> accompaniment) {
    Tune tune{name, seconds_per_beat, {}};
    float beat = 0;
    for (const auto& [midi, beats] : melody) {
        if (midi > 0) {
            tune.notes.push_back({beat, midi, 1.0f});
        }
        beat += beats;
    }
    for (const auto& [at, midi] : accompaniment) {
        tune.notes.push_back({at, midi, 0.55f});
    }
    return tune;
}

// A waltz in D major.
Tune LanternWaltz() {
    return MakeTune(
        "tune_lantern_waltz", 0.28f,
        {{81, 2}, {78, 1}, {74, 2}, {78, 1}, {81, 2}, {86, 1}, {83, 3}, {79, 2}, {83, 1}, {81, 2},
         {78, 1}, {76, 2}, {79, 1}, {78, 3}, {81, 2}, {78, 1}, {74, 2}, {78, 1}, {81, 2}, {86, 1},
         {88, 3}, {86, 1}, {85, 1}, {83, 1}, {81, 2}, {79, 1}, {78, 1}, {76, 1}, {73, 1}, {74, 3}},
        {{0, 62},  {1, 69},  {2, 66},  {3, 62},  {4, 69},  {5, 66},  {6, 66},  {7, 69},  {9, 67},
         {10, 71}, {12, 67}, {13, 71}, {15, 62}, {16, 69}, {18, 57}, {19, 67}, {21, 62}, {22, 66},
         {24, 62}, {25, 69}, {27, 62}, {28, 66}, {30, 66}, {31, 69}, {33, 64}, {34, 67}, {36, 67},
         {37, 71}, {39, 62}, {40, 66}, {42, 57}, {43, 67}, {45, 62}, {45, 66}});
}

// A slow lullaby in A minor, in threes.
Tune NorthernLullaby() {
    return MakeTune(
        "tune_northern_lullaby", 0.24f,
        {{76, 2}, {81, 1}, {79, 2}, {76, 1}, {74, 2}, {76, 1}, {72, 3}, {74, 2}, {76, 1}, {79, 2},
         {76, 1}, {74, 2}, {72, 1}, {71, 3}, {76, 2}, {81, 1}, {83, 2}, {84, 1}, {83, 2}, {79, 1},
         {81, 3}, {79, 1}, {76, 1}, {74, 1}, {72, 2}, {74, 1}, {71, 2}, {68, 1}, {69, 6}},
        {{0, 57},
         {3, 60},
         {6, 55},
         {9, 57},
         {12, 62},
         {15, 60},
         {18, 55},
         {21, 52},
         {24, 57},
         {27, 64},
         {30, 55},
         {33, 53},
         {36, 60},
         {39, 57},
         {42, 52},
         {45, 57},
         {45, 64}});
}

// A quick dance in G, in twos.
Tune FjordDance() {
    return MakeTune(
        "tune_fjord_dance", 0.2f,
        {{79, 1}, {81, 1}, {83, 1}, {86, 1}, {83, 2}, {81, 1}, {79, 1}, {76, 1}, {79, 1},
         {81, 1}, {83, 1}, {81, 4}, {79, 1}, {81, 1}, {83, 1}, {86, 1}, {88, 2}, {86, 1},
         {83, 1}, {81, 1}, {83, 1}, {81, 1}, {79, 1}, {76, 2}, {74, 2}, {74, 1}, {76, 1},
         {79, 1}, {81, 1}, {83, 2}, {86, 2}, {88, 1}, {86, 1}, {83, 1}, {81, 1}, {79, 4}},
        {{0, 67},  {2, 62},  {4, 67},  {6, 62},  {8, 60},  {10, 64}, {12, 62}, {14, 66},
         {16, 67}, {18, 62}, {20, 60}, {22, 64}, {24, 62}, {26, 66}, {28, 62}, {30, 66},
         {32, 67}, {34, 62}, {36, 60}, {38, 64}, {40, 62}, {42, 66}, {44, 67}, {44, 62}});
}

float Hz(int midi) {
    return 440.0f * std::pow(2.0f, static_cast<float>(midi - 69) / 12.0f);
}

// A damped sine, made by a two-pole recursion rather than a sine and an exponential per
// sample: the tunes have hundreds of notes that ring for seconds.
class Ring {
  public:
    Ring(float hz, float tau, float level) {
        const double w = 2 * M_PI * hz / kRate;
        const double r = std::exp(-1.0 / (tau * kRate));
        c1_ = 2 * r * std::cos(w);
        c2_ = -r * r;
        y1_ = level * r * std::sin(w);  // the value after one sample; y(0) = 0
    }
    float Next() {
        const double y = y1_;
        y1_ = c1_ * y1_ + c2_ * y2_;
        y2_ = y;
        return static_cast<float>(y);
    }

  private:
    double c1_, c2_;
    double y1_, y2_ = 0;
};

void Pluck(std::vector<float>& out, float at, float hz, float level, synth::Rng& rng) {
    // Low teeth ring longer than high ones.
    const float tau = std::clamp(0.95f * std::pow(523.0f / hz, 0.6f), 0.25f, 1.4f);
    // Overtones of a bar clamped at one end, plus a faint octave from the case.
    const struct {
        float ratio, level, tau_share;
    } partials[] = {{1.0f, 1.0f, 1.0f},
                    {1.0016f, 0.3f, 0.9f},  // a neighbouring tooth's beat: the shimmer
                    {2.0f, 0.08f, 0.5f},
                    {5.93f, 0.2f, 0.18f},
                    {12.1f, 0.06f, 0.07f}};
    std::vector<Ring> rings;
    std::vector<size_t> ends;  // each overtone is dropped once it has died away
    for (const auto& p : partials) {
        if (hz * p.ratio < 0.45f * kRate) {
            rings.emplace_back(hz * p.ratio, tau * p.tau_share, p.level);
            ends.push_back(static_cast<size_t>(4 * tau * p.tau_share * kRate));
        }
    }
    synth::Biquad click = synth::Biquad::HighPass(3000, 0.7f, kRate);
    const auto first = static_cast<size_t>(at * kRate);
    // Four time constants: -35 dB, under the next notes.
    const auto length = static_cast<size_t>(4 * tau * kRate);
    const auto click_length = static_cast<size_t>(0.01f * kRate);
    for (size_t k = 0; k < length && first + k < out.size(); ++k) {
        float s = 0;
        for (size_t r = 0; r < rings.size(); ++r) {
            if (k < ends[r]) {
                s += rings[r].Next();
            }
        }
        if (k < click_length) {
            const float t = static_cast<float>(k) / kRate;
            s += 0.15f * click.Process(rng.White()) * std::exp(-t / 0.0015f);
        }
        // Fades out over the last tenth, so the cut at four time constants is not heard.
        const float tail =
            std::min(1.0f, static_cast<float>(length - k) / (0.1f * static_cast<float>(length)));
        out[first + k] += level * s * tail;
    }
}

}  // namespace

std::shared_ptr<engine::AudioClip> MusicBoxTune(int tune) {
    const Tune tunes[] = {LanternWaltz(), NorthernLullaby(), FjordDance()};
    const Tune& t = tunes[tune % kTunes];
    float last = 0;
    for (const Note& n : t.notes) {
        last = std::max(last, n.beat * t.seconds_per_beat);
    }
    std::vector<float> dry(static_cast<size_t>((last + 3.0f) * kRate), 0.0f);
    synth::Rng rng(31u + static_cast<uint32_t>(tune));
    for (const Note& n : t.notes) {
        // A box's teeth are never plucked quite evenly.
        const float at = 0.05f + n.beat * t.seconds_per_beat + rng.Range(0.0f, 0.008f);
        Pluck(dry, at, Hz(n.midi), n.level * rng.Range(0.85f, 1.0f), rng);
    }
    std::vector<float> out = synth::Room(dry, kRate, 0.5f, 0.6f, 0.3f, 0.18f);
    out.resize(dry.size());
    synth::FadeEnds(out, kRate, 0, 0.5f);
    synth::NormalizePeak(out, 0.45f);
    return synth::Mono(t.name, std::move(out), kRate);
}

}  // namespace sounds
