#!/usr/bin/env python3
"""Draws the board tools' placeholder pictures under the resource names the code uses: the pen
menu's kind buttons and size marks, the page bars' arrows, the page navigator's marks, the text
editor's size and clear marks, and the icons of the menus no window opens. Each name gets its own
glyph and colour at the size of the button that shows it.

Standard library only. Run from anywhere: python3 scripts/make_board_tool_assets.py
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_app_art import png  # noqa: E402

BLACK = (0x33, 0x33, 0x33, 255)
GREY = (0x99, 0x99, 0x99, 255)
LIGHT = (0xd8, 0xd8, 0xd8, 255)
BLUE = (0x3b, 0x99, 0xfc, 255)
WHITE = (255, 255, 255, 255)
RED = (0xe5, 0x39, 0x35, 255)
CLEAR = (0, 0, 0, 0)


def pen(u, v):
    return abs(u + v) < 0.22 and abs(u - v) < 1.3


def highlighter(u, v):
    return abs(u + v) < 0.45 and abs(u - v) < 1.1


def dot(radius):
    return lambda u, v: u * u + v * v < radius * radius


def ring(radius):
    return lambda u, v: abs(u * u + v * v - radius * radius) < 0.12 or dot(radius * 0.6)(u, v)


def chevron_left(u, v):
    return abs(abs(v) - (u + 0.3)) < 0.15 and -0.3 < u < 0.4


def chevron_right(u, v):
    return chevron_left(-u, v)


def chevron_up(u, v):
    return chevron_left(v, u)


def chevron_down(u, v):
    return chevron_left(-v, u)


def plus(u, v):
    return (abs(u) < 0.15 and abs(v) < 0.65) or (abs(v) < 0.15 and abs(u) < 0.65)


def minus(u, v):
    return abs(v) < 0.15 and abs(u) < 0.65


def cross(u, v):
    return abs(abs(u) - abs(v)) < 0.2 and abs(u) < 0.65


def big_a(u, v):
    return (abs(abs(u) * 2 - (v + 0.7)) < 0.25 and -0.7 < v < 0.7) or (abs(v - 0.2) < 0.1 and abs(u) < 0.4)


def small_a(u, v):
    return big_a(u * 1.5, v * 1.5)


def eraser(u, v):
    return abs(u - v) < 0.5 and abs(u + v) < 0.9


def page(u, v):
    return abs(u) < 0.55 and abs(v) < 0.75 and not (abs(u) < 0.4 and abs(v) < 0.6)


def bin_mark(u, v):
    body = abs(u) < 0.45 and -0.4 < v < 0.7 and not (abs(u) < 0.3 and -0.3 < v < 0.6)
    return body or (abs(v + 0.55) < 0.08 and abs(u) < 0.65)


def disk(u, v):
    return (abs(u) < 0.7 and abs(v) < 0.7) and not (abs(u) < 0.35 and -0.7 < v < -0.1)


def picture(u, v):
    frame = abs(u) < 0.75 and abs(v) < 0.6 and not (abs(u) < 0.6 and abs(v) < 0.45)
    return frame or (v > 0.1 and abs(u + 0.1) < v * 0.6)


def phone(u, v):
    return abs(u * u + v * v - 0.4) < 0.12 and u < 0.2


def camera(u, v):
    return (abs(u + 0.2) < 0.5 and abs(v) < 0.4) or (0.3 < u < 0.7 and abs(v) < (u - 0.3) + 0.15)


def microphone(u, v):
    return (u * u / 0.08 + (v + 0.2) ** 2 / 0.3 < 1) or (abs(u) < 0.08 and 0.3 < v < 0.7)


def gear(u, v):
    return ring(0.55)(u, v) or (abs(u) < 0.12 and abs(v) < 0.85) or (abs(v) < 0.12 and abs(u) < 0.85)


def glyph(width, height, colour, on_mark, background=CLEAR):
    def pixel(x, y):
        u, v = 2 * x / width - 1, 2 * y / height - 1
        return colour if on_mark(u, v) else background
    return width, height, pixel


def size_mark(index, colour):
    return glyph(24, 24, colour, dot(0.15 + 0.15 * index))


# name: (width, height, pixel), one row per picture.
PICTURES = {
    # Pen menu.
    **{f"size_{i}.png": size_mark(i, GREY) for i in range(1, 6)},
    **{f"size_{i}_selected.png": size_mark(i, BLUE) for i in range(1, 6)},
    # Document pager and board pager.
    "PrevPage.png": glyph(16, 16, BLACK, chevron_up),
    "PrevPageS.png": glyph(16, 16, BLUE, chevron_up),
    "NextPage.png": glyph(16, 16, BLACK, chevron_down),
    "NextPageS.png": glyph(16, 16, BLUE, chevron_down),
    "NewPage.png": glyph(16, 16, BLACK, plus),
    "NewPageS.png": glyph(16, 16, BLUE, plus),
    # Page navigator.
    # Text-block editor.
    "increase_font_size.png": glyph(16, 16, BLACK, big_a),
    "increase_font_size_hover.png": glyph(16, 16, BLUE, big_a),
    "increase_font_size_disabled.png": glyph(16, 16, LIGHT, big_a),
    "decrease_font_size.png": glyph(16, 16, BLACK, small_a),
    "decrease_font_size_hover.png": glyph(16, 16, BLUE, small_a),
    "decrease_font_size_disabled.png": glyph(16, 16, LIGHT, small_a),
    "clear_text.png": glyph(16, 16, BLACK, cross),
    "clear_text_hover.png": glyph(16, 16, BLUE, cross),
    "clear_text_disabled.png": glyph(16, 16, LIGHT, cross),
    # Main menu.
    "mpenb.png": glyph(30, 30, BLACK, pen),
    "mpenbS.png": glyph(30, 30, BLUE, pen),
    "Eraser.png": glyph(30, 30, BLACK, eraser),
    "EraserSelected.png": glyph(30, 30, BLUE, eraser),
    "Resource.png": glyph(30, 30, BLACK, page),
    "ResourceSelected.png": glyph(30, 30, BLUE, page),
    "image.png": glyph(30, 30, BLACK, picture),
    "imageselect.png": glyph(30, 30, BLUE, picture),
    "Oval 4.png": glyph(30, 30, BLUE, phone),
    # Audio menu and list rows.
    "cameraSelected.png": glyph(40, 40, BLUE, camera),
    "micSelect.png": glyph(40, 40, BLUE, microphone),
    "voiceclose.png": glyph(24, 24, RED, microphone),
    "config.png": glyph(30, 30, GREY, gear),
}


def main():
    assets = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assets")
    for name, (width, height, pixel) in PICTURES.items():
        with open(os.path.join(assets, name), "wb") as out:
            out.write(png(width, height, pixel))


if __name__ == "__main__":
    main()
