#!/usr/bin/env python3
"""Draws the meeting panels' placeholder pictures under the resource names the code uses: the
edit, confirm and cancel marks of the one-line editor, the back and search marks of the
invitation dialog, the profile card's action icons, the request panel's switch backgrounds and
the three board colour schemes (176 x 134, the scheme's background with a stroke of its ink), the
minutes' "more" button and loading animation (a GIF), and the cloud disk's home button and
file-type icons.

Standard library only. Run from anywhere: python3 scripts/make_panel_art.py
"""
import math
import os
import struct

from make_app_art import png

GREY = (0x99, 0x99, 0x99, 255)
ACCENT = (79, 193, 176, 255)
CLEAR = (0, 0, 0, 0)


def mark(size, colour, on_mark):
    """A mark of the given colour where on_mark(u, v) holds, u and v from -1 to 1."""
    def pixel(x, y):
        u, v = 2 * x / size - 1, 2 * y / size - 1
        return colour if on_mark(u, v) else CLEAR
    return pixel


def cross(u, v):
    return abs(abs(u) - abs(v)) < 0.15 and abs(u) < 0.6


def tick(u, v):
    return (abs(v - (u + 0.1)) < 0.15 and -0.6 < u < -0.1) or \
        (abs(v + (u - 0.1) * 1.4 - 0.1) < 0.15 and -0.2 < u < 0.6)


def pencil(u, v):
    return abs(u + v) < 0.2 and abs(u - v) < 1.3


def chevron(u, v):
    return abs(abs(v) - (u + 0.3)) < 0.15 and -0.3 < u < 0.4


def lens(u, v):
    ring = abs((u + 0.15) ** 2 + (v + 0.15) ** 2 - 0.2) < 0.08
    handle = abs(u - v) < 0.15 and 0.25 < u < 0.7
    return ring or handle


def bell(u, v):
    return (u * u + (v + 0.1) ** 2 < 0.35 and v < 0.4) or (u * u + (v - 0.6) ** 2 < 0.03)


def exit_mark(u, v):
    door = (abs(u + 0.3) < 0.45 and abs(v) < 0.7) and not (abs(u + 0.3) < 0.3 and abs(v) < 0.55)
    arrow = abs(v) < 0.1 and -0.1 < u < 0.7
    return door or arrow


def presenter(colour):
    def on_mark(u, v):
        return u * u + (v + 0.35) ** 2 < 0.08 or (v > 0.05 and u * u / 0.3 + (v - 0.6) ** 2 / 0.3 < 1)
    return mark(40, colour, on_mark)


def house(colour):
    def pixel(x, y):
        roof = 4 <= y <= 12 and abs(x - 12) <= (y - 4) + 1
        body = 12 < y <= 20 and 6 <= x <= 18 and not (10 <= x <= 14 and y > 15)
        return colour if roof or body else CLEAR
    return pixel


def dots(x, y):
    return GREY if any((x - cx) ** 2 + (y - 16) ** 2 <= 6 for cx in (8, 16, 24)) else CLEAR


def file_icon(colour, folder=False):
    """A sheet with a folded corner (or a folder) in the file type's colour, 45 x 45."""
    def pixel(x, y):
        if folder:
            return colour if (8 <= y < 13 and 4 <= x < 20) or (13 <= y < 38 and 4 <= x < 41) \
                else CLEAR
        inside = 8 <= x < 37 and 3 <= y < 42 and not (x > 28 and y < 3 + (x - 28))
        return colour if inside else CLEAR
    return pixel


def gif(size, frames):
    """An endless animated GIF of two colours (transparent, grey) from frames of 0/1 pixels, with
    a clear code every two pixels so that every LZW code stays 3 bits wide."""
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


FILE_ICONS = {
    "clouddisk_icon_folder.png": ((246, 192, 72, 255), True),
    "clouddisk_icon_word.png": ((43, 87, 154, 255), False),
    "clouddisk_icon_ppt.png": ((210, 71, 38, 255), False),
    "clouddisk_icon_excel.png": ((33, 115, 70, 255), False),
    "clouddisk_icon_pdf.png": ((200, 30, 30, 255), False),
    "clouddisk_icon_picture.png": ((79, 193, 176, 255), False),
    "clouddisk_icon_unknown.png": ((153, 153, 153, 255), False),
}


def flat(colour):
    return lambda x, y: colour


def scheme(background, ink):
    def pixel(x, y):
        on_stroke = abs(y - (67 + 25 * math.sin(x / 20))) < 3 and 30 < x < 146
        return ink if on_stroke else background
    return pixel


PICTURES = {
    "edit.png": (22, mark(22, GREY, pencil)),
    "edit_hover.png": (22, mark(22, ACCENT, pencil)),
    "edit_confirm.png": (22, mark(22, GREY, tick)),
    "edit_confirm_hover.png": (22, mark(22, ACCENT, tick)),
    "edit_cancel.png": (22, mark(22, GREY, cross)),
    "edit_cancel_hover.png": (22, mark(22, ACCENT, cross)),
    "back.png": (20, mark(20, GREY, lambda u, v: chevron(-u, v))),
    "backSelected.png": (20, mark(20, ACCENT, lambda u, v: chevron(-u, v))),
    "search.png": (16, mark(16, GREY, lens)),
    "remind.png": (24, mark(24, ACCENT, bell)),
    "kickout.png": (24, mark(24, (255, 58, 58, 255), exit_mark)),
    "designate_presenter_off.png": (40, presenter(GREY)),
    "designate_presenter_on.png": (40, presenter(ACCENT)),
    "clouddisk_gohome.png": (24, house(GREY)),
    "clouddisk_gohome_hover.png": (24, house((59, 153, 252, 255))),
    "meeting_minutes_more_hover.png": (32, dots),
}


def main():
    assets = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assets")

    def write(name, data):
        with open(os.path.join(assets, name), "wb") as out:
            out.write(data)

    for name, (size, pixel) in PICTURES.items():
        write(name, png(size, size, pixel))
    for name, (colour, folder) in FILE_ICONS.items():
        write(name, png(45, 45, file_icon(colour, folder)))
    write("loading.gif", gif(32, spinner_frames(32, 8)))
    write("notification_btn_close.png", png(330, 60, lambda x, y: ACCENT if y >= 20 else CLEAR))
    write("notification_btn_open.png", png(330, 40, flat((255, 255, 255, 255))))
    write("theme_green.png", png(176, 134, scheme((0x1f, 0x79, 0x5e, 255), (255, 255, 255, 255))))
    write("theme_light.png", png(176, 134, scheme((0xf5, 0xf5, 0xf5, 255), (0, 0, 0, 255))))
    write("theme_dark.png", png(176, 134, scheme((0x21, 0x21, 0x21, 255), (255, 255, 255, 255))))


if __name__ == "__main__":
    main()
