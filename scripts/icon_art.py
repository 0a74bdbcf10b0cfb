"""Pictures from the Breeze icon theme, recoloured and composed into SVG documents that
rsvg-convert renders to PNG at their exact size.

An icon is named by its theme folder and name ("actions/draw-freehand"); the design size drawn is
the largest the theme has that fits the box, placed on whole pixels, so that the theme's pixel grid
stays sharp. Monochrome icons take one colour for their text-coloured parts; the theme's red and
green marks (a slash through a muted microphone) keep theirs unless a colour is given for them.

Needs rsvg-convert (librsvg2-bin) and the theme (breeze-icon-theme); the theme's folder may be set
in BREEZE_ICONS. Only regenerating the pictures needs them: the built program loads the PNGs.
"""
import os
import re
import shutil
import subprocess
import xml.etree.ElementTree as ET

SVG_NS = "http://www.w3.org/2000/svg"
XLINK_NS = "http://www.w3.org/1999/xlink"
ET.register_namespace("", SVG_NS)
ET.register_namespace("xlink", XLINK_NS)

THEME = os.environ.get("BREEZE_ICONS", "/usr/share/icons/breeze")
DESIGN_SIZES = (12, 16, 22, 24, 32, 48, 64)
SYMBOLIC_SIZE = 16
LARGEST_MONOCHROME = 32
# Where the middle of a CJK glyph lies above its baseline, in font sizes.
CJK_MIDDLE_ABOVE_BASELINE = 0.36
# The theme's own colours for parts that are not plain text.
THEME_COLOURS = {"NegativeText": "#da4453", "PositiveText": "#27ae60", "NeutralText": "#f67400",
                 "Highlight": "#3daee9", "Background": "#eff0f1", "ButtonBackground": "#eff0f1"}


def require_tools():
    missing = [what for what, ok in (("rsvg-convert (librsvg2-bin)", shutil.which("rsvg-convert")),
                                     ("breeze-icon-theme", os.path.isdir(THEME))) if not ok]
    if missing:
        raise SystemExit("Regenerating the pictures needs " + " and ".join(missing) +
                         ": run scripts/setup --art")


def icon_file(name, box, fill=False, monochrome=True):
    """The theme's SVG for name ("folder/icon") in the largest design size that fits box, or with
    fill the smallest that covers it. The theme's large designs (48 and up) are full-colour
    pictures, never used for a tinted mark."""
    folder, icon = name.split("/")
    found = {size: os.path.join(THEME, folder, str(size), icon + ".svg") for size in DESIGN_SIZES}
    # Symbolic icons are drawn on the 16-pixel grid.
    found[SYMBOLIC_SIZE] = os.path.join(THEME, folder, "symbolic", icon + ".svg")
    found = {size: path for size, path in found.items()
             if os.path.exists(path) and not (monochrome and size > LARGEST_MONOCHROME)}
    if not found:
        raise SystemExit("no icon %s in %s" % (name, THEME))
    fitting = [size for size in found if size <= box]
    covering = [size for size in found if size >= box]
    if fill and covering:
        size = min(covering)
    else:
        size = max(fitting) if fitting else min(found)
    return found[size], size


def scheme_of(element):
    for word in element.get("class", "").split():
        if word.startswith("ColorScheme-"):
            return word[len("ColorScheme-"):]
    return "Text"


class Composer:
    """One SVG document of a given size; icons and shapes are added in painting order."""

    def __init__(self, width, height):
        self.width, self.height = width, height
        self.parts = []
        self.count = 0

    def raw(self, text):
        self.parts.append(text)

    def icon(self, name, colour, x=None, y=None, box=None, marks=None, fill=False):
        """Places icon name coloured colour (None keeps the theme's colours), its design size
        fitting box (default: the whole picture) at the largest whole multiple that fits, or with
        fill scaled to box, centred on (x, y) (default: the middle). marks recolours the theme's other parts: a colour for all of them, or None
        to keep the theme's."""
        box = box or min(self.width, self.height)
        path, design = icon_file(name, box, fill, monochrome=colour is not None)
        # A whole multiple of the design size keeps its lines on whole pixels.
        side = box if fill else (design * (box // design) if design <= box else box)
        cx = self.width / 2 if x is None else x
        cy = self.height / 2 if y is None else y
        left, top = cx - side / 2, cy - side / 2
        if design <= box:
            left, top = round(left), round(top)
        self.count += 1
        self.parts.append(nested(path, "i%d-" % self.count, colour, marks, left, top, side))

    def text(self, content, x, y, size, colour, anchor="middle"):
        """Writes content in the program's CJK font with its glyphs' middle at height y."""
        baseline = y + size * CJK_MIDDLE_ABOVE_BASELINE
        self.parts.append(
            '<text x="%g" y="%g" font-family="WenQuanYi Micro Hei, sans-serif" font-size="%g" '
            'fill="%s" text-anchor="%s">%s</text>'
            % (x, baseline, size, colour, anchor, escape(content)))

    def svg(self):
        return ('<svg xmlns="%s" xmlns:xlink="%s" width="%d" height="%d" viewBox="0 0 %d %d">%s</svg>'
                % (SVG_NS, XLINK_NS, self.width, self.height, self.width, self.height,
                   "".join(self.parts)))

    def png(self):
        return render(self.svg())


def escape(text):
    return text.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;")


def nested(path, prefix, colour, marks, left, top, side):
    """The icon's SVG as an element of another document, its ids made unique with prefix and,
    unless colour is None, recoloured."""
    with open(path, encoding="utf-8") as source:
        root = ET.fromstring(source.read())
    if colour is not None:
        recolour(root, colour, marks)
    for element in root.iter():
        for attribute, value in list(element.items()):
            if attribute == "id":
                element.set(attribute, prefix + value)
            elif attribute in ("href", "{%s}href" % XLINK_NS) and value.startswith("#"):
                element.set(attribute, "#" + prefix + value[1:])
            elif "url(#" in value:
                element.set(attribute, value.replace("url(#", "url(#" + prefix))
    if root.get("viewBox") is None:
        root.set("viewBox", "0 0 %s %s" % (number(root.get("width")), number(root.get("height"))))
    for attribute, value in (("x", left), ("y", top), ("width", side), ("height", side)):
        root.set(attribute, "%g" % value)
    return ET.tostring(root, encoding="unicode")


def recolour(root, colour, marks):
    """Replaces the theme's style sheet by colours written on each part: colour for text parts,
    marks (or the theme's own colour when None) for the others."""
    for parent in list(root.iter()):
        for child in list(parent):
            if child.tag == "{%s}style" % SVG_NS:
                parent.remove(child)
    for element in root.iter():
        scheme = scheme_of(element)
        if scheme == "Text":
            paint = colour
        else:
            paint = marks or THEME_COLOURS.get(scheme, colour)
        for attribute in ("fill", "stroke", "color"):
            if element.get(attribute) == "currentColor":
                element.set(attribute, paint)
        style = element.get("style")
        if style:
            element.set("style", style.replace("currentColor", paint))
        elif element.get("fill") is None and element.get("class"):
            element.set("fill", paint)


def number(text):
    return re.match(r"[\d.]+", text).group(0)


def render(svg):
    return subprocess.run(["rsvg-convert", "--format=png"], input=svg.encode("utf-8"),
                          stdout=subprocess.PIPE, check=True).stdout
