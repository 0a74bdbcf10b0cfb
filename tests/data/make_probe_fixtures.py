#!/usr/bin/env python3
"""Writes the small picture and document files of the size-probe tests into probe/."""
import os
import struct
import zlib

from fixture_files import pdf_document, write_files

HERE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "probe")


def png(width, height):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    rows = b"".join(b"\x00" + b"\x80\x40\x20" * width for _ in range(height))
    return (b"\x89PNG\r\n\x1a\n"
            + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(rows))
            + chunk(b"IEND", b""))


def png_header_only(width, height):
    ihdr = b"IHDR" + struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + struct.pack(">I", 13) + ihdr
            + struct.pack(">I", zlib.crc32(ihdr) & 0xFFFFFFFF))


def jpeg(width, height):
    """A greyscale baseline JPEG whose blocks are all flat: each block is one DC code and one
    end-of-block code, both the single one-bit code '0' of their Huffman tables."""
    def segment(marker, data):
        return b"\xff" + bytes([marker]) + struct.pack(">H", len(data) + 2) + data

    blocks = ((width + 7) // 8) * ((height + 7) // 8)
    bits = "00" * blocks
    bits += "1" * (-len(bits) % 8)
    scan = bytes(int(bits[i:i + 8], 2) for i in range(0, len(bits), 8)).replace(b"\xff", b"\xff\x00")
    single_code = bytes([1] + [0] * 15) + b"\x00"
    return (b"\xff\xd8"
            + segment(0xDB, b"\x00" + b"\x01" * 64)
            + segment(0xC0, struct.pack(">BHHB", 8, height, width, 1) + b"\x01\x11\x00")
            + segment(0xC4, b"\x00" + single_code)
            + segment(0xC4, b"\x10" + single_code)
            + segment(0xDA, b"\x01\x01\x00\x00\x3f\x00")
            + scan + b"\xff\xd9")


def pdf(width, height):
    objects = [
        b"<< /Type /Catalog /Pages 2 0 R >>",
        b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 %s %s] >>" % (width.encode(), height.encode()),
    ]
    return pdf_document(objects)


def main():
    write_files(HERE, {
        "picture_5x3.png": png(5, 3),
        "picture_16x8.jpg": jpeg(16, 8),
        "png_named.jpg": png(5, 3),
        "jpeg_named.png": jpeg(16, 8),
        "png_named.gif": png(5, 3),
        "truncated.png": png(5, 3)[:20],
        "truncated.jpg": jpeg(16, 8)[:12],
        "huge_header.png": png_header_only(100000, 100000),
        "huge_header.jpg": jpeg(60000, 8)[:200],
        "a4.pdf": pdf("595.28", "841.89"),
        "truncated.pdf": pdf("595.28", "841.89")[:40],
    })


if __name__ == "__main__":
    main()
