#!/usr/bin/env python3
"""Draws the home-screen icons (a yellow excavator on the game's slate blue) as PNG files.

usage: icons.py OUT_DIR
"""
import math
import struct
import sys
import zlib

BG = (29, 36, 48)
YELLOW = (255, 200, 40)
DARK = (62, 68, 80)
GLASS = (150, 200, 235)


def inside_box(x, y, x0, y0, x1, y1, r=0.0):
    cx, cy = min(max(x, x0 + r), x1 - r), min(max(y, y0 + r), y1 - r)
    return (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def near_segment(x, y, ax, ay, bx, by, w):
    dx, dy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy)))
    return math.hypot(x - ax - t * dx, y - ay - t * dy) <= w


def colour(x, y):
    """The picture in unit coordinates, y down."""
    if inside_box(x, y, 0.14, 0.66, 0.70, 0.80, 0.07):  # tracks
        return DARK
    if inside_box(x, y, 0.40, 0.36, 0.56, 0.52, 0.02):  # cab window
        return GLASS
    if inside_box(x, y, 0.36, 0.32, 0.60, 0.62, 0.03) or inside_box(x, y, 0.16, 0.50, 0.64, 0.66, 0.03):
        return YELLOW  # cab and house
    if near_segment(x, y, 0.58, 0.50, 0.74, 0.22, 0.04) or near_segment(x, y, 0.74, 0.22, 0.84, 0.50, 0.035):
        return YELLOW  # boom and stick
    if inside_box(x, y, 0.76, 0.50, 0.90, 0.62, 0.02):  # bucket
        return DARK
    return BG


def png(size, shrink=1.0):
    """shrink < 1 draws the picture smaller about its centre, on the same full-bleed
    background: a maskable icon's picture must stay inside the middle circle of
    radius 0.4 that every launcher mask keeps."""
    rows = []
    s = 3  # samples per axis
    for py in range(size):
        row = bytearray([0])
        for px in range(size):
            acc = [0, 0, 0]
            for sy in range(s):
                for sx in range(s):
                    u, v = (px + (sx + 0.5) / s) / size, (py + (sy + 0.5) / s) / size
                    c = colour((u - 0.52) / shrink + 0.52, (v - 0.51) / shrink + 0.51)
                    for i in range(3):
                        acc[i] += c[i]
            row += bytes(round(a / (s * s)) for a in acc)
        rows.append(bytes(row))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 2, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(b"".join(rows), 9)) + chunk(b"IEND", b""))


if __name__ == "__main__":
    out = sys.argv[1]
    for size in (192, 512):
        with open(f"{out}/icon-{size}.png", "wb") as f:
            f.write(png(size))
    with open(f"{out}/icon-maskable-512.png", "wb") as f:
        f.write(png(512, 0.62))
