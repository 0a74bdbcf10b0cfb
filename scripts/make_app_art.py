#!/usr/bin/env python3
"""Draws the application's placeholder pictures under the resource names the code uses:
assets/default_avatar.png, a 64 x 64 grey head and shoulders on a light disc, and
assets/contacts_item_remove.png, a 24 x 24 grey cross on a light disc.

Standard library only. Run from anywhere: python3 scripts/make_app_art.py
"""
import os
import struct
import zlib

SIZE = 64


def png(width, height, pixel):
    rows = b"".join(
        b"\0" + b"".join(bytes(pixel(x + 0.5, y + 0.5)) for x in range(width))
        for y in range(height))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b""))


def avatar(x, y):
    centre = SIZE / 2
    if (x - centre) ** 2 + (y - centre) ** 2 > centre ** 2:
        return (0, 0, 0, 0)
    head = (x - centre) ** 2 + (y - 26) ** 2 <= 11 ** 2
    shoulders = y > 42 and (x - centre) ** 2 / 22 ** 2 + (y - 62) ** 2 / 20 ** 2 <= 1
    return (0x99, 0x99, 0x99, 255) if head or shoulders else (0xe6, 0xe6, 0xe6, 255)


def remove_icon(x, y):
    centre = 12
    if (x - centre) ** 2 + (y - centre) ** 2 > centre ** 2:
        return (0, 0, 0, 0)
    on_cross = abs(abs(x - centre) - abs(y - centre)) < 1.5 and abs(x - centre) < 6
    return (0x99, 0x99, 0x99, 255) if on_cross else (0xe6, 0xe6, 0xe6, 255)


def main():
    assets = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assets")
    with open(os.path.join(assets, "default_avatar.png"), "wb") as out:
        out.write(png(SIZE, SIZE, avatar))
    with open(os.path.join(assets, "contacts_item_remove.png"), "wb") as out:
        out.write(png(24, 24, remove_icon))


if __name__ == "__main__":
    main()
