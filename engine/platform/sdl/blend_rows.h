#pragma once

#include <SDL.h>

// Rows blended into an ABGR8888 target, each giving bit for bit what SDL 2's software blitter
// for that case gives (the canvas tests compare frames against SDL's own output). In the
// browser they take four pixels at a time with wasm SIMD and leave the rest of a row to the
// plain loops in `portable`, which are all there is elsewhere.
namespace engine::rows {

// With colour or alpha modulation: SDL's generic blitter. `argb`: the source is ARGB8888,
// else ABGR8888.
void Modulated(const Uint32* src, Uint32* dst, int n, SDL_Color m, bool argb);
// A plain blend from ARGB8888: SDL's per-pixel alpha blitter.
void OverArgb(const Uint32* src, Uint32* dst, int n);
// A plain blend between two ABGR8888 surfaces: SDL's MMX blitter.
void OverAbgr(const Uint32* src, Uint32* dst, int n);
// An ARGB8888 row copied into ABGR8888.
void SwapRedBlue(const Uint32* src, Uint32* dst, int n);
// `n` pixels of one ABGR8888 colour blended as OverAbgr blends them: a solid quad's row.
void SolidOver(Uint32 colour, Uint32* dst, int n);

namespace portable {
void Modulated(const Uint32* src, Uint32* dst, int n, SDL_Color m, bool argb);
void OverArgb(const Uint32* src, Uint32* dst, int n);
void OverAbgr(const Uint32* src, Uint32* dst, int n);
void SwapRedBlue(const Uint32* src, Uint32* dst, int n);
void SolidOver(Uint32 colour, Uint32* dst, int n);
}  // namespace portable

// Every row above against its portable loop on a table of edge cases (alphas 0, 1, 254, 255
// and between, every row length up to a few groups, modulations): the number of rows that
// differ. Zero where there is nothing but the portable loops; the page's tests ask the browser.
int CountRowsUnlikePortable();

}  // namespace engine::rows
