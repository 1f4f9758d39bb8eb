// The game's generated sounds, measured: each must be what it is named, in length, loudness
// and where its energy lies. With TAFL_SOUND_DIR set, every clip is also written there as WAV
// to be listened to.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "scene/sounds/game_sounds.h"

namespace {

using Clip = std::shared_ptr<engine::AudioClip>;

std::vector<float> MonoOf(const engine::AudioClip& clip) {
    std::vector<float> out(clip.Frames());
    for (size_t i = 0; i < out.size(); ++i) {
        float s = 0;
        for (int c = 0; c < clip.Channels(); ++c) {
            s += clip.Sample(i, c);
        }
        out[i] = s / static_cast<float>(clip.Channels());
    }
    return out;
}

float Peak(const engine::AudioClip& clip) {
    float peak = 0;
    for (float s : clip.Samples()) {
        peak = std::max(peak, std::fabs(s));
    }
    return peak;
}

// In-place radix-2 FFT; `x.size()` is a power of two.
void Fft(std::vector<std::complex<double>>& x) {
    const size_t n = x.size();
    for (size_t i = 1, j = 0; i < n; ++i) {
        size_t bit = n >> 1;
        for (; j & bit; bit >>= 1) {
            j ^= bit;
        }
        j ^= bit;
        if (i < j) {
            std::swap(x[i], x[j]);
        }
    }
    for (size_t len = 2; len <= n; len <<= 1) {
        const std::complex<double> step = std::polar(1.0, -2 * M_PI / static_cast<double>(len));
        for (size_t i = 0; i < n; i += len) {
            std::complex<double> w(1);
            for (size_t k = 0; k < len / 2; ++k) {
                const std::complex<double> a = x[i + k];
                const std::complex<double> b = x[i + k + len / 2] * w;
                x[i + k] = a + b;
                x[i + k + len / 2] = a - b;
                w *= step;
            }
        }
    }
}

constexpr size_t kFftSize = 4096;

// Power per bin of `x` from `from` to `to` seconds, summed over Hann-windowed frames.
std::vector<double> Spectrum(const engine::AudioClip& clip, float from = 0, float to = 1e9f) {
    const std::vector<float> x = MonoOf(clip);
    const auto rate = static_cast<float>(clip.SampleRate());
    const auto first = static_cast<size_t>(std::max(0.0f, from * rate));
    const size_t last = std::min(x.size(), static_cast<size_t>(std::min(to * rate, 1e9f)));
    std::vector<double> power(kFftSize / 2, 0.0);
    for (size_t start = first; start < last; start += kFftSize) {
        std::vector<std::complex<double>> frame(kFftSize);
        for (size_t n = 0; n < kFftSize && start + n < last; ++n) {
            const double w = 0.5 - 0.5 * std::cos(2 * M_PI * static_cast<double>(n) / kFftSize);
            frame[n] = w * x[start + n];
        }
        Fft(frame);
        for (size_t k = 0; k < kFftSize / 2; ++k) {
            power[k] += std::norm(frame[k]);
        }
    }
    return power;
}

double BinHz(const engine::AudioClip& clip, size_t k) {
    return static_cast<double>(k) * clip.SampleRate() / kFftSize;
}

// Share of the energy between `lo` and `hi` Hz.
float BandShare(const engine::AudioClip& clip, float lo, float hi) {
    const std::vector<double> power = Spectrum(clip);
    double in = 0;
    double all = 0;
    for (size_t k = 1; k < power.size(); ++k) {
        all += power[k];
        if (BinHz(clip, k) >= lo && BinHz(clip, k) < hi) {
            in += power[k];
        }
    }
    return all > 0 ? static_cast<float>(in / all) : 0.0f;
}

// The strongest frequency between `from` and `to` seconds.
double LoudestHz(const engine::AudioClip& clip, float from, float to) {
    const std::vector<double> power = Spectrum(clip, from, to);
    size_t best = 1;
    for (size_t k = 1; k < power.size(); ++k) {
        if (power[k] > power[best]) {
            best = k;
        }
    }
    return BinHz(clip, best);
}

// Seconds until the level falls for good below 1/1000 of the peak (-60 dB).
float RingTime(const engine::AudioClip& clip) {
    const std::vector<float> x = MonoOf(clip);
    float peak = 0;
    for (float s : x) {
        peak = std::max(peak, std::fabs(s));
    }
    size_t last = 0;
    for (size_t i = 0; i < x.size(); ++i) {
        if (std::fabs(x[i]) > peak * 0.001f) {
            last = i;
        }
    }
    return static_cast<float>(last) / static_cast<float>(clip.SampleRate());
}

float EnergyShareBefore(const engine::AudioClip& clip, float seconds) {
    const std::vector<float> x = MonoOf(clip);
    const auto cut = static_cast<size_t>(seconds * static_cast<float>(clip.SampleRate()));
    double before = 0;
    double all = 0;
    for (size_t i = 0; i < x.size(); ++i) {
        const double e = static_cast<double>(x[i]) * x[i];
        all += e;
        before += i < cut ? e : 0;
    }
    return all > 0 ? static_cast<float>(before / all) : 0.0f;
}

// Times of sharp rises in the loudness of the bright part of the sound (a note plucked), in
// seconds. The first difference keeps the bright part: the ringing of earlier notes below it
// would hide the rise.
std::vector<float> Onsets(const engine::AudioClip& clip, float rise_db) {
    std::vector<float> x = MonoOf(clip);
    for (size_t i = x.size() - 1; i > 0; --i) {
        x[i] -= x[i - 1];
    }
    const auto hop = static_cast<size_t>(clip.SampleRate() / 100);  // 10 ms
    std::vector<float> level;
    for (size_t i = 0; i + hop <= x.size(); i += hop) {
        double e = 0;
        for (size_t k = i; k < i + hop; ++k) {
            e += static_cast<double>(x[k]) * x[k];
        }
        level.push_back(static_cast<float>(10 * std::log10(e / static_cast<double>(hop) + 1e-12)));
    }
    std::vector<float> out;
    for (size_t i = 2; i < level.size(); ++i) {
        if (level[i] - level[i - 2] > rise_db && (out.empty() || i * 0.01f - out.back() > 0.08f)) {
            out.push_back(static_cast<float>(i) * 0.01f);
        }
    }
    return out;
}

class SoundBank : public testing::Test {
  protected:
    static void SetUpTestSuite() {
        const GameSounds& s = GetGameSounds();
        if (const char* dir = std::getenv("TAFL_SOUND_DIR")) {
            std::vector<Clip> all = s.steps;
            all.insert(all.end(), s.grumble.begin(), s.grumble.end());
            all.insert(all.end(), s.music_box.begin(), s.music_box.end());
            all.insert(all.end(), {s.drum, s.start, s.crowd});
            for (const Clip& c : all) {
                std::string error;
                EXPECT_TRUE(c->SaveWav(std::string(dir) + "/" + c->Name() + ".wav", &error))
                    << error;
            }
        }
    }
    const GameSounds& sounds = GetGameSounds();
};

TEST_F(SoundBank, ThereAreSeveralOfEachKindThatVaries) {
    EXPECT_GE(sounds.steps.size(), 3u);
    EXPECT_GE(sounds.grumble.size(), 2u);
    EXPECT_GE(sounds.music_box.size(), 3u);
    // The variants differ, or a random pick would change nothing.
    EXPECT_NE(sounds.steps[0]->Samples(), sounds.steps[1]->Samples());
    EXPECT_NE(sounds.grumble[0]->Samples(), sounds.grumble[1]->Samples());
}

TEST_F(SoundBank, NoClipClipsAndEachIsMadeOnce) {
    const GameSounds& again = GetGameSounds();
    EXPECT_EQ(again.drum, sounds.drum);
    std::vector<Clip> all = sounds.steps;
    all.insert(all.end(), sounds.grumble.begin(), sounds.grumble.end());
    all.insert(all.end(), sounds.music_box.begin(), sounds.music_box.end());
    all.insert(all.end(), {sounds.drum, sounds.start, sounds.crowd});
    for (const Clip& c : all) {
        ASSERT_TRUE(c);
        EXPECT_GT(Peak(*c), 0.05f) << c->Name();
        EXPECT_LE(Peak(*c), 0.7f) << c->Name();
        // The effects play louder than they are stored (drum x3, grumble x2); even so they
        // stay below full scale.
        const float scale = c == sounds.drum ? 3.0f : 1.0f;
        EXPECT_LE(Peak(*c) * scale, 1.0f) << c->Name();
    }
}

TEST_F(SoundBank, StepsAreShortWoodenKnocks) {
    for (const Clip& step : sounds.steps) {
        SCOPED_TRACE(step->Name());
        EXPECT_LT(step->Length(), 0.3f);
        // Most of it is over within 60 ms, a settling second knock included.
        EXPECT_GT(EnergyShareBefore(*step, 0.06f), 0.85f);
        // A knock on wood: most energy in the body's resonances, little deep bass.
        EXPECT_GT(BandShare(*step, 300, 5000), 0.5f);
        EXPECT_LT(BandShare(*step, 0, 120), 0.15f);
    }
}

TEST_F(SoundBank, TheDrumIsLowAndBooms) {
    // A boom: the skin's low pitch carries the energy; the beater's click is brief.
    EXPECT_GT(BandShare(*sounds.drum, 30, 300), 0.8f);
    EXPECT_LT(LoudestHz(*sounds.drum, 0, 1), 130);
    EXPECT_GT(RingTime(*sounds.drum), 0.5f);
    // Struck at once: the loudest moment is at the start.
    const std::vector<float> x = MonoOf(*sounds.drum);
    size_t loudest = 0;
    for (size_t i = 0; i < x.size(); ++i) {
        if (std::fabs(x[i]) > std::fabs(x[loudest])) {
            loudest = i;
        }
    }
    EXPECT_LT(static_cast<float>(loudest) / static_cast<float>(sounds.drum->SampleRate()), 0.05f);
}

TEST_F(SoundBank, GrumblesAreLowVoicesThatSwellAndFade) {
    for (const Clip& g : sounds.grumble) {
        SCOPED_TRACE(g->Name());
        EXPECT_GT(g->Length(), 0.8f);
        EXPECT_LT(g->Length(), 2.5f);
        // Voices: the energy lies where vowels are, not in the bass or the hiss.
        EXPECT_GT(BandShare(*g, 90, 1200), 0.7f);
        EXPECT_LT(BandShare(*g, 4000, 12000), 0.05f);
    }
}

TEST_F(SoundBank, TheCrowdLoopsWithoutASeam) {
    const engine::AudioClip& crowd = *sounds.crowd;
    EXPECT_EQ(crowd.Channels(), 2);
    EXPECT_GT(crowd.Length(), 6.0f);
    for (int ch = 0; ch < 2; ++ch) {
        // The jump from the last sample to the first is no larger than a usual step.
        double steps = 0;
        for (size_t i = 1; i < crowd.Frames(); ++i) {
            steps += std::fabs(crowd.Sample(i, ch) - crowd.Sample(i - 1, ch));
        }
        const double usual = steps / static_cast<double>(crowd.Frames() - 1);
        const float seam = std::fabs(crowd.Sample(0, ch) - crowd.Sample(crowd.Frames() - 1, ch));
        EXPECT_LT(seam, 6 * usual) << ch;
    }
    // A murmur, not silence with bursts: loud enough all along.
    const std::vector<float> x = MonoOf(crowd);
    const auto second = static_cast<size_t>(crowd.SampleRate());
    for (size_t start = 0; start + second <= x.size(); start += second) {
        double e = 0;
        for (size_t i = start; i < start + second; ++i) {
            e += static_cast<double>(x[i]) * x[i];
        }
        EXPECT_GT(std::sqrt(e / static_cast<double>(second)), 0.01) << start / second << " s";
    }
    EXPECT_GT(BandShare(crowd, 90, 3000), 0.7f);
}

TEST_F(SoundBank, TunesArePluckedNotesHighUp) {
    for (const Clip& tune : sounds.music_box) {
        SCOPED_TRACE(tune->Name());
        EXPECT_GT(tune->Length(), 8.0f);
        EXPECT_LT(tune->Length(), 18.0f);
        // A melody: many separate plucks.
        EXPECT_GE(Onsets(*tune, 6).size(), 15u);
        // Steel teeth ring high: most energy above middle C.
        EXPECT_GT(BandShare(*tune, 250, 3500), 0.75f);
        EXPECT_GT(LoudestHz(*tune, 0, 30), 500);
    }
    EXPECT_NE(sounds.music_box[0]->Samples(), sounds.music_box[1]->Samples());
}

TEST_F(SoundBank, TheStartIsAToneThatHolds) {
    EXPECT_GT(sounds.start->Length(), 1.0f);
    EXPECT_LT(sounds.start->Length(), 4.0f);
    // A horn call: two held notes a fifth apart, D4 then A4, whose low harmonics carry the
    // energy.
    EXPECT_GT(BandShare(*sounds.start, 250, 2500), 0.6f);
    EXPECT_NEAR(LoudestHz(*sounds.start, 0.05f, 0.35f), 293.7, 12);
    EXPECT_NEAR(LoudestHz(*sounds.start, 0.8f, 1.5f), 440, 12);
}

}  // namespace
