#!/usr/bin/env python3
"""Draws the meeting panels' placeholder pictures under the resource names the code uses: the
edit, confirm and cancel marks of the one-line editor, the back and search marks of the
invitation dialog, the profile card's action icons, the request panel's switch backgrounds and
the three board colour schemes (176 x 134, the scheme's background with a stroke of its ink).

Standard library only. Run from anywhere: python3 scripts/make_panel_art.py
"""
import math
import os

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
}


def main():
    assets = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assets")

    def write(name, data):
        with open(os.path.join(assets, name), "wb") as out:
            out.write(data)

    for name, (size, pixel) in PICTURES.items():
        write(name, png(size, size, pixel))
    write("notification_btn_close.png", png(330, 60, lambda x, y: ACCENT if y >= 20 else CLEAR))
    write("notification_btn_open.png", png(330, 40, flat((255, 255, 255, 255))))
    write("theme_green.png", png(176, 134, scheme((0x1f, 0x79, 0x5e, 255), (255, 255, 255, 255))))
    write("theme_light.png", png(176, 134, scheme((0xf5, 0xf5, 0xf5, 255), (0, 0, 0, 255))))
    write("theme_dark.png", png(176, 134, scheme((0x21, 0x21, 0x21, 255), (255, 255, 255, 255))))


if __name__ == "__main__":
    main()
