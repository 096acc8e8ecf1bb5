#!/usr/bin/python3
"""Writes the demonstration store's item pictures (small GIF images drawn from
the shapes below) into examples/store/PIC/.  Plain Python: the GIF is
written with 9-bit LZW codes that are all literals, which every viewer reads."""

import struct

PALETTE = [(0, 0, 0), (0, 0, 170), (0, 170, 0), (0, 170, 170), (170, 0, 0), (170, 0, 170), (170, 85, 0),
           (170, 170, 170), (85, 85, 85), (85, 85, 255), (85, 255, 85), (85, 255, 255), (255, 85, 85),
           (255, 85, 255), (255, 255, 85), (255, 255, 255)] + [(0, 0, 0)] * 240

W, H = 64, 48

# Each picture: a list of filled rectangles (x0, y0, x1, y1, colour) on white.
PICTURES = {
    "MODEM.GIF": [(8, 18, 56, 34, 8), (10, 20, 54, 32, 7), (14, 28, 18, 30, 10), (22, 28, 26, 30, 12),
                  (30, 28, 34, 30, 14)],
    "DRIVE.GIF": [(10, 8, 54, 40, 8), (14, 12, 50, 36, 7), (28, 20, 36, 28, 0), (44, 32, 48, 34, 12)],
    "PRINTER.GIF": [(16, 6, 48, 18, 15), (8, 16, 56, 36, 8), (12, 20, 52, 32, 7), (16, 34, 48, 44, 15)],
    "MONITOR.GIF": [(8, 4, 56, 36, 8), (12, 8, 52, 32, 1), (28, 36, 36, 40, 8), (20, 40, 44, 44, 8)],
    "CDROM.GIF": [(12, 16, 52, 32, 8), (14, 18, 50, 30, 7), (18, 24, 46, 26, 0), (44, 27, 48, 29, 10)],
}


def pixels(shapes):
    grid = [[15] * W for _ in range(H)]
    for x0, y0, x1, y1, colour in shapes:
        for y in range(y0, y1):
            for x in range(x0, x1):
                grid[y][x] = colour
    return [p for row in grid for p in row]


def lzw_literals(data):
    """8-bit data as 9-bit codes, a clear code before every 254 literals so the
    code size never grows."""
    clear, end = 256, 257
    codes = []
    for i, p in enumerate(data):
        if i % 254 == 0:
            codes.append(clear)
        codes.append(p)
    codes.append(end)
    bits, nbits, out = 0, 0, bytearray()
    for code in codes:
        bits |= code << nbits
        nbits += 9
        while nbits >= 8:
            out.append(bits & 0xFF)
            bits >>= 8
            nbits -= 8
    if nbits:
        out.append(bits & 0xFF)
    return bytes(out)


def gif(shapes):
    out = bytearray(b"GIF89a" + struct.pack("<HHBBB", W, H, 0xF7, 0, 0))
    for r, g, b in PALETTE:
        out += bytes((r, g, b))
    out += b"," + struct.pack("<HHHHB", 0, 0, W, H, 0) + bytes([8])
    data = lzw_literals(pixels(shapes))
    for i in range(0, len(data), 255):
        chunk = data[i:i + 255]
        out += bytes([len(chunk)]) + chunk
    out += b"\x00;"
    return bytes(out)


if __name__ == "__main__":
    import os
    target = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "store", "PIC")
    for name, shapes in PICTURES.items():
        with open(os.path.join(target, name), "wb") as f:
            f.write(gif(shapes))
