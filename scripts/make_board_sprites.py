#!/usr/bin/env python3
"""Renders the board's sprite sheet: twelve 64 x 64 spinner frames "1.png" to "12.png" side by
side, the 504 x 312 failure picture "imageFail.png" below them, and the pictures of the views
around the widgets (handle bar parts, pop-up and its buttons, scale corner, action badges, the
standalone view's zoom bar), written as assets/LoadingAnimation.png with its sheet
assets/LoadingAnimation.json (the name the application registers the sheet under).

The buttons and badges carry Breeze icons (LGPL-3, see assets/BREEZE-LICENSE); the spinner, the
bar ends, the pop-up and the zoom bar are drawn shapes.

Run from anywhere after `scripts/setup --art`: python3 scripts/make_board_sprites.py
"""
import json
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from icon_art import Composer, require_tools  # noqa: E402

FRAME_SIZE = 64
FRAME_COUNT = 12
FAIL_WIDTH, FAIL_HEIGHT = 504, 312
ATLAS_WIDTH = 1024
ATLAS_HEIGHT = 536
# View pictures sit in rows below the failure picture and in a column at the right, two pixels
# apart so that filtering never samples a neighbour.
BUTTON_SIZE = 80
BUTTON_ROW_TOP = FRAME_SIZE + FAIL_HEIGHT
VIEW_ROW_TOP = BUTTON_ROW_TOP + BUTTON_SIZE
POPUP_LEFT = 920
GAP = 2
DARK = "#404040"
ACCENT = "#2d7ff9"
RED = "#d32f2f"
LIGHT = "#f2f2f2"
WHITE = "#ffffff"
BORDER = "#b0b0b0"
ATLAS_NAME = "LoadingAnimation.png"


def circle(sheet, cx, cy, r, fill, opacity=1.0):
    sheet.raw('<circle cx="%g" cy="%g" r="%g" fill="%s" fill-opacity="%g"/>' % (cx, cy, r, fill, opacity))


def rounded(sheet, x, y, w, h, r, fill, opacity=1.0, stroke=None):
    sheet.raw('<rect x="%g" y="%g" width="%g" height="%g" rx="%g" fill="%s" fill-opacity="%g" '
              'stroke="%s"/>' % (x, y, w, h, r, fill, opacity, stroke or "none"))


def spinner(sheet, left, step):
    # Twelve dots on a ring; the head dot is darkest and the tail fades out behind it.
    for dot in range(FRAME_COUNT):
        age = (step - dot) % FRAME_COUNT
        angle = 2 * math.pi * dot / FRAME_COUNT - math.pi / 2
        circle(sheet, left + FRAME_SIZE / 2 + 22 * math.cos(angle), FRAME_SIZE / 2 + 22 * math.sin(angle),
               4.5, DARK, 1.0 - age / FRAME_COUNT * 0.85)


def failure(sheet, top):
    # A grey panel with the theme's missing-picture mark.
    sheet.raw('<rect x="0" y="%d" width="%d" height="%d" fill="#e6e6e6"/>' % (top, FAIL_WIDTH, FAIL_HEIGHT))
    sheet.icon("status/image-missing", None, x=FAIL_WIDTH / 2, y=top + FAIL_HEIGHT / 2, box=128, fill=True)


# The pop-up's buttons: a light round face with the action's icon.
BUTTONS = [
    ("A+.png", "actions/format-font-size-more", DARK),
    ("A-.png", "actions/format-font-size-less", DARK),
    ("preview.png", "actions/view-fullscreen", DARK),
    ("delete.png", "actions/edit-delete", RED),
    ("edit.png", "actions/document-edit", ACCENT),
    ("reset.png", "actions/edit-reset", DARK),
    ("upPage.png", "actions/go-up", DARK),
    ("downPage.png", "actions/go-down", DARK),
    ("handleAdd.png", "actions/zoom-in", DARK),
    ("handleReduce.png", "actions/zoom-out", DARK),
    ("save.png", "actions/download", DARK),
]


def button(sheet, left, top, icon, colour):
    cx, cy = left + BUTTON_SIZE / 2, top + BUTTON_SIZE / 2
    circle(sheet, cx, cy, 34, BORDER)
    circle(sheet, cx, cy, 33, LIGHT)
    sheet.icon(icon, colour, x=cx, y=cy, box=44, marks=colour)


def badge(icon, colour, size):
    # An action badge: a white round face with the tool's icon.
    def draw(sheet, left, top):
        r = size / 2
        circle(sheet, left + r, top + r, r - 2, BORDER)
        circle(sheet, left + r, top + r, r - 3, WHITE)
        sheet.icon(icon, colour, x=left + r, y=top + r, box=size * 0.7, marks=colour)
    return draw


def bare(icon, size):
    # Scaled up from the theme's small design: a mark over the widget, not a button.
    def draw(sheet, left, top):
        sheet.icon(icon, DARK, x=left + size / 2, y=top + size / 2, box=size * 0.7, marks=DARK, fill=True)
    return draw


def bar_end(right_side):
    # The handle bar's rounded ends, 9 x 80: halves of an 18-wide rounded bar.
    def draw(sheet, left, top):
        x = left - 9 if right_side else left
        sheet.raw('<svg x="%d" y="%d" width="9" height="80" viewBox="%d %d 9 80">'
                  '<rect x="%d" y="%d" width="18" height="80" rx="9" fill="%s" fill-opacity="0.8"/></svg>'
                  % (left, top, left, top, x, top, WHITE))
    return draw


def scale_button(icon):
    def draw(sheet, left, top):
        circle(sheet, left + 27, top + 27, 26, WHITE)
        sheet.icon(icon, DARK, x=left + 27, y=top + 27, box=36, marks=DARK, fill=True)
    return draw


VIEW_PICTURES = [
    ("pen.png", 64, 64, badge("actions/draw-freehand", ACCENT, 64)),
    ("eraser.png", 64, 64, badge("actions/draw-eraser", "#e0607e", 64)),
    ("zoom.png", 50, 50, badge("actions/transform-scale", DARK, 50)),
    ("move.png", 60, 60, bare("actions/transform-move", 60)),
    ("more.png", 80, 80, bare("actions/view-more-horizontal-symbolic", 80)),
    ("left.png", 9, 80, bar_end(False)),
    ("right.png", 9, 80, bar_end(True)),
    ("background.png", 170, 80, lambda s, x, y: rounded(s, x, y, 170, 80, 16, DARK, 0.75)),
    ("scaleReduce.png", 54, 54, scale_button("actions/list-remove")),
    ("scaleAdd.png", 54, 54, scale_button("actions/list-add")),
]


def frame_entry(name, x, y, w, h):
    return {"filename": name, "frame": {"x": x, "y": y, "w": w, "h": h}}


def main():
    require_tools()
    assets = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assets")
    sheet = Composer(ATLAS_WIDTH, ATLAS_HEIGHT)
    frames = []
    for step in range(FRAME_COUNT):
        spinner(sheet, step * FRAME_SIZE, step)
        frames.append(frame_entry("%d.png" % (step + 1), step * FRAME_SIZE, 0, FRAME_SIZE, FRAME_SIZE))
    failure(sheet, FRAME_SIZE)
    frames.append(frame_entry("imageFail.png", 0, FRAME_SIZE, FAIL_WIDTH, FAIL_HEIGHT))
    left = 0
    for name, icon, colour in BUTTONS:
        button(sheet, left, BUTTON_ROW_TOP, icon, colour)
        frames.append(frame_entry(name, left, BUTTON_ROW_TOP, BUTTON_SIZE, BUTTON_SIZE))
        left += BUTTON_SIZE + GAP
    left = 0
    for name, w, h, draw in VIEW_PICTURES:
        draw(sheet, left, VIEW_ROW_TOP)
        frames.append(frame_entry(name, left, VIEW_ROW_TOP, w, h))
        left += w + GAP
    rounded(sheet, POPUP_LEFT + 0.5, 0.5, 99, 519, 12, WHITE, stroke=BORDER)
    frames.append(frame_entry("pop.png", POPUP_LEFT, 0, 100, 520))
    with open(os.path.join(assets, ATLAS_NAME), "wb") as out:
        out.write(sheet.png())
    with open(os.path.join(assets, "LoadingAnimation.json"), "w") as out:
        json.dump({"frames": frames, "meta": {"image": ATLAS_NAME, "size": {"w": ATLAS_WIDTH, "h": ATLAS_HEIGHT}}},
                  out, indent=2)
        out.write("\n")


if __name__ == "__main__":
    main()
