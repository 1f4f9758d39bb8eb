// The program's recording of a whole match (tafl --autoplay ... --audio-out): every move is
// heard as a wooden knock when the piece is set down, and every capture as a drum with the
// crowd's grumble after it, at the moments the board changed.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "scene/sounds/synth.h"
#include "tests/support/scratch_dir.h"

namespace fs = std::filesystem;

namespace {

struct Mark {
    double seconds;
    std::string what;
};

struct Recording {
    std::shared_ptr<engine::AudioClip> clip;
    std::vector<Mark> marks;
    std::string output;
};

Recording RecordMatch(const fs::path& dir) {
    Recording r;
    const fs::path wav = dir / "match.wav";
    const std::string command = std::string(TAFL_GAME) +
                                " --autoplay Brandubh --max-game-seconds 90" + " --audio-out " +
                                wav.string() + " --data-dir " + (dir / "data").string() + " >" +
                                (dir / "out").string() + " 2>&1";
    const int raw = std::system(command.c_str());
    std::ifstream out_file(dir / "out");
    std::ostringstream text;
    text << out_file.rdbuf();
    r.output = text.str();
    // 2: a long match given up after --max-game-seconds; its recording is as good.
    EXPECT_TRUE(WIFEXITED(raw) && (WEXITSTATUS(raw) == 0 || WEXITSTATUS(raw) == 2)) << r.output;
    std::string error;
    r.clip = engine::AudioClip::LoadWav(wav.string(), &error);
    EXPECT_NE(r.clip, nullptr) << error;
    std::ifstream labels(dir / "match.labels.txt");
    double start = 0;
    double end = 0;
    std::string what;
    while (labels >> start >> end && std::getline(labels >> std::ws, what)) {
        r.marks.push_back({start, what});
    }
    return r;
}

// Loudness in dB of 5 ms windows of one band of the mix.
class Levels {
  public:
    Levels(const engine::AudioClip& clip, float lo_hz, float hi_hz) : rate_(clip.SampleRate()) {
        synth::Biquad high = synth::Biquad::HighPass(lo_hz, 0.7f, rate_);
        synth::Biquad low = synth::Biquad::LowPass(hi_hz, 0.7f, rate_);
        const auto window = static_cast<size_t>(rate_ / 200);
        double sum = 0;
        for (size_t i = 0; i < clip.Frames(); ++i) {
            const float s = low.Process(high.Process((clip.Sample(i, 0) + clip.Sample(i, 1)) / 2));
            sum += static_cast<double>(s) * s;
            if ((i + 1) % window == 0) {
                db_.push_back(static_cast<float>(10 * std::log10(sum / window + 1e-12)));
                sum = 0;
            }
        }
    }
    // Loudest and median window between two times.
    float Max(double from, double to) const { return Pick(from, to, 1.0); }
    float Median(double from, double to) const { return Pick(from, to, 0.5); }

  private:
    float Pick(double from, double to, double quantile) const {
        std::vector<float> v;
        for (auto i = static_cast<size_t>(std::max(0.0, from * 200));
             i < db_.size() && i < to * 200; ++i) {
            v.push_back(db_[i]);
        }
        if (v.empty()) {
            return -120;
        }
        std::sort(v.begin(), v.end());
        return v[static_cast<size_t>(quantile * static_cast<double>(v.size() - 1))];
    }

    int rate_;
    std::vector<float> db_;
};

// A capture's drum and murmur go on for a second or so over what follows.
bool AfterCapture(const Recording& r, double t) {
    return std::any_of(r.marks.begin(), r.marks.end(), [t](const Mark& c) {
        return c.what == "capture" && c.seconds <= t && t - c.seconds < 1.5;
    });
}

// The stretches between two moves, after the opening horn, that no capture's sound reaches.
std::vector<std::pair<double, double>> QuietStretches(const Recording& r) {
    std::vector<std::pair<double, double>> out;
    for (size_t i = 0; i + 1 < r.marks.size(); ++i) {
        const double from = r.marks[i].seconds + 0.4;
        const double to = r.marks[i + 1].seconds + 0.2;
        if (from > 3 && to - from > 0.8 && !AfterCapture(r, from) && !AfterCapture(r, to)) {
            out.emplace_back(from, to);
        }
    }
    return out;
}

size_t QuietGaps(const Recording& r) {
    return QuietStretches(r).size();
}

TEST(MatchRecording, StepsAndCapturesAreHeardWhereTheyHappen) {
    const fs::path dir = tafl_test::ScratchDir("tafl_match_recording");
    fs::remove_all(dir);
    fs::create_directories(dir);
    // The computer's play varies from run to run; a match with no capture before its last
    // second, or with no pause between moves clear of a capture's sound, is played again.
    Recording r;
    for (int attempt = 0; attempt < 6; ++attempt) {
        r = RecordMatch(dir);
        ASSERT_TRUE(r.clip);
        const double end = r.clip->Length();
        const bool captured = std::any_of(r.marks.begin(), r.marks.end(), [end](const Mark& m) {
            return m.what == "capture" && m.seconds + 1.0 <= end;
        });
        if (captured && QuietGaps(r) >= 1) {
            break;
        }
    }
    ASSERT_EQ(r.clip->Channels(), 2);
    const double length = r.clip->Length();
    // The knock's ring and the drum's boom; the grumble's voices.
    const Levels knock(*r.clip, 400, 5000);
    const Levels boom(*r.clip, 30, 150);
    const Levels voices(*r.clip, 150, 1000);

    auto after_capture = [&](double t) { return AfterCapture(r, t); };
    // The horn that opens the match sounds for the first two and a half seconds.
    const double horn_end = (r.marks.empty() ? 0 : r.marks.front().seconds) + 2.6;
    int moves = 0;
    int clear_starts = 0;
    int clear_ends = 0;
    int captures = 0;
    for (const Mark& m : r.marks) {
        SCOPED_TRACE(m.what + " at " + std::to_string(m.seconds) + " s");
        // The set-down comes a quarter second after the move; the end of the match cuts the
        // recording short.
        if (m.seconds + 1.0 > length) {
            continue;
        }
        if (m.what.rfind("move ", 0) == 0) {
            ++moves;
            const float knocked = knock.Max(m.seconds + 0.24, m.seconds + 0.3);
            const float before = knock.Max(m.seconds + 0.215, m.seconds + 0.235);
            EXPECT_GT(knocked, -30) << "no knock";
            // Moves come in pairs: the computer's, then the other side's a moment later. So
            // each knock is checked where the other's does not overlap it: it starts out of
            // silence when nothing came just before (nor the horn that opens the match, nor a
            // capture's murmur), and it is over soon when nothing comes just after.
            auto other_within = [&](double from, double to) {
                return std::any_of(r.marks.begin(), r.marks.end(), [&](const Mark& o) {
                    return &o != &m && o.seconds >= m.seconds + from && o.seconds <= m.seconds + to;
                });
            };
            const bool quiet = !after_capture(m.seconds + 0.24) && m.seconds + 0.24 > horn_end;
            if (quiet && !other_within(-0.3, 0)) {
                ++clear_starts;
                EXPECT_GT(knocked - before, 15);
            }
            if (quiet && !other_within(0, 0.6)) {
                ++clear_ends;
                EXPECT_LT(boom.Max(m.seconds + 0.45, m.seconds + 0.55), -45);
            }
        } else if (m.what == "capture") {
            ++captures;
            // A drum booms on.
            EXPECT_GT(boom.Max(m.seconds, m.seconds + 0.1), -25) << "no drum";
            EXPECT_GT(boom.Max(m.seconds + 0.2, m.seconds + 0.3), -35) << "no boom";
            // The crowd murmurs on for most of a second; knocks are too brief to carry a median.
            EXPECT_GT(voices.Median(m.seconds + 0.35, m.seconds + 0.9), -50) << "no grumble";
        }
    }
    EXPECT_GE(moves, 4) << r.output;
    EXPECT_GE(clear_starts, 2) << r.output;
    EXPECT_GE(clear_ends, 2) << r.output;
    EXPECT_GE(captures, 1) << r.output;
    // The menu's music stopped when the match began: between the moves there is silence.
    const auto quiet = QuietStretches(r);
    for (const auto& [from, to] : quiet) {
        EXPECT_LT(voices.Median(from, to), -70) << "sound between " << from << " and " << to;
    }
    EXPECT_GE(quiet.size(), 1u);
    fs::remove_all(dir);
}

}  // namespace
