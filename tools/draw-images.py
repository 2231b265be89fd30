#!/usr/bin/env python3
"""Draws the program's images into src/res/:
  Tavrel.ico  32 x 32, 16 colours: a white sheet with a folded top corner,
              grey text lines and a magenta pencil lying across it.
  Image2.bmp  32 x 32, 24-bit: red above, blue below, parted by a white band
              shaped like a peaked roof (the About box).
Run it again after changing a drawing: python3 tools/draw-images.py"""

import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
RES = os.path.join(HERE, "..", "src", "res")

# The standard 16-colour palette, as (red, green, blue).
PALETTE = [(0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0), (0, 0, 128), (128, 0, 128), (0, 128, 128),
           (192, 192, 192), (128, 128, 128), (255, 0, 0), (0, 255, 0), (255, 255, 0), (0, 0, 255),
           (255, 0, 255), (0, 255, 255), (255, 255, 255)]
BLACK, PURPLE, SILVER, GREY, YELLOW, MAGENTA, WHITE = 0, 5, 7, 8, 11, 13, 15
TRANSPARENT = None


def icon_pixels():
    size = 32
    pixels = [[TRANSPARENT] * size for _ in range(size)]
    left, right, top, bottom, fold = 5, 24, 2, 29, 7

    # The sheet, its corner folded down towards the page.
    for y in range(top, bottom + 1):
        for x in range(left, right + 1):
            if x - (right - fold) > y - top:
                continue  # cut-off corner
            edge = x in (left, right) or y in (top, bottom) or x - (right - fold) == y - top
            pixels[y][x] = BLACK if edge else WHITE
    for step in range(fold + 1):  # the folded flap
        for x in range(right - fold, right - fold + step + 1):
            pixels[top + step][x] = BLACK if x in (right - fold, right - fold + step) or step == fold else SILVER

    # Text lines.
    for y in range(12, 27, 3):
        for x in range(left + 3, right - 2):
            pixels[y][x] = GREY
    for x in range(left + 3, right - fold - 1):
        pixels[9][x] = GREY

    # The pencil, from its point at lower left to its end at upper right.
    def plot(x, y, colour):
        if 0 <= x < size and 0 <= y < size:
            pixels[y][x] = colour

    for t in range(0, 19):
        x, y = 10 + t, 28 - t
        if t < 2:
            plot(x, y, BLACK)  # lead
            plot(x + 1, y, BLACK if t == 0 else YELLOW)
        elif t < 5:
            for dx, dy in ((0, 0), (1, 0), (0, -1), (1, 1), (-1, 0)):
                plot(x + dx, y + dy, YELLOW)  # sharpened wood
        elif t < 17:
            plot(x - 1, y, BLACK)
            plot(x, y - 1, BLACK)
            plot(x, y, MAGENTA)
            plot(x + 1, y, MAGENTA)
            plot(x + 1, y + 1, PURPLE)
            plot(x + 2, y + 1, BLACK)
            plot(x + 1, y + 2, BLACK)
        else:
            for dx, dy in ((0, 0), (1, 0), (1, 1), (0, -1), (2, 1)):
                plot(x + dx, y + dy, SILVER)  # the band round the end
    return pixels


def write_icon(path, pixels):
    size = len(pixels)
    xor_rows, and_rows = [], []
    for row in reversed(pixels):  # bottom-up
        indices = [0 if p is TRANSPARENT else p for p in row]
        xor_rows.append(bytes((indices[i] << 4) | indices[i + 1] for i in range(0, size, 2)))
        mask_bits = "".join("1" if p is TRANSPARENT else "0" for p in row)
        and_rows.append(int(mask_bits, 2).to_bytes(size // 8, "big"))
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 4, 0, 0, 0, 0, 16, 0)
    palette = b"".join(struct.pack("<BBBB", b, g, r, 0) for r, g, b in PALETTE)
    image = header + palette + b"".join(xor_rows) + b"".join(and_rows)
    directory = struct.pack("<HHH", 0, 1, 1) + struct.pack("<BBBBHHII", size, size, 16, 0, 1, 4, len(image), 22)
    with open(path, "wb") as out:
        out.write(directory + image)


def roof_pixels():
    size = 32
    rows = []
    for y in range(size):
        row = []
        for x in range(size):
            roof = 6 + abs(x - 15.5) * 0.8  # top of the white band
            if y < roof:
                row.append((255, 0, 0))
            elif y < roof + 5:
                row.append((255, 255, 255))
            else:
                row.append((0, 0, 255))
        rows.append(row)
    return rows


def write_bitmap(path, rows):
    size = len(rows)
    data = b"".join(bytes(c for r, g, b in row for c in (b, g, r)) for row in reversed(rows))
    info = struct.pack("<IiiHHIIiiII", 40, size, size, 1, 24, 0, len(data), 2835, 2835, 0, 0)
    header = struct.pack("<2sIHHI", b"BM", 14 + len(info) + len(data), 0, 0, 14 + len(info))
    with open(path, "wb") as out:
        out.write(header + info + data)


if __name__ == "__main__":
    write_icon(os.path.join(RES, "Tavrel.ico"), icon_pixels())
    write_bitmap(os.path.join(RES, "Image2.bmp"), roof_pixels())
