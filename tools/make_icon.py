#!/usr/bin/env python3
"""Draws the game's icon (a cream King's piece with a gold crown on a night-blue tile) as a
256 x 256 PNG into assets/icon/tafl.png. The output is committed; run again after changes."""
import math
import pathlib
import struct
import zlib

SIZE = 256


def clamp(v):
    return max(0.0, min(1.0, v))


def coverage(d):
    """Anti-aliased inside-ness from a signed distance in pixels (negative inside)."""
    return clamp(0.5 - d)


def rounded_rect(x, y, half, radius):
    qx = abs(x) - half + radius
    qy = abs(y) - half + radius
    outside = math.hypot(max(qx, 0), max(qy, 0))
    return outside + min(max(qx, qy), 0) - radius


def crown(x, y):
    """Signed-ish distance to a three-pointed crown centred near the origin."""
    if -44 <= x <= 44 and 8 <= y <= 30:
        return -1.0
    for cx in (-38, 0, 38):
        # A triangle pointing up from the band, and a ball on its tip.
        if -36 <= y <= 8:
            half_width = 16 * (y + 36) / 44
            if abs(x - cx) <= half_width:
                return -1.0
        if math.hypot(x - cx, y + 40) <= 8:
            return -1.0
    return 1.0


def blend(dst, src, alpha):
    return tuple(d * (1 - alpha) + s * alpha for d, s in zip(dst, src))


def pixel(px, py):
    x = px + 0.5 - SIZE / 2
    y = py + 0.5 - SIZE / 2
    colour = (0.0, 0.0, 0.0, 0.0)
    tile = coverage(rounded_rect(x, y, 124, 40))
    if tile > 0:
        shade = 0.10 + 0.08 * (1 - (y + 128) / 256)
        colour = (shade, shade * 1.3, shade * 2.2, tile)
    r = math.hypot(x, y + 4)
    shadow = coverage(math.hypot(x + 4, y - 6) - 92) * 0.5
    colour = blend(colour[:3], (0.0, 0.0, 0.0), shadow) + (max(colour[3], shadow),)
    piece = coverage(r - 92)
    if piece > 0:
        light = 0.84 + 0.12 * clamp(1 - (y + 96) / 192)
        rim = coverage(abs(r - 80) - 3) * 0.35
        body = blend((light, light * 0.96, light * 0.86), (0.55, 0.48, 0.38), rim)
        colour = blend(colour[:3], body, piece) + (max(colour[3], piece),)
    if crown(x, y + 4) < 0:
        gold = (0.85, 0.66, 0.18) if y < 0 else (0.93, 0.75, 0.25)
        colour = gold + (1.0,)
    return tuple(int(round(clamp(c) * 255)) for c in colour)


def png(width, height, rows):
    raw = b"".join(b"\x00" + bytes(row) for row in rows)
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)
    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9))
            + chunk(b"IEND", b""))


def main():
    rows = []
    for py in range(SIZE):
        row = []
        for px in range(SIZE):
            row.extend(pixel(px, py))
        rows.append(row)
    out = pathlib.Path(__file__).resolve().parent.parent / "assets" / "icon" / "tafl.png"
    out.write_bytes(png(SIZE, SIZE, rows))


if __name__ == "__main__":
    main()
