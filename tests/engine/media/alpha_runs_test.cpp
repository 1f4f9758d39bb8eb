// The canvas draws its kept copies run by run: clear runs left out, opaque ones copied, the rest
// blended. The runs must cover each row exactly and never call a pixel clear or opaque that is
// not; a solid quad's rows blend one colour as a row of it would.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "engine/platform/sdl/alpha_runs.h"
#include "engine/platform/sdl/blend_rows.h"

namespace engine {
namespace {

using Kind = AlphaRuns::Kind;

// '.' alpha 0, '#' alpha 255, '+' between.
std::vector<Uint32> Row(const std::string& alphas) {
    std::vector<Uint32> row;
    for (char c : alphas) {
        const Uint32 alpha = c == '.' ? 0 : c == '#' ? 255 : 128;
        row.push_back(alpha << 24 | 0x203040u);
    }
    return row;
}

std::vector<AlphaRuns::Run> RunsOf(const std::string& alphas) {
    const std::vector<Uint32> row = Row(alphas);
    AlphaRuns runs;
    runs.Build(row.data(), static_cast<int>(row.size() * 4), static_cast<int>(row.size()), 1);
    return {runs.Row(0).begin(), runs.Row(0).end()};
}

TEST(EngineAlphaRuns, RowsSplitIntoClearOpaqueAndMixedRuns) {
    struct Case {
        std::string alphas;
        std::vector<AlphaRuns::Run> runs;
    };
    const Case cases[] = {
        {"", {}},
        {"........", {{0, 8, Kind::kClear}}},
        {"########++", {{0, 8, Kind::kOpaque}, {8, 2, Kind::kMixed}}},
        // Too short for runs of their own: blended with the rest.
        {".......#", {{0, 8, Kind::kMixed}}},
        {"+.......+", {{0, 9, Kind::kMixed}}},
        {"##........##", {{0, 2, Kind::kMixed}, {2, 8, Kind::kClear}, {10, 2, Kind::kMixed}}},
        {"........########........",
         {{0, 8, Kind::kClear}, {8, 8, Kind::kOpaque}, {16, 8, Kind::kClear}}},
        {"+.+.+.+.+.+.", {{0, 12, Kind::kMixed}}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RunsOf(c.alphas), c.runs) << "row \"" << c.alphas << "\"";
    }
}

// Random rows with long and short stretches of each kind, several rows with a pitch wider than
// a row.
TEST(EngineAlphaRuns, RunsCoverEveryRowAndKeepTheirKindsHonest) {
    std::mt19937 rng(7);
    for (int round = 0; round < 200; ++round) {
        const int w = static_cast<int>(rng() % 60);
        const int h = 1 + static_cast<int>(rng() % 4);
        const int pitch = (w + static_cast<int>(rng() % 3)) * 4;
        std::vector<Uint32> pixels(static_cast<size_t>(pitch / 4 * h + 1));
        for (Uint32& p : pixels) {
            const Uint32 kind = rng() % 3;
            p = (kind == 0 ? 0u : kind == 1 ? 255u : 1 + rng() % 254) << 24 | (rng() & 0xffffffu);
            if (rng() % 4 != 0 && &p != pixels.data()) {
                p = (&p)[-1];  // stretches
            }
        }
        AlphaRuns runs;
        runs.Build(pixels.data(), pitch, w, h);
        for (int y = 0; y < h; ++y) {
            const Uint32* row = pixels.data() + static_cast<size_t>(y) * (pitch / 4);
            int x = 0;
            for (const AlphaRuns::Run& run : runs.Row(y)) {
                ASSERT_EQ(run.x, x) << "round " << round << " row " << y;
                ASSERT_GT(run.n, 0);
                for (int i = run.x; i < run.x + run.n; ++i) {
                    const Uint32 alpha = row[i] >> 24;
                    if (run.kind == Kind::kClear) {
                        ASSERT_EQ(alpha, 0u) << "round " << round << " pixel " << i;
                    } else if (run.kind == Kind::kOpaque) {
                        ASSERT_EQ(alpha, 255u) << "round " << round << " pixel " << i;
                    }
                }
                if (run.kind != Kind::kMixed) {
                    EXPECT_GE(run.n, AlphaRuns::kShortest);
                }
                x += run.n;
            }
            EXPECT_EQ(x, w) << "round " << round << " row " << y;
        }
    }
}

// Every alpha over targets of every channel value at the arithmetic's edges.
TEST(EngineBlendRows, SolidOverBlendsAsARowOfTheColourWould) {
    std::vector<Uint32> targets;
    for (Uint32 v : {0u, 1u, 127u, 128u, 254u, 255u}) {
        for (Uint32 a : {0u, 1u, 128u, 255u}) {
            targets.push_back(a << 24 | v << 16 | (255 - v) << 8 | (v ^ 0x55u));
        }
    }
    const int n = static_cast<int>(targets.size());
    for (Uint32 alpha = 0; alpha < 256; ++alpha) {
        for (Uint32 colour : {0x000000u, 0xffffffu, 0x80017fu, 0x1d160fu}) {
            const Uint32 solid = alpha << 24 | colour;
            const std::vector<Uint32> source(targets.size(), solid);
            std::vector<Uint32> ours = targets;
            std::vector<Uint32> want = targets;
            rows::SolidOver(solid, ours.data(), n);
            rows::OverAbgr(source.data(), want.data(), n);
            ASSERT_EQ(ours, want) << "colour " << std::hex << solid;
        }
    }
}

TEST(EngineBlendRows, EveryRowGivesItsPortableLoopsPixels) {
    EXPECT_EQ(rows::CountRowsUnlikePortable(), 0);
}

}  // namespace
}  // namespace engine
