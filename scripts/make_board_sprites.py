#!/usr/bin/env python3
"""Draws the board's sprite sheet: twelve 64 x 64 spinner frames "1.png" to "12.png" side by
side, the 504 x 312 failure picture "imageFail.png" below them, and the pictures of the views
around the widgets (handle bar parts, pop-up and its buttons, scale corner, action badges, the
standalone view's zoom bar), written as assets/LoadingAnimation.png with its sheet
assets/LoadingAnimation.json (the name the application registers the sheet under).

Standard library only. Run from anywhere: python3 scripts/make_board_sprites.py
"""
import json
import math
import os
import struct
import zlib

FRAME_SIZE = 64
FRAME_COUNT = 12
FAIL_WIDTH, FAIL_HEIGHT = 504, 312
ATLAS_WIDTH = 1024
ATLAS_HEIGHT = 536
# View pictures sit in rows below the failure picture and in a column at the right, two pixels
# apart so that filtering never samples a neighbour.
BUTTON_ROW_TOP = FRAME_SIZE + FAIL_HEIGHT
VIEW_ROW_TOP = BUTTON_ROW_TOP + 80
POPUP_LEFT = 920
GAP = 2
DARK = (0x40, 0x40, 0x40)
ACCENT = (0x2d, 0x7f, 0xf9)
RED = (0xd3, 0x2f, 0x2f)
LIGHT = (0xf2, 0xf2, 0xf2)
WHITE = (0xff, 0xff, 0xff)
BORDER = (0xb0, 0xb0, 0xb0)
ATLAS_NAME = "LoadingAnimation.png"


class Canvas:
    def __init__(self, width, height):
        self.width, self.height = width, height
        self.pixels = bytearray(width * height * 4)

    def blend(self, x, y, rgb, alpha):
        if not (0 <= x < self.width and 0 <= y < self.height) or alpha <= 0:
            return
        i = (y * self.width + x) * 4
        old_alpha = self.pixels[i + 3] / 255.0
        out_alpha = alpha + old_alpha * (1 - alpha)
        for c in range(3):
            old = self.pixels[i + c] * old_alpha * (1 - alpha)
            self.pixels[i + c] = round((rgb[c] * alpha + old) / out_alpha)
        self.pixels[i + 3] = round(out_alpha * 255)

    def disc(self, cx, cy, radius, rgb, opacity=1.0):
        # Anti-aliased by the distance of each pixel centre from the edge.
        for y in range(int(cy - radius - 1), int(cy + radius + 2)):
            for x in range(int(cx - radius - 1), int(cx + radius + 2)):
                d = math.hypot(x + 0.5 - cx, y + 0.5 - cy)
                coverage = min(1.0, max(0.0, radius + 0.5 - d))
                self.blend(x, y, rgb, coverage * opacity)

    def rect(self, x0, y0, x1, y1, rgb, opacity=1.0):
        for y in range(y0, y1):
            for x in range(x0, x1):
                self.blend(x, y, rgb, opacity)

    def line(self, x0, y0, x1, y1, width, rgb):
        steps = int(math.hypot(x1 - x0, y1 - y0))
        for s in range(steps + 1):
            t = s / steps
            self.disc(x0 + (x1 - x0) * t, y0 + (y1 - y0) * t, width / 2, rgb)

    def polygon(self, points, rgb, opacity=1.0):
        # Coverage from 4 x 4 samples per pixel.
        xs = [p[0] for p in points]
        ys = [p[1] for p in points]
        for y in range(int(min(ys)), int(max(ys)) + 1):
            for x in range(int(min(xs)), int(max(xs)) + 1):
                inside = sum(inside_polygon(points, x + (i + 0.5) / 4, y + (j + 0.5) / 4)
                             for i in range(4) for j in range(4))
                self.blend(x, y, rgb, inside / 16 * opacity)

    def rounded_rect(self, x0, y0, x1, y1, radius, rgb, opacity=1.0):
        for y in range(int(y0), int(y1)):
            for x in range(int(x0), int(x1)):
                cx = min(max(x + 0.5, x0 + radius), x1 - radius)
                cy = min(max(y + 0.5, y0 + radius), y1 - radius)
                d = math.hypot(x + 0.5 - cx, y + 0.5 - cy)
                self.blend(x, y, rgb, min(1.0, max(0.0, radius + 0.5 - d)) * opacity)

    def ring(self, cx, cy, radius, width, rgb, start=0.0, end=2 * math.pi):
        steps = max(8, int(radius * (end - start)))
        for s in range(steps + 1):
            a = start + (end - start) * s / steps
            self.disc(cx + radius * math.cos(a), cy + radius * math.sin(a), width / 2, rgb)

    def png(self):
        raw = b"".join(b"\0" + bytes(self.pixels[y * self.width * 4:(y + 1) * self.width * 4])
                       for y in range(self.height))

        def chunk(kind, data):
            body = kind + data
            return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

        header = struct.pack(">IIBBBBB", self.width, self.height, 8, 6, 0, 0, 0)
        return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
                chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def inside_polygon(points, x, y):
    inside = False
    for (x0, y0), (x1, y1) in zip(points, points[1:] + points[:1]):
        if (y0 > y) != (y1 > y) and x < x0 + (y - y0) * (x1 - x0) / (y1 - y0):
            inside = not inside
    return inside


def draw_spinner(canvas, left, step):
    # Twelve dots on a ring; the head dot is darkest and the tail fades out behind it.
    centre = left + FRAME_SIZE / 2, FRAME_SIZE / 2
    for dot in range(FRAME_COUNT):
        age = (step - dot) % FRAME_COUNT
        angle = 2 * math.pi * dot / FRAME_COUNT - math.pi / 2
        x = centre[0] + 22 * math.cos(angle)
        y = centre[1] + 22 * math.sin(angle)
        canvas.disc(x, y, 4.5, (0x40, 0x40, 0x40), 1.0 - age / FRAME_COUNT * 0.85)


def draw_failure(canvas, top):
    # A grey panel with a picture frame crossed out in red.
    canvas.rect(0, top, FAIL_WIDTH, top + FAIL_HEIGHT, (0xe6, 0xe6, 0xe6))
    cx, cy = FAIL_WIDTH // 2, top + FAIL_HEIGHT // 2
    canvas.rect(cx - 80, cy - 60, cx + 80, cy + 60, (0x9e, 0x9e, 0x9e))
    canvas.rect(cx - 72, cy - 52, cx + 72, cy + 52, (0xf5, 0xf5, 0xf5))
    canvas.disc(cx - 36, cy - 20, 12, (0x9e, 0x9e, 0x9e))
    canvas.line(cx - 56, cy + 40, cx - 8, cy - 4, 6, (0x9e, 0x9e, 0x9e))
    canvas.line(cx - 8, cy - 4, cx + 56, cy + 40, 6, (0x9e, 0x9e, 0x9e))
    canvas.line(cx - 44, cy - 44, cx + 44, cy + 44, 10, (0xd3, 0x2f, 0x2f))
    canvas.line(cx + 44, cy - 44, cx - 44, cy + 44, 10, (0xd3, 0x2f, 0x2f))


def plus(canvas, cx, cy, half, width, rgb, vertical=True):
    canvas.line(cx - half, cy, cx + half, cy, width, rgb)
    if vertical:
        canvas.line(cx, cy - half, cx, cy + half, width, rgb)


def letter_a(canvas, cx, cy, rgb):
    canvas.line(cx - 14, cy + 16, cx, cy - 16, 5, rgb)
    canvas.line(cx, cy - 16, cx + 14, cy + 16, 5, rgb)
    canvas.line(cx - 8, cy + 4, cx + 8, cy + 4, 4, rgb)


def pencil(canvas, x, y, size, rgb):
    # From the lower-left tip up to the right, as one writes.
    s = size / 64
    canvas.line(x + 24 * s, y + 40 * s, x + 48 * s, y + 16 * s, 12 * s, rgb)
    canvas.polygon([(x + 14 * s, y + 50 * s), (x + 18 * s, y + 36 * s), (x + 28 * s, y + 46 * s)],
                   DARK)


def magnifier(canvas, cx, cy, rgb, with_plus):
    canvas.ring(cx - 4, cy - 4, 14, 4, rgb)
    canvas.line(cx + 7, cy + 7, cx + 18, cy + 18, 6, rgb)
    plus(canvas, cx - 4, cy - 4, 7, 3, rgb, with_plus)


def button(canvas, left, top, glyph):
    # Every pop-up button: a light round face with its glyph in the middle.
    cx, cy = left + 40, top + 40
    canvas.disc(cx, cy, 34, BORDER)
    canvas.disc(cx, cy, 33, LIGHT)
    glyph(canvas, cx, cy)


def glyph_delete(canvas, cx, cy):
    canvas.rect(cx - 12, cy - 8, cx + 12, cy + 18, RED)
    canvas.line(cx - 17, cy - 13, cx + 17, cy - 13, 4, RED)
    canvas.rect(cx - 5, cy - 19, cx + 5, cy - 14, RED)
    for dx in (-6, 0, 6):
        canvas.line(cx + dx, cy - 3, cx + dx, cy + 13, 2, LIGHT)


def glyph_preview(canvas, cx, cy):
    # Four corners pointing out: open the widget on its own.
    for sx in (-1, 1):
        for sy in (-1, 1):
            canvas.line(cx + sx * 18, cy + sy * 18, cx + sx * 8, cy + sy * 18, 4, DARK)
            canvas.line(cx + sx * 18, cy + sy * 18, cx + sx * 18, cy + sy * 8, 4, DARK)


def glyph_reset(canvas, cx, cy):
    canvas.ring(cx, cy, 15, 4, DARK, -math.pi * 0.35, math.pi * 1.45)
    tip_x, tip_y = cx + 15 * math.cos(-math.pi * 0.35), cy + 15 * math.sin(-math.pi * 0.35)
    canvas.polygon([(tip_x - 9, tip_y - 7), (tip_x + 7, tip_y - 3), (tip_x - 2, tip_y + 10)], DARK)


def glyph_page(up):
    def draw(canvas, cx, cy):
        d = -1 if up else 1
        canvas.polygon([(cx - 16, cy - 8 * d), (cx + 16, cy - 8 * d), (cx, cy + 12 * d)], DARK)
    return draw


def glyph_save(canvas, cx, cy):
    canvas.line(cx, cy - 18, cx, cy + 4, 5, DARK)
    canvas.polygon([(cx - 11, cy - 2), (cx + 11, cy - 2), (cx, cy + 11)], DARK)
    canvas.line(cx - 18, cy + 10, cx - 18, cy + 18, 4, DARK)
    canvas.line(cx - 18, cy + 18, cx + 18, cy + 18, 4, DARK)
    canvas.line(cx + 18, cy + 18, cx + 18, cy + 10, 4, DARK)


BUTTONS = [
    ("A+.png", lambda c, x, y: (letter_a(c, x - 6, y, DARK), plus(c, x + 16, y - 10, 6, 3, ACCENT))),
    ("A-.png", lambda c, x, y: (letter_a(c, x - 6, y, DARK),
                                plus(c, x + 16, y - 10, 6, 3, ACCENT, False))),
    ("preview.png", glyph_preview),
    ("delete.png", glyph_delete),
    ("edit.png", lambda c, x, y: pencil(c, x - 28, y - 30, 56, ACCENT)),
    ("reset.png", glyph_reset),
    ("upPage.png", glyph_page(True)),
    ("downPage.png", glyph_page(False)),
    ("handleAdd.png", lambda c, x, y: magnifier(c, x, y, DARK, True)),
    ("handleReduce.png", lambda c, x, y: magnifier(c, x, y, DARK, False)),
    ("save.png", glyph_save),
]


def badge_face(canvas, left, top):
    canvas.disc(left + 32, top + 32, 30, BORDER)
    canvas.disc(left + 32, top + 32, 29, WHITE)


def draw_pen(canvas, left, top):
    badge_face(canvas, left, top)
    pencil(canvas, left, top, 64, ACCENT)


def draw_eraser(canvas, left, top):
    badge_face(canvas, left, top)
    cx, cy = left + 32, top + 32
    body = [(cx - 20, cy + 6), (cx + 2, cy - 16), (cx + 18, cy), (cx - 4, cy + 22)]
    canvas.polygon(body, (0xf4, 0x8f, 0xb1))
    canvas.polygon([(cx - 20, cy + 6), (cx - 9, cy - 5), (cx + 7, cy + 11), (cx - 4, cy + 22)],
                   (0x90, 0xa4, 0xae))


def draw_zoom(canvas, left, top):
    # The selection rectangle's scale corner: a diagonal double arrow.
    canvas.disc(left + 25, top + 25, 23, BORDER)
    canvas.disc(left + 25, top + 25, 22, WHITE)
    a, b = (left + 14, top + 14), (left + 36, top + 36)
    canvas.line(a[0] + 4, a[1] + 4, b[0] - 4, b[1] - 4, 3, DARK)
    canvas.polygon([a, (a[0] + 11, a[1]), (a[0], a[1] + 11)], DARK)
    canvas.polygon([b, (b[0] - 11, b[1]), (b[0], b[1] - 11)], DARK)


def draw_move(canvas, left, top):
    cx, cy = left + 30, top + 30
    canvas.line(cx - 20, cy, cx + 20, cy, 4, DARK)
    canvas.line(cx, cy - 20, cx, cy + 20, 4, DARK)
    for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1)):
        tip = (cx + 26 * dx, cy + 26 * dy)
        side = (dy * 8, dx * 8)
        base = (cx + 17 * dx, cy + 17 * dy)
        canvas.polygon([tip, (base[0] + side[0], base[1] + side[1]),
                        (base[0] - side[0], base[1] - side[1])], DARK)


def draw_more(canvas, left, top):
    for dx in (-16, 0, 16):
        canvas.disc(left + 40 + dx, top + 40, 5, DARK)


def draw_bar_end(canvas, left, top, right_side):
    # The handle bar's rounded ends, 9 x 80.
    x0, x1 = (left - 9, left + 9) if right_side else (left, left + 18)
    for y in range(top, top + 80):
        for x in range(left, left + 9):
            cx = min(max(x + 0.5, x0 + 9), x1 - 9)
            cy = min(max(y + 0.5, top + 9), top + 80 - 9)
            d = math.hypot(x + 0.5 - cx, y + 0.5 - cy)
            canvas.blend(x, y, WHITE, min(1.0, max(0.0, 9.5 - d)) * 0.8)


def draw_popup(canvas, left, top):
    canvas.rounded_rect(left, top, left + 100, top + 520, 12, BORDER)
    canvas.rounded_rect(left + 1, top + 1, left + 99, top + 519, 11, WHITE)


def draw_zoom_bar(canvas, left, top):
    canvas.rounded_rect(left, top, left + 170, top + 80, 16, DARK, 0.75)


def draw_scale_button(with_plus):
    def draw(canvas, left, top):
        canvas.disc(left + 27, top + 27, 26, WHITE)
        plus(canvas, left + 27, top + 27, 12, 5, DARK, with_plus)
    return draw


VIEW_PICTURES = [
    ("pen.png", 64, 64, draw_pen),
    ("eraser.png", 64, 64, draw_eraser),
    ("zoom.png", 50, 50, draw_zoom),
    ("move.png", 60, 60, draw_move),
    ("more.png", 80, 80, draw_more),
    ("left.png", 9, 80, lambda c, x, y: draw_bar_end(c, x, y, False)),
    ("right.png", 9, 80, lambda c, x, y: draw_bar_end(c, x, y, True)),
    ("background.png", 170, 80, draw_zoom_bar),
    ("scaleReduce.png", 54, 54, draw_scale_button(False)),
    ("scaleAdd.png", 54, 54, draw_scale_button(True)),
]


def frame_entry(name, x, y, w, h):
    return {"filename": name, "frame": {"x": x, "y": y, "w": w, "h": h}}


def draw_view_pictures(canvas):
    frames = []
    left = 0
    for name, glyph in BUTTONS:
        button(canvas, left, BUTTON_ROW_TOP, glyph)
        frames.append(frame_entry(name, left, BUTTON_ROW_TOP, 80, 80))
        left += 80 + GAP
    left = 0
    for name, w, h, draw in VIEW_PICTURES:
        draw(canvas, left, VIEW_ROW_TOP)
        frames.append(frame_entry(name, left, VIEW_ROW_TOP, w, h))
        left += w + GAP
    draw_popup(canvas, POPUP_LEFT, 0)
    frames.append(frame_entry("pop.png", POPUP_LEFT, 0, 100, 520))
    return frames


def main():
    assets = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assets")
    canvas = Canvas(ATLAS_WIDTH, ATLAS_HEIGHT)
    frames = []
    for step in range(FRAME_COUNT):
        draw_spinner(canvas, step * FRAME_SIZE, step)
        frames.append({"filename": "%d.png" % (step + 1),
                       "frame": {"x": step * FRAME_SIZE, "y": 0, "w": FRAME_SIZE, "h": FRAME_SIZE}})
    draw_failure(canvas, FRAME_SIZE)
    frames.append({"filename": "imageFail.png",
                   "frame": {"x": 0, "y": FRAME_SIZE, "w": FAIL_WIDTH, "h": FAIL_HEIGHT}})
    frames.extend(draw_view_pictures(canvas))
    sheet = {"frames": frames,
             "meta": {"image": ATLAS_NAME, "size": {"w": ATLAS_WIDTH, "h": ATLAS_HEIGHT}}}
    with open(os.path.join(assets, "LoadingAnimation.png"), "wb") as out:
        out.write(canvas.png())
    with open(os.path.join(assets, "LoadingAnimation.json"), "w") as out:
        json.dump(sheet, out, indent=2)
        out.write("\n")


if __name__ == "__main__":
    main()
