#!/usr/bin/env python3
"""Writes the PDF documents of the media-source tests into media/: a US-letter page of coloured
shapes and text, and the same page with a document script that runs when it opens."""
import os

from fixture_files import pdf_document, write_files

HERE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "media")

CONTENT = (b"1 0 0 rg 72 560 200 160 re f\n"
           b"0 0.6 0.2 rg 320 120 220 300 re f\n"
           b"0 0 1 RG 6 w 80 80 m 560 740 l S\n"
           b"BT /F1 48 Tf 0 g 72 460 Td (Velorin page) Tj ET\n")


def pdf(open_action=None):
    objects = [
        b"<< /Type /Catalog /Pages 2 0 R" + (b" /OpenAction 6 0 R" if open_action else b"") + b" >>",
        b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R"
        b" /Resources << /Font << /F1 5 0 R >> >> >>",
        b"<< /Length %d >>\nstream\n" % len(CONTENT) + CONTENT + b"endstream",
        b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
    ]
    if open_action:
        objects.append(b"<< /S /JavaScript /JS (" + open_action + b") >>")
    return pdf_document(objects)


def main():
    write_files(HERE, {
        "letter.pdf": pdf(),
        "opening_script.pdf": pdf(b"app.alert\\('opened'\\); this.closeDoc\\(true\\);"),
    })


if __name__ == "__main__":
    main()
