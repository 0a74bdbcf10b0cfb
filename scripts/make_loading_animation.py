#!/usr/bin/env python3
"""Draws the board's loading animation sprite sheet: twelve 64 x 64 spinner frames "1.png" to
"12.png" side by side, and the 504 x 312 failure picture "imageFail.png" below them, written as
assets/LoadingAnimation.png with its sheet assets/LoadingAnimation.json.

Standard library only. Run from anywhere: python3 scripts/make_loading_animation.py
"""
import json
import math
import os
import struct
import zlib

FRAME_SIZE = 64
FRAME_COUNT = 12
FAIL_WIDTH, FAIL_HEIGHT = 504, 312
ATLAS_WIDTH = FRAME_SIZE * FRAME_COUNT
ATLAS_HEIGHT = FRAME_SIZE + FAIL_HEIGHT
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

    def png(self):
        raw = b"".join(b"\0" + bytes(self.pixels[y * self.width * 4:(y + 1) * self.width * 4])
                       for y in range(self.height))

        def chunk(kind, data):
            body = kind + data
            return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

        header = struct.pack(">IIBBBBB", self.width, self.height, 8, 6, 0, 0, 0)
        return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
                chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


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
    sheet = {"frames": frames,
             "meta": {"image": ATLAS_NAME, "size": {"w": ATLAS_WIDTH, "h": ATLAS_HEIGHT}}}
    with open(os.path.join(assets, "LoadingAnimation.png"), "wb") as out:
        out.write(canvas.png())
    with open(os.path.join(assets, "LoadingAnimation.json"), "w") as out:
        json.dump(sheet, out, indent=2)
        out.write("\n")


if __name__ == "__main__":
    main()
