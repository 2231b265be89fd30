#!/usr/bin/env python3
"""Draws the program's images into src/res/:
  Tavrel.ico  32 x 32, 16 colours: a white sheet with a folded top corner,
              grey text lines and a magenta pencil lying across it; beside
              it the same drawing, smoothed, in 32-bit colour for the sizes
              that Windows asks for at other scales (16, 20, 24, 40, 48, 64,
              and 256 as PNG).
  Image2.bmp  32 x 32, 24-bit: red above, blue below, parted by a white band
              shaped like a peaked roof (the About box); Image2_N.bmp the same
              for N x N, the box's picture at 125, 150, 175 and 200 %.
Run it again after changing a drawing: python3 tools/draw-images.py"""

import os
import struct
import zlib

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


ICON_SIZES = (16, 20, 24, 40, 48, 64, 256)
IMAGE2_SIZES = (40, 48, 56, 64)
SAMPLES = 4  # per pixel and axis, for the smoothed drawings


def smoothed(size, colour_at):
    """Each pixel the mean of SAMPLES x SAMPLES points of colour_at(x, y, stroke),
    which takes coordinates of the 32-pixel drawing and gives (r, g, b, alpha)."""
    unit = 32 / size
    stroke = max(1, round(size / 32)) * unit  # outlines stay at least a pixel wide
    rows = []
    for py in range(size):
        row = []
        for px in range(size):
            total = [0, 0, 0, 0]
            for sy in range(SAMPLES):
                for sx in range(SAMPLES):
                    r, g, b, a = colour_at((px + (sx + 0.5) / SAMPLES) * unit, (py + (sy + 0.5) / SAMPLES) * unit, stroke)
                    total = [total[0] + r * a, total[1] + g * a, total[2] + b * a, total[3] + a]
            alpha = total[3] / SAMPLES ** 2
            row.append(tuple(round(c / total[3]) if total[3] else 0 for c in total[:3]) + (round(alpha * 255),))
        rows.append(row)
    return rows


def colour(index, alpha=1):
    return PALETTE[index] + (alpha,)


def icon_colour_at(x, y, stroke):
    """The icon's drawing at a point of its 32-pixel grid, as the pixel art above draws it."""
    pencil = pencil_colour_at(x, y, stroke)
    if pencil:
        return pencil
    left, right, top, bottom, fold = 5, 25, 2, 30, 7
    corner = right - fold  # where the fold meets the top edge
    if not (left <= x < right and top <= y < bottom):
        return (0, 0, 0, 0)
    if x - corner > y - top + stroke:
        return (0, 0, 0, 0)  # the cut-off corner
    if x - corner > y - top - stroke and x > corner:
        return colour(BLACK)  # the fold's diagonal
    if corner <= x < corner + stroke and y < top + fold + stroke or corner <= x and top + fold <= y < top + fold + stroke:
        return colour(BLACK)  # the flap's two straight edges
    if x > corner and y < top + fold:
        return colour(SILVER)  # the flap
    if x < left + stroke or x >= right - stroke or y < top + stroke or y >= bottom - stroke:
        return colour(BLACK)
    lines = [(9, left + 3, corner - 1)] + [(row, left + 3, right - 3) for row in range(12, 27, 3)]
    if any(row <= y < row + stroke and start <= x < end for row, start, end in lines):
        return colour(GREY)
    return colour(WHITE)


def pencil_colour_at(x, y, _stroke):
    """The pencil lies from its point at (10, 28) up to its end at (29, 9)."""
    along = ((x - 10.5) - (y - 28.5)) / 2  # one step a pixel of the diagonal
    across = ((x - 10.5) + (y - 28.5)) / 2 + 0.5  # 0 on the pencil's upper edge, 2 on its lower
    edge = 0.5  # its outline, thin enough to leave the colour visible at 16 pixels
    if along < -0.5 or along > 19.5 or across < -edge or across > 2 + edge:
        return None
    if along < 2:
        return colour(BLACK) if abs(across - 1) < (along + 0.5) / 2.5 else None  # the lead
    if along < 5:
        return colour(YELLOW) if abs(across - 1) < 0.5 + (along - 2) / 4 else None  # sharpened wood
    if along >= 17:
        return colour(SILVER)  # the band round the end
    if across < edge or across > 2 - edge:
        return colour(BLACK)
    return colour(PURPLE) if across > 1.4 else colour(MAGENTA)


def icon_entry_32bit(rows):
    size = len(rows)
    data = b"".join(bytes(c for r, g, b, a in row for c in (b, g, r, a)) for row in reversed(rows))
    mask_rows = []
    for row in reversed(rows):
        bits = "".join("1" if a == 0 else "0" for r, g, b, a in row)
        bits += "0" * (-len(bits) % 32)  # rows of whole 32-bit words
        mask_rows.append(int(bits, 2).to_bytes(len(bits) // 8, "big"))
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    return header + data + b"".join(mask_rows)


def png(rows):
    size = len(rows)
    raw = b"".join(b"\0" + bytes(c for pixel in row for c in pixel) for row in rows)

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def icon_entry_16colours(pixels):
    size = len(pixels)
    xor_rows, and_rows = [], []
    for row in reversed(pixels):  # bottom-up
        indices = [0 if p is TRANSPARENT else p for p in row]
        xor_rows.append(bytes((indices[i] << 4) | indices[i + 1] for i in range(0, size, 2)))
        mask_bits = "".join("1" if p is TRANSPARENT else "0" for p in row)
        and_rows.append(int(mask_bits, 2).to_bytes(size // 8, "big"))
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 4, 0, 0, 0, 0, 16, 0)
    palette = b"".join(struct.pack("<BBBB", b, g, r, 0) for r, g, b in PALETTE)
    return header + palette + b"".join(xor_rows) + b"".join(and_rows)


def write_icon(path, entries):
    """entries: (size, colours, bits per pixel, image) in the order of the file."""
    directory = struct.pack("<HHH", 0, 1, len(entries))
    offset = len(directory) + 16 * len(entries)
    for size, colours, bits, image in entries:
        directory += struct.pack("<BBBBHHII", size % 256, size % 256, colours, 0, 1, bits, len(image), offset)
        offset += len(image)
    with open(path, "wb") as out:
        out.write(directory + b"".join(image for *_, image in entries))


def roof_colour_at(x, y, stroke):
    """The 32-pixel drawing below, at any point of its grid."""
    roof = 6.5 + abs(x - 16) * 0.8
    return (255, 0, 0, 1) if y < roof else (255, 255, 255, 1) if y < roof + 5 else (0, 0, 255, 1)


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
    data = b"".join(bytes(c for r, g, b, *_ in row for c in (b, g, r)) for row in reversed(rows))
    info = struct.pack("<IiiHHIIiiII", 40, size, size, 1, 24, 0, len(data), 2835, 2835, 0, 0)
    header = struct.pack("<2sIHHI", b"BM", 14 + len(info) + len(data), 0, 0, 14 + len(info))
    with open(path, "wb") as out:
        out.write(header + info + data)


if __name__ == "__main__":
    entries = [(32, 16, 4, icon_entry_16colours(icon_pixels()))]
    for size in ICON_SIZES:
        rows = smoothed(size, icon_colour_at)
        entries.append((size, 0, 32, png(rows) if size == 256 else icon_entry_32bit(rows)))
    write_icon(os.path.join(RES, "Tavrel.ico"), entries)
    write_bitmap(os.path.join(RES, "Image2.bmp"), roof_pixels())
    for size in IMAGE2_SIZES:
        write_bitmap(os.path.join(RES, f"Image2_{size}.bmp"), smoothed(size, roof_colour_at))
