#pragma once

// The rows of blend_rows.h four pixels at a time with wasm SIMD, each lane doing the portable
// loop's arithmetic: 8-bit channels widened to 16-bit lanes (no product of two bytes leaves
// them), 32-bit lanes where the portable loop works on whole words. Each returns how many
// pixels it did (whole groups of four); the caller does the rest.
#include <SDL.h>
#include <wasm_simd128.h>

namespace engine::rows::simd {

inline v128_t Low(v128_t v) {
    return wasm_u16x8_extend_low_u8x16(v);
}
inline v128_t High(v128_t v) {
    return wasm_u16x8_extend_high_u8x16(v);
}
// 16-bit lanes back to bytes, those above 255 saturated.
inline v128_t Pack(v128_t low, v128_t high) {
    return wasm_u8x16_narrow_i16x8(low, high);
}
// Each of two pixels' alpha in its four 16-bit lanes.
inline v128_t Alphas(v128_t v) {
    return wasm_i16x8_shuffle(v, v, 3, 3, 3, 3, 7, 7, 7, 7);
}
// The alpha lanes of two pixels set to 255 by an or.
inline v128_t AlphaLanes() {
    return wasm_i16x8_make(0, 0, 0, 255, 0, 0, 0, 255);
}
inline v128_t Mul(v128_t a, v128_t b) {
    return wasm_i16x8_mul(a, b);
}
inline v128_t Shr8(v128_t v) {
    return wasm_u16x8_shr(v, 8);
}
// x / 255 for x up to 255 * 255, as (x + 1 + (x >> 8)) >> 8: the rounding average halves the
// sum without losing its top bit.
inline v128_t Div255(v128_t x) {
    return wasm_u16x8_shr(wasm_u16x8_avgr(x, Shr8(x)), 7);
}
inline v128_t SwapWords(v128_t v) {
    return wasm_i8x16_shuffle(v, v, 2, 1, 0, 3, 6, 5, 4, 7, 10, 9, 8, 11, 14, 13, 12, 15);
}
// A pixel of alpha 0 keeps the target, one of 255 is the source (`alpha`: the source's, in
// 32-bit lanes).
inline v128_t Ends(v128_t s, v128_t d, v128_t alpha, v128_t blended) {
    blended = wasm_v128_bitselect(s, blended, wasm_i32x4_eq(alpha, wasm_i32x4_splat(255)));
    return wasm_v128_bitselect(d, blended, wasm_i32x4_eq(alpha, wasm_i32x4_splat(0)));
}

// Two pixels of source `s` modulated by `m` (both as 16-bit lanes) over `d`.
inline v128_t ModulatedHalf(v128_t s, v128_t d, v128_t m) {
    const v128_t t = Div255(Mul(s, m));
    const v128_t a = Alphas(t);
    // Colours times alpha; alpha times 255, which leaves it as it is.
    const v128_t c = Div255(Mul(t, wasm_v128_or(a, AlphaLanes())));
    const v128_t k = wasm_i16x8_sub(wasm_i16x8_splat(255), a);
    return wasm_i16x8_add(c, Div255(Mul(k, d)));
}

inline int Modulated(const Uint32* src, Uint32* dst, int n, SDL_Color m, bool argb) {
    const v128_t mod = wasm_i16x8_make(m.r, m.g, m.b, m.a, m.r, m.g, m.b, m.a);
    int i = 0;
    for (; i + 4 <= n; i += 4) {
        v128_t s = wasm_v128_load(src + i);
        if (argb) {
            s = SwapWords(s);
        }
        const v128_t d = wasm_v128_load(dst + i);
        wasm_v128_store(dst + i, Pack(ModulatedHalf(Low(s), Low(d), mod),
                                      ModulatedHalf(High(s), High(d), mod)));
    }
    return i;
}

// 32-bit lanes: red and blue together, as the portable loop has them.
inline int OverArgb(const Uint32* src, Uint32* dst, int n) {
    const v128_t rb = wasm_i32x4_splat(0xff00ff);
    const v128_t g = wasm_i32x4_splat(0xff00);
    int i = 0;
    for (; i + 4 <= n; i += 4) {
        const v128_t s = SwapWords(wasm_v128_load(src + i));
        const v128_t d = wasm_v128_load(dst + i);
        const v128_t alpha = wasm_u32x4_shr(s, 24);
        const v128_t s1 = wasm_v128_and(s, rb);
        const v128_t d1 = wasm_v128_and(d, rb);
        const v128_t b1 = wasm_v128_and(
            wasm_i32x4_add(d1, wasm_u32x4_shr(wasm_i32x4_mul(wasm_i32x4_sub(s1, d1), alpha), 8)),
            rb);
        const v128_t s2 = wasm_v128_and(s, g);
        const v128_t d2 = wasm_v128_and(d, g);
        const v128_t b2 = wasm_v128_and(
            wasm_i32x4_add(d2, wasm_u32x4_shr(wasm_i32x4_mul(wasm_i32x4_sub(s2, d2), alpha), 8)),
            g);
        const v128_t da = wasm_i32x4_add(
            alpha, wasm_u32x4_shr(wasm_i32x4_mul(wasm_u32x4_shr(d, 24),
                                                 wasm_v128_xor(alpha, wasm_i32x4_splat(0xff))),
                                  8));
        const v128_t blended = wasm_v128_or(wasm_v128_or(b1, b2), wasm_i32x4_shl(da, 24));
        wasm_v128_store(dst + i, Ends(s, d, alpha, blended));
    }
    return i;
}

// Two pixels: each channel's share of source and target, divided by 256, summed, saturated
// by Pack; alpha's source share with a factor of 255.
inline v128_t OverAbgrHalf(v128_t s, v128_t d) {
    const v128_t a = Alphas(s);
    const v128_t k = wasm_i16x8_sub(wasm_i16x8_splat(255), a);
    return wasm_i16x8_add(Shr8(Mul(s, wasm_v128_or(a, AlphaLanes()))), Shr8(Mul(d, k)));
}

inline int OverAbgr(const Uint32* src, Uint32* dst, int n) {
    int i = 0;
    for (; i + 4 <= n; i += 4) {
        const v128_t s = wasm_v128_load(src + i);
        const v128_t d = wasm_v128_load(dst + i);
        const v128_t blended = Pack(OverAbgrHalf(Low(s), Low(d)), OverAbgrHalf(High(s), High(d)));
        wasm_v128_store(dst + i, Ends(s, d, wasm_u32x4_shr(s, 24), blended));
    }
    return i;
}

inline int SwapRedBlue(const Uint32* src, Uint32* dst, int n) {
    int i = 0;
    for (; i + 4 <= n; i += 4) {
        wasm_v128_store(dst + i, SwapWords(wasm_v128_load(src + i)));
    }
    return i;
}

inline int SolidOver(Uint32 colour, Uint32* dst, int n) {
    const Uint32 alpha = colour >> 24;
    int i = 0;
    if (alpha == 0) {
        return n;
    }
    if (alpha == 255) {
        const v128_t c = wasm_i32x4_splat(static_cast<int>(colour));
        for (; i + 4 <= n; i += 4) {
            wasm_v128_store(dst + i, c);
        }
        return i;
    }
    // The source's share, the same for every pixel.
    const v128_t s = Low(wasm_i32x4_splat(static_cast<int>(colour)));
    const v128_t a = Alphas(s);
    const v128_t share = Shr8(Mul(s, wasm_v128_or(a, AlphaLanes())));
    const v128_t k = wasm_i16x8_sub(wasm_i16x8_splat(255), a);
    for (; i + 4 <= n; i += 4) {
        const v128_t d = wasm_v128_load(dst + i);
        wasm_v128_store(dst + i, Pack(wasm_i16x8_add(share, Shr8(Mul(Low(d), k))),
                                      wasm_i16x8_add(share, Shr8(Mul(High(d), k)))));
    }
    return i;
}

}  // namespace engine::rows::simd
