#!/usr/bin/env python3
"""Writes the PDF documents of the media-source tests into media/: a US-letter page of coloured
shapes and text, the same page with a document script that runs when it opens, and a document
of three pages whose second is one blue square."""
import os

HERE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "media")

CONTENT = (b"1 0 0 rg 72 560 200 160 re f\n"
           b"0 0.6 0.2 rg 320 120 220 300 re f\n"
           b"0 0 1 RG 6 w 80 80 m 560 740 l S\n"
           b"BT /F1 48 Tf 0 g 72 460 Td (Velorin page) Tj ET\n")


def pdf(open_action=None, pages=(CONTENT,)):
    """One US-letter page per content stream. The first page is objects 3 and 4, the font 5 and
    the script 6; later pages follow them in pairs."""
    first_extra = 7 if open_action else 6
    page_numbers = [3] + [first_extra + 2 * i for i in range(len(pages) - 1)]
    objects = {
        1: b"<< /Type /Catalog /Pages 2 0 R" + (b" /OpenAction 6 0 R" if open_action else b"")
           + b" >>",
        2: b"<< /Type /Pages /Kids [%s] /Count %d >>"
           % (b" ".join(b"%d 0 R" % number for number in page_numbers), len(pages)),
        5: b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
    }
    if open_action:
        objects[6] = b"<< /S /JavaScript /JS (" + open_action + b") >>"
    for number, content in zip(page_numbers, pages):
        objects[number] = (b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents %d 0 R"
                           b" /Resources << /Font << /F1 5 0 R >> >> >>" % (number + 1))
        objects[number + 1] = b"<< /Length %d >>\nstream\n" % len(content) + content + b"endstream"
    out = b"%PDF-1.4\n"
    offsets = []
    for number in range(1, len(objects) + 1):
        offsets.append(len(out))
        out += b"%d 0 obj\n" % number + objects[number] + b"\nendobj\n"
    xref = len(out)
    out += b"xref\n0 %d\n0000000000 65535 f \n" % (len(objects) + 1)
    out += b"".join(b"%010d 00000 n \n" % offset for offset in offsets)
    out += b"trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (len(objects) + 1, xref)
    return out


def main():
    os.makedirs(HERE, exist_ok=True)
    files = {
        "letter.pdf": pdf(),
        "opening_script.pdf": pdf(b"app.alert\\('opened'\\); this.closeDoc\\(true\\);"),
        # Page 1 white, page 2 a blue square over the whole page, page 3 white again.
        "three_pages.pdf": pdf(pages=(b"BT /F1 48 Tf 0 g 72 460 Td (1) Tj ET\n",
                                      b"0 0 1 rg 0 0 612 792 re f\n",
                                      b"BT /F1 48 Tf 0 g 72 460 Td (3) Tj ET\n")),
    }
    for name, data in files.items():
        with open(os.path.join(HERE, name), "wb") as out:
            out.write(data)


if __name__ == "__main__":
    main()
