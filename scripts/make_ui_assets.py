#!/usr/bin/env python3
"""Draws the meeting window's placeholder pictures under the resource names the code uses
(":/assets/<name>") and lists them in assets/meeting_window.qrc.

Every name in ASSETS is drawn at the size its widget shows it: a rounded frame around a pattern
of cells derived from the name, so no two pictures look alike, in a colour that tells the state
(blue for hover, checked, selected and lit looks, grey for disabled and unlit ones, white for marks on dark bars,
black otherwise). Names from other windows are added to the table as one more row each.

Standard library only. Run from anywhere: python3 scripts/make_ui_assets.py
"""
import hashlib
import os

from make_app_art import png

# name: (width, height)
ASSETS = {
    # command buttons
    "cmd_mic_open.png": (30, 30),
    "cmd_mic_close.png": (30, 30),
    "mic_fb.png": (30, 30),
    "video_off.png": (30, 30),
    "video_on.png": (30, 30),
    "video_disabled.png": (30, 30),
    "chat.png": (24, 24),
    "chat_unread.png": (24, 24),
    "chat_checked.png": (24, 24),
    "chat_hover_unread.png": (24, 24),
    "audio_open_blue.png": (30, 30),
    "audio_unusable.png": (30, 30),
    "audio_close_black.png": (30, 30),
    "authority_close.png": (125, 36),
    "authority_open.png": (125, 36),
    "meeting_add.png": (24, 24),
    "meeting_add_s.png": (24, 24),
    "tool_pen_black.png": (24, 24),
    "tool_pen_blue.png": (24, 24),
    "tool_highlighter.png": (24, 24),
    "tool_highlighter_selected.png": (24, 24),
    "speaking_off.png": (70, 30),
    "speaking_on.png": (70, 30),
    "prev_black.png": (18, 18),
    "prev_blue.png": (18, 18),
    "next_black.png": (18, 18),
    "next_blue.png": (18, 18),
    "tool_new_black.png": (18, 18),
    "tool_new_blue.png": (18, 18),
    "tool_navi_black.png": (24, 24),
    "tool_navi_blue.png": (24, 24),
    "naviwin_add_blue.png": (13, 13),
    "navi_page_del.png": (19, 19),
    "navipage_left.png": (28, 28),
    "navipage_right.png": (28, 28),
    "navi_close.png": (28, 28),
    "save.png": (36, 36),
    "save_hover.png": (36, 36),
    "screenshot.png": (24, 24),
    "screenshot_hover.png": (24, 24),
    "tool_textinput.png": (21, 21),
    "tool_textinput_hover.png": (21, 21),
    "win_normal_to_minmode.png": (24, 24),
    "win_normal_to_minmode_hover.png": (24, 24),
    "win_close_white.png": (28, 28),
    "tool_eraser_black.png": (24, 24),
    "tool_eraser_blue.png": (24, 24),
    "tool_picblack.png": (24, 24),
    "tool_picblue.png": (24, 24),
    "tool_file_gray.png": (24, 24),
    "tool_file_blue.png": (24, 24),
    "single_mode_quit.png": (32, 14),
    "delete.png": (24, 24),
    "delete_hover.png": (24, 24),
    "MarkPen.png": (24, 24),
    "MarkPenSelected.png": (24, 24),
    "start_meeting.png": (95, 30),
    "win_normal_to_min.png": (28, 28),
    "tool_shared.png": (24, 24),
    "tool_shared_blue.png": (24, 24),
    "clouddisk.png": (24, 24),
    "clouddisk_checked.png": (24, 24),
    "meeting_minutes.png": (24, 24),
    "meeting_minutes_checked.png": (24, 24),
    "theme.png": (24, 24),
    "theme_hover.png": (24, 24),
    # meeting window: leaving mini mode, a pending speaking request
    "win_min_to_normalmode.png": (24, 24),
    "win_min_to_normalmode_hover.png": (24, 24),
    "req_spk_ing.png": (70, 30),
    # participant card
    "hurryup_blue.png": (180, 40),
    "hurryup_gray.png": (180, 40),
    "moveout_blue.png": (180, 40),
    "moveout_gray.png": (180, 40),
    # topic strip
    "logo.png": (16, 16),
    # tip window
    "close.png": (14, 14),
    # participant tiles: head picture, role badges lit while online, microphone marks
    "defauthead.jpg": (53, 53),
    "hoston.png": (16, 16),
    "hostoff.png": (16, 16),
    "pron.png": (16, 16),
    "proff.png": (16, 16),
    "pton.png": (16, 16),
    "ptoff.png": (16, 16),
    "micheadclose.png": (16, 16),
    "micheadspk.png": (16, 16),
}

BLUE = (23, 133, 216, 255)
GREY = (0xb0, 0xb0, 0xb0, 255)
WHITE = (255, 255, 255, 255)
BLACK = (0x33, 0x33, 0x33, 255)
CLEAR = (0, 0, 0, 0)

CELLS = 5


def colour_of(name):
    stem = name.lower()
    if stem.endswith("off.png"):
        return GREY
    if stem.endswith("on.png") or any(word in stem for word in ("blue", "hover", "checked", "selected", "_s.png", "_open", "_on")):
        return BLUE
    if any(word in stem for word in ("disabled", "unusable", "_fb", "gray")):
        return GREY
    if "white" in stem:
        return WHITE
    return BLACK


def glyph(name, width, height):
    """A frame around a 5 x 5 cell pattern taken from the name's MD5."""
    digest = hashlib.md5(name.encode()).digest()
    bits = int.from_bytes(digest, "big")
    colour = colour_of(name)
    side = min(width, height)
    left, top = (width - side) / 2, (height - side) / 2

    def pixel(x, y):
        if x < 1 or y < 1 or x > width - 1 or y > height - 1:
            return colour
        u, v = (x - left) / side, (y - top) / side
        if not (0.15 <= u < 0.85 and 0.15 <= v < 0.85):
            return CLEAR
        column = min(int((u - 0.15) / 0.7 * CELLS), CELLS - 1)
        row = min(int((v - 0.15) / 0.7 * CELLS), CELLS - 1)
        return colour if bits >> (row * CELLS + column) & 1 else CLEAR

    return pixel


def main():
    assets = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assets")
    for name, (width, height) in ASSETS.items():
        with open(os.path.join(assets, name), "wb") as out:
            out.write(png(width, height, glyph(name, width, height)))
    files = "".join("    <file>%s</file>\n" % name for name in sorted(ASSETS))
    with open(os.path.join(assets, "meeting_window.qrc"), "w") as out:
        out.write("<!DOCTYPE RCC>\n<RCC version=\"1.0\">\n"
                  "<!-- Placeholder art drawn by scripts/make_ui_assets.py. -->\n"
                  "<qresource prefix=\"/assets\">\n" + files + "</qresource>\n</RCC>\n")


if __name__ == "__main__":
    main()
