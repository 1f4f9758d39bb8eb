#include "engine/platform/sdl/blend_rows.h"

#include <algorithm>
#include <array>
#include <vector>

#ifdef __wasm_simd128__
#include "engine/platform/sdl/blend_rows_wasm.h"
#endif

namespace engine::rows {

namespace {

// x / 255 for x up to 255 * 255.
inline Uint32 Div255(Uint32 x) {
    return (x + 1 + (x >> 8)) >> 8;
}

// ARGB8888 or ABGR8888 source word: the channel that lands in the low byte of ABGR8888.
template <bool kArgb>
inline Uint32 Red(Uint32 p) {
    return kArgb ? (p >> 16) & 0xff : p & 0xff;
}
template <bool kArgb>
inline Uint32 Blue(Uint32 p) {
    return kArgb ? p & 0xff : (p >> 16) & 0xff;
}

}  // namespace

// The loops are written without branches so that the compiler can vectorise them. On x86-64
// they are built twice, the copy for AVX2 picked at load time where the CPU has it. Not under
// ThreadSanitizer: the loader calls the picker before TSan's runtime is up, and the
// instrumented picker crashes the program at start.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__) && !defined(__SANITIZE_THREAD__)
#define TAFL_ROW_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define TAFL_ROW_CLONES
#endif

namespace portable {

namespace {

// Modulate, multiply by alpha, then "over", every step divided by 255. (Multiplying by an
// alpha of 255 changes nothing, so the generic blitter's test for it is left out.)
template <bool kArgb>
TAFL_ROW_CLONES void ModulatedRow(const Uint32* src, Uint32* dst, int n, SDL_Color m) {
    for (int i = 0; i < n; ++i) {
        const Uint32 p = src[i];
        const Uint32 a = Div255((p >> 24) * m.a);
        const Uint32 r = Div255(Div255(Red<kArgb>(p) * m.r) * a);
        const Uint32 g = Div255(Div255(((p >> 8) & 0xff) * m.g) * a);
        const Uint32 b = Div255(Div255(Blue<kArgb>(p) * m.b) * a);
        const Uint32 q = dst[i];
        const Uint32 k = 255 - a;
        const Uint32 dr = r + Div255(k * (q & 0xff));
        const Uint32 dg = g + Div255(k * ((q >> 8) & 0xff));
        const Uint32 db = b + Div255(k * ((q >> 16) & 0xff));
        const Uint32 da = a + Div255(k * (q >> 24));
        dst[i] = da << 24 | db << 16 | dg << 8 | dr;
    }
}

}  // namespace

void Modulated(const Uint32* src, Uint32* dst, int n, SDL_Color m, bool argb) {
    argb ? ModulatedRow<true>(src, dst, n, m) : ModulatedRow<false>(src, dst, n, m);
}

// Red and blue processed together, divided by 256; transparent pixels leave the target, opaque
// ones replace it.
TAFL_ROW_CLONES void OverArgb(const Uint32* src, Uint32* dst, int n) {
    for (int i = 0; i < n; ++i) {
        const Uint32 argb = src[i];
        const Uint32 s = (argb & 0xff00ff00u) | ((argb & 0xffu) << 16) | ((argb >> 16) & 0xffu);
        const Uint32 d = dst[i];
        const Uint32 alpha = s >> 24;
        const Uint32 s1 = s & 0xff00ff;
        const Uint32 d1 = d & 0xff00ff;
        const Uint32 rb = (d1 + ((s1 - d1) * alpha >> 8)) & 0xff00ff;
        const Uint32 s2 = s & 0xff00;
        const Uint32 d2 = d & 0xff00;
        const Uint32 g = (d2 + ((s2 - d2) * alpha >> 8)) & 0xff00;
        const Uint32 da = alpha + ((d >> 24) * (alpha ^ 0xff) >> 8);
        const Uint32 blended = rb | g | (da << 24);
        dst[i] = alpha == 0 ? d : alpha == 255 ? s : blended;
    }
}

// Each channel (alpha with a factor of 255) divided by 256 and saturated.
TAFL_ROW_CLONES void OverAbgr(const Uint32* src, Uint32* dst, int n) {
    for (int i = 0; i < n; ++i) {
        const Uint32 s = src[i];
        const Uint32 d = dst[i];
        const Uint32 alpha = s >> 24;
        const Uint32 k = 255 - alpha;
        const Uint32 r = std::min<Uint32>(((s & 0xff) * alpha >> 8) + ((d & 0xff) * k >> 8), 255);
        const Uint32 g =
            std::min<Uint32>((((s >> 8) & 0xff) * alpha >> 8) + (((d >> 8) & 0xff) * k >> 8), 255);
        const Uint32 b = std::min<Uint32>(
            (((s >> 16) & 0xff) * alpha >> 8) + (((d >> 16) & 0xff) * k >> 8), 255);
        const Uint32 a = std::min<Uint32>((alpha * 255 >> 8) + ((d >> 24) * k >> 8), 255);
        const Uint32 blended = a << 24 | b << 16 | g << 8 | r;
        dst[i] = alpha == 0 ? d : alpha == 255 ? s : blended;
    }
}

TAFL_ROW_CLONES void SwapRedBlue(const Uint32* src, Uint32* dst, int n) {
    for (int i = 0; i < n; ++i) {
        const Uint32 p = src[i];
        dst[i] = (p & 0xff00ff00u) | ((p & 0xffu) << 16) | ((p >> 16) & 0xffu);
    }
}

// OverAbgr with the source's share of every channel worked out once.
TAFL_ROW_CLONES void SolidOver(Uint32 colour, Uint32* dst, int n) {
    const Uint32 alpha = colour >> 24;
    if (alpha == 0) {
        return;
    }
    if (alpha == 255) {
        std::fill_n(dst, n, colour);
        return;
    }
    const Uint32 k = 255 - alpha;
    const Uint32 r = (colour & 0xff) * alpha >> 8;
    const Uint32 g = ((colour >> 8) & 0xff) * alpha >> 8;
    const Uint32 b = ((colour >> 16) & 0xff) * alpha >> 8;
    const Uint32 a = alpha * 255 >> 8;
    for (int i = 0; i < n; ++i) {
        const Uint32 d = dst[i];
        dst[i] = std::min<Uint32>(a + ((d >> 24) * k >> 8), 255) << 24 |
                 std::min<Uint32>(b + (((d >> 16) & 0xff) * k >> 8), 255) << 16 |
                 std::min<Uint32>(g + (((d >> 8) & 0xff) * k >> 8), 255) << 8 |
                 std::min<Uint32>(r + ((d & 0xff) * k >> 8), 255);
    }
}

}  // namespace portable

#ifdef __wasm_simd128__

void Modulated(const Uint32* src, Uint32* dst, int n, SDL_Color m, bool argb) {
    const int done = simd::Modulated(src, dst, n, m, argb);
    portable::Modulated(src + done, dst + done, n - done, m, argb);
}
void OverArgb(const Uint32* src, Uint32* dst, int n) {
    const int done = simd::OverArgb(src, dst, n);
    portable::OverArgb(src + done, dst + done, n - done);
}
void OverAbgr(const Uint32* src, Uint32* dst, int n) {
    const int done = simd::OverAbgr(src, dst, n);
    portable::OverAbgr(src + done, dst + done, n - done);
}
void SwapRedBlue(const Uint32* src, Uint32* dst, int n) {
    const int done = simd::SwapRedBlue(src, dst, n);
    portable::SwapRedBlue(src + done, dst + done, n - done);
}
void SolidOver(Uint32 colour, Uint32* dst, int n) {
    const int done = simd::SolidOver(colour, dst, n);
    portable::SolidOver(colour, dst + done, n - done);
}

#else

void Modulated(const Uint32* src, Uint32* dst, int n, SDL_Color m, bool argb) {
    portable::Modulated(src, dst, n, m, argb);
}
void OverArgb(const Uint32* src, Uint32* dst, int n) {
    portable::OverArgb(src, dst, n);
}
void OverAbgr(const Uint32* src, Uint32* dst, int n) {
    portable::OverAbgr(src, dst, n);
}
void SwapRedBlue(const Uint32* src, Uint32* dst, int n) {
    portable::SwapRedBlue(src, dst, n);
}
void SolidOver(Uint32 colour, Uint32* dst, int n) {
    portable::SolidOver(colour, dst, n);
}

#endif

namespace {

// Bytes that sit on the arithmetic's edges, and a generator for the rest.
constexpr std::array<Uint32, 10> kEdges = {0, 1, 2, 127, 128, 129, 253, 254, 255, 26};

struct Lcg {
    Uint32 state;
    Uint32 Next() {
        state = state * 1664525u + 1013904223u;
        return state;
    }
    Uint32 Byte() {
        const Uint32 r = Next() >> 24;
        return r < 100 ? kEdges[r % kEdges.size()] : r;
    }
    Uint32 Pixel() { return Byte() | Byte() << 8 | Byte() << 16 | Byte() << 24; }
};

}  // namespace

int CountRowsUnlikePortable() {
    const SDL_Color mods[] = {{255, 255, 255, 255}, {255, 255, 255, 0},   {0, 0, 0, 26},
                              {181, 48, 41, 255},   {255, 255, 255, 195}, {1, 254, 128, 1},
                              {255, 0, 255, 254},   {0, 0, 0, 255}};
    Lcg rng{0x7af1u};
    int unlike = 0;
    std::vector<Uint32> src, dst, fast, slow;
    // Every length up to a few groups of four, then long rows that hold every alpha.
    for (int n = 0; n <= 300; n += n < 20 ? 1 : 140) {
        for (int round = 0; round < 12; ++round) {
            src.resize(static_cast<size_t>(n));
            dst.resize(static_cast<size_t>(n));
            for (int i = 0; i < n; ++i) {
                src[static_cast<size_t>(i)] = rng.Pixel();
                dst[static_cast<size_t>(i)] = rng.Pixel();
                if (n > 255) {  // every alpha
                    src[static_cast<size_t>(i)] = (src[static_cast<size_t>(i)] & 0xffffffu) |
                                                  static_cast<Uint32>(i % 256) << 24;
                }
            }
            auto compare = [&](auto&& ours, auto&& plain) {
                fast = dst;
                slow = dst;
                ours(fast.data());
                plain(slow.data());
                unlike += fast != slow;
            };
            const Uint32* s = src.data();
            for (const SDL_Color& m : mods) {
                for (bool argb : {false, true}) {
                    compare([&](Uint32* d) { Modulated(s, d, n, m, argb); },
                            [&](Uint32* d) { portable::Modulated(s, d, n, m, argb); });
                }
            }
            compare([&](Uint32* d) { OverArgb(s, d, n); },
                    [&](Uint32* d) { portable::OverArgb(s, d, n); });
            compare([&](Uint32* d) { OverAbgr(s, d, n); },
                    [&](Uint32* d) { portable::OverAbgr(s, d, n); });
            compare([&](Uint32* d) { SwapRedBlue(s, d, n); },
                    [&](Uint32* d) { portable::SwapRedBlue(s, d, n); });
            const Uint32 alpha = round < 10 ? kEdges[static_cast<size_t>(round)] : rng.Byte();
            const Uint32 colour = (rng.Pixel() & 0xffffffu) | alpha << 24;
            compare([&](Uint32* d) { SolidOver(colour, d, n); },
                    [&](Uint32* d) { portable::SolidOver(colour, d, n); });
        }
    }
    return unlike;
}

}  // namespace engine::rows
