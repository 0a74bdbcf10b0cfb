#!/usr/bin/env python3
"""Draws the placeholder pictures of the meeting panels (minutes and cloud disk) under the
resource names the code uses, into assets/: the back and home buttons with their hover looks,
the minutes' "more" button, the cloud disk's file-type icons and the loading animation (GIF).

Standard library only. Run from anywhere: python3 scripts/make_panel_art.py
"""
import math
import os
import struct
import zlib

ACCENT = (59, 153, 252, 255)
GREY = (153, 153, 153, 255)
CLEAR = (0, 0, 0, 0)


def png(size, pixel):
    rows = b"".join(
        b"\0" + b"".join(bytes(pixel(x + 0.5, y + 0.5)) for x in range(size))
        for y in range(size))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b""))


def chevron(colour):
    # A "<" of two strokes.
    def pixel(x, y):
        c = 12
        on = abs(y - c) < 7 and abs((x - 9) - abs(y - c)) < 1.6
        return colour if on else CLEAR
    return pixel


def house(colour):
    def pixel(x, y):
        roof = 4 <= y <= 12 and abs(x - 12) <= (y - 4) + 1
        body = 12 < y <= 20 and 6 <= x <= 18 and not (10 <= x <= 14 and y > 15)
        return colour if roof or body else CLEAR
    return pixel


def dots(x, y):
    on = any((x - cx) ** 2 + (y - 16) ** 2 <= 6 for cx in (8, 16, 24))
    return GREY if on else CLEAR


def file_icon(colour, folder=False):
    # A sheet with a folded corner (or a folder) in the type's colour.
    def pixel(x, y):
        if folder:
            tab = 8 <= y < 13 and 4 <= x < 20
            body = 13 <= y < 38 and 4 <= x < 41
            return colour if tab or body else CLEAR
        inside = 8 <= x < 37 and 3 <= y < 42 and not (x > 28 and y < 3 + (x - 28))
        return colour if inside else CLEAR
    return pixel


ICONS = {
    "clouddisk_icon_folder.png": ((246, 192, 72, 255), True),
    "clouddisk_icon_word.png": ((43, 87, 154, 255), False),
    "clouddisk_icon_ppt.png": ((210, 71, 38, 255), False),
    "clouddisk_icon_excel.png": ((33, 115, 70, 255), False),
    "clouddisk_icon_pdf.png": ((200, 30, 30, 255), False),
    "clouddisk_icon_picture.png": ((79, 193, 176, 255), False),
    "clouddisk_icon_unknown.png": ((153, 153, 153, 255), False),
}


def gif(size, frames):
    """An animated GIF of two colours (transparent, grey) whose frames are 0/1 pixel rows.
    Written with a clear code every two pixels so the LZW codes stay 3 bits wide."""
    def lzw(indexes):
        codes = []
        for i, value in enumerate(indexes):
            if i % 2 == 0:
                codes.append(4)
            codes.append(value)
        codes.append(5)
        bits, count, out = 0, 0, bytearray()
        for code in codes:
            bits |= code << count
            count += 3
            while count >= 8:
                out.append(bits & 0xFF)
                bits >>= 8
                count -= 8
        if count:
            out.append(bits & 0xFF)
        blocks = bytearray([2])
        for start in range(0, len(out), 255):
            part = out[start:start + 255]
            blocks += bytes([len(part)]) + part
        return bytes(blocks + b"\0")

    data = bytearray(b"GIF89a" + struct.pack("<HHBBB", size, size, 0xF1, 0, 0))
    data += bytes([0, 0, 0, 153, 153, 153, 0, 0, 0, 0, 0, 0])
    data += b"\x21\xff\x0bNETSCAPE2.0\x03\x01\x00\x00\x00"
    for frame in frames:
        data += b"\x21\xf9\x04\x09" + struct.pack("<H", 8) + b"\x00\x00"
        data += b"\x2c" + struct.pack("<HHHHB", 0, 0, size, size, 0)
        data += lzw(frame)
    return bytes(data + b"\x3b")


def spinner_frames(size, count):
    # A dot going round.
    frames = []
    for step in range(count):
        angle = 2 * math.pi * step / count
        hx, hy = size / 2 + size / 3 * math.cos(angle), size / 2 + size / 3 * math.sin(angle)
        frames.append([1 if math.hypot(x + 0.5 - hx, y + 0.5 - hy) <= 4 else 0
                       for y in range(size) for x in range(size)])
    return frames


def main():
    assets = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assets")

    def write(name, data):
        with open(os.path.join(assets, name), "wb") as out:
            out.write(data)

    write("back.png", png(24, chevron(GREY)))
    write("backSelected.png", png(24, chevron(ACCENT)))
    write("clouddisk_gohome.png", png(24, house(GREY)))
    write("clouddisk_gohome_hover.png", png(24, house(ACCENT)))
    write("meeting_minutes_more_hover.png", png(32, dots))
    for name, (colour, folder) in ICONS.items():
        write(name, png(45, file_icon(colour, folder)))
    write("loading.gif", gif(32, spinner_frames(32, 8)))


if __name__ == "__main__":
    main()
