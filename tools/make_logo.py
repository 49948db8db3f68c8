#!/usr/bin/env python3
"""Draws the phone logo (a phone with a signal arc beside the letter C) and
writes it as Logo.png, Logo.wbmp and Logo.bmp into the given folder. The
images in assets/Images were made with it; run it again after changing the
drawing."""
import struct
import sys
import zlib

W, H = 72, 36


def inside(x, y):
    """True where the logo is dark."""
    # The letter C: a thick ring open to the right.
    cx, cy, r_out, r_in = 17, 18, 15, 9
    d2 = (x - cx) ** 2 + (y - cy) ** 2
    if r_in ** 2 <= d2 <= r_out ** 2 and not (x > cx + 4 and abs(y - cy) < 7):
        return True
    # A phone: a rounded body with a screen cut out and three key rows.
    if 40 <= x <= 53 and 6 <= y <= 31:
        if (x in (40, 53)) and (y in (6, 31)):
            return False
        if 42 <= x <= 51 and 9 <= y <= 17:
            return False
        if y in (21, 25, 29) and x in (43, 44, 46, 47, 49, 50):
            return False
        return True
    # The aerial and two signal arcs.
    if x == 51 and 2 <= y <= 6:
        return True
    for r in (6, 10):
        d = ((x - 55) ** 2 + (y - 4) ** 2) ** 0.5
        if abs(d - r) < 1.0 and x > 56 and y < 12:
            return True
    return False


def colour(x, y):
    if not inside(x, y):
        return (255, 255, 255)
    return (30, 60, 150) if x < 34 else (20, 20, 20)


def png():
    raw = b"".join(b"\x00" + bytes(c for x in range(W) for c in colour(x, y)) for y in range(H))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", W, H, 8, 2, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def wbmp():
    # Type 0: no extended headers, one bit per pixel, 1 = white, rows padded to bytes.
    out = bytearray([0, 0, W, H])
    for y in range(H):
        row = 0
        bits = 0
        for x in range(W):
            row = (row << 1) | (0 if inside(x, y) else 1)
            bits += 1
            if bits == 8:
                out.append(row)
                row = bits = 0
        if bits:
            out.append(row << (8 - bits))
    return bytes(out)


def bmp():
    stride = (W * 3 + 3) & ~3
    pixels = bytearray()
    for y in reversed(range(H)):
        row = bytearray()
        for x in range(W):
            r, g, b = colour(x, y)
            row += bytes((b, g, r))
        pixels += row + b"\x00" * (stride - len(row))
    header = struct.pack("<2sIHHI", b"BM", 54 + len(pixels), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, W, H, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
    return header + info + bytes(pixels)


if __name__ == "__main__":
    folder = sys.argv[1] if len(sys.argv) > 1 else "."
    for name, data in (("Logo.png", png()), ("Logo.wbmp", wbmp()), ("Logo.bmp", bmp())):
        with open(f"{folder}/{name}", "wb") as f:
            f.write(data)
