#!/usr/bin/env python3
"""Renders the application's pictures under the resource names the code uses (":/assets/<name>",
listed in assets/*.qrc): every button, label and view picture of the meeting window, the board
tools, the panels, the minutes and cloud disk, and the shell's default avatar.

Each name maps to a Breeze icon (LGPL-3, see assets/BREEZE-LICENSE) that shows what its button
does, drawn at the size its widget shows it and in the colour of the state it stands for (normal,
hover, pressed, checked, disabled). Names that no icon fits (the pen sizes, the colour schemes,
text buttons, backgrounds, the loading spinner) get a drawn symbol.

Run from anywhere after `scripts/setup --art`: python3 scripts/make_icons.py
"""
import math
import os
import struct
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from icon_art import Composer, require_tools  # noqa: E402

# The meeting window's bars (light rgb(255,255,252)): dark glyphs, the window's blue when hovered,
# checked or lit, grey when disabled or unlit, white on the dark navigator.
INK = "#333333"
BLUE = "#1785d8"
GREY = "#b0b0b0"
WHITE = "#ffffff"
RED = "#da4453"
# The board tools' menus and pagers.
TOOL_BLUE = "#3b99fc"
TOOL_LIGHT = "#c8c8c8"
TOOL_GREY = "#999999"
# The panels: grey marks that take the panels' accent when hovered.
PANEL_GREY = "#999999"
ACCENT = "#4fc1b0"
KICK_RED = "#ff3a3a"
DISC = "#e6e6e6"


def glyph(icon, width, colour, height=None, marks=None, fill=False):
    """The icon alone, centred on a transparent picture. fill takes the next larger design and
    shrinks it to the picture (for pictures between two design sizes)."""
    def draw():
        picture = Composer(width, height or width)
        picture.icon(icon, colour, marks=marks, fill=fill)
        return picture
    return draw


def on_disc(icon, size, colour, disc, rim=None, box=None, marks=None):
    """The icon over a round backing, which keeps it readable on any board colour."""
    def draw():
        picture = Composer(size, size)
        r = size / 2
        if rim:
            picture.raw('<circle cx="%g" cy="%g" r="%g" fill="%s"/>' % (r, r, r, rim))
            r -= 1
        picture.raw('<circle cx="%g" cy="%g" r="%g" fill="%s"/>' % (size / 2, size / 2, r, disc))
        picture.icon(icon, colour, box=box or size - 2, marks=marks)
        return picture
    return draw


def with_dot(icon, size, colour):
    """The icon with a red dot at its top right: something new is waiting."""
    def draw():
        picture = glyph(icon, size, colour)()
        picture.raw('<circle cx="%g" cy="%g" r="%g" fill="%s" stroke="%s" stroke-width="1"/>'
                    % (size - 4.5, 4.5, 3.5, RED, WHITE))
        return picture
    return draw


def over(backing, icon, size, colour, box, marks=None):
    """The icon over SVG drawn first, backing (a function of the size)."""
    def draw():
        picture = Composer(size, size)
        picture.raw(backing(size))
        picture.icon(icon, colour, box=box, marks=marks)
        return picture
    return draw


def ringed(icon, size, colour):
    """The icon inside a thin ring of its colour: a round button on a dark overlay."""
    ring = ('<circle cx="{0}" cy="{0}" r="{1}" fill="none" stroke="%s" stroke-width="1.5"/>'
            % colour)
    return over(lambda s: ring.format(s / 2, s / 2 - 1), icon, size, colour, 16, marks=colour)


def marker(icon, size, colour):
    """A highlighter with its translucent yellow stroke under it."""
    stroke = '<rect x="3" y="{0}" width="{1}" height="3" rx="1" fill="#ffd600" opacity="0.8"/>'
    return over(lambda s: stroke.format(s - 5, s - 6), icon, size, colour, size - 2)


def pill(text, width, height, ink, face=None, border=None, icon=None, font=12, radius=None):
    """A rounded text button: the text (and an icon before it) on a face, in the button's size."""
    def draw():
        picture = Composer(width, height)
        r = height / 2 if radius is None else radius
        if face or border:
            picture.raw('<rect x="0.5" y="0.5" width="%g" height="%g" rx="%g" fill="%s" stroke="%s"/>'
                        % (width - 1, height - 1, r, face or "none", border or "none"))
        text_width = font * len(text)
        if icon:
            side = 16
            left = (width - side - 4 - text_width) / 2
            picture.icon(icon, ink, x=left + side / 2, y=height / 2, box=side, marks=ink)
            picture.text(text, left + side + 4, height / 2, font, ink, anchor="start")
        else:
            picture.text(text, width / 2, height / 2, font, ink)
        return picture
    return draw


def badge(icon, face):
    """A participant tile's 16-pixel role badge: a white mark on a disc of the role's colour."""
    return on_disc(icon, 16, WHITE, face, rim=WHITE, box=12)


def avatar(size, face, figure):
    """The default head picture: a figure on a round face."""
    def draw():
        picture = Composer(size, size)
        picture.raw('<circle cx="%g" cy="%g" r="%g" fill="%s"/>' % (size / 2, size / 2, size / 2, face))
        picture.icon("actions/im-user", figure, box=int(size * 0.75), fill=True)
        return picture
    return draw


def drawn(width, height, svg):
    """A drawn symbol: SVG shapes on a picture of the size."""
    def draw():
        picture = Composer(width, height)
        picture.raw(svg)
        return picture
    return draw


def size_mark(index, colour):
    """The pen menu's size buttons: a dot as wide as the stroke it draws."""
    return drawn(24, 24, '<circle cx="12" cy="12" r="%g" fill="%s"/>' % (1.8 * index, colour))


# The product's mark: a white V on the window's blue.
LOGO = drawn(16, 16, '<rect width="16" height="16" rx="3" fill="%s"/>'
                     '<path d="M3.5 4 L8 12.5 L12.5 4" fill="none" stroke="%s" stroke-width="2.2" '
                     'stroke-linecap="round" stroke-linejoin="round"/>' % (BLUE, WHITE))


def scheme(background, ink):
    """A board colour scheme, 176 x 134: its background with a stroke of its ink."""
    wave = " ".join("%g,%g" % (x, 67 + 25 * math.sin(x / 20)) for x in range(30, 147, 4))
    return drawn(176, 134, '<rect width="176" height="134" fill="%s"/>'
                           '<polyline points="%s" fill="none" stroke="%s" stroke-width="6" '
                           'stroke-linecap="round" stroke-linejoin="round"/>' % (background, wave, ink))


# The request counter's switch: collapsed, an accent strip under 20 clear pixels; open, white
# (its text is the button's).
NOTIFICATION_SWITCH_CLOSED = drawn(
    330, 60, '<path d="M0 30 a10 10 0 0 1 10 -10 h310 a10 10 0 0 1 10 10 v30 h-330 z" fill="%s"/>'
    % ACCENT)
NOTIFICATION_SWITCH_OPEN = drawn(330, 40, '<rect width="330" height="40" fill="%s"/>'
                                          '<rect width="330" height="1" fill="#e6e6e6"/>' % WHITE)


# The document types of the cloud disk, in the theme's own colours.
FILE_TYPES = {
    "clouddisk_icon_folder.png": "places/folder",
    "clouddisk_icon_word.png": "mimetypes/x-office-document",
    "clouddisk_icon_ppt.png": "mimetypes/x-office-presentation",
    "clouddisk_icon_excel.png": "mimetypes/x-office-spreadsheet",
    "clouddisk_icon_pdf.png": "mimetypes/application-pdf",
    "clouddisk_icon_picture.png": "mimetypes/image-x-generic",
    "clouddisk_icon_unknown.png": "mimetypes/unknown",
}


def pair(stem, icon, size, normal, lit, lit_suffix):
    """A button's normal picture and its hover, checked or selected one."""
    return {stem + ".png": glyph(icon, size, normal), stem + lit_suffix + ".png": glyph(icon, size, lit)}


def three_states(stem, icon, size, marks=None):
    """The text editor's buttons: normal, hover and disabled."""
    return {stem + ".png": glyph(icon, size, INK, marks=marks),
            stem + "_hover.png": glyph(icon, size, TOOL_BLUE, marks=marks),
            stem + "_disabled.png": glyph(icon, size, TOOL_LIGHT, marks=marks)}


PICTURES = {
    # Meeting window: the left board's media buttons.
    "cmd_mic_open.png": glyph("devices/audio-input-microphone", 30, INK),
    "cmd_mic_close.png": glyph("status/mic-off", 30, INK),
    "mic_fb.png": glyph("status/mic-off", 30, GREY, marks=GREY),
    "video_off.png": glyph("status/camera-off", 30, INK),
    "video_on.png": glyph("status/camera-on", 30, BLUE),
    "video_disabled.png": glyph("status/camera-off", 30, GREY, marks=GREY),
    "audio_open_blue.png": glyph("status/audio-volume-high", 30, BLUE),
    "audio_unusable.png": glyph("status/audio-volume-muted", 30, GREY, marks=GREY),
    "audio_close_black.png": glyph("status/audio-volume-muted", 30, INK),
    # Tool bars.
    "chat.png": glyph("actions/view-conversation-balloon", 24, INK),
    "chat_checked.png": glyph("actions/view-conversation-balloon", 24, BLUE),
    "chat_unread.png": with_dot("actions/view-conversation-balloon", 24, INK),
    "chat_hover_unread.png": with_dot("actions/view-conversation-balloon", 24, BLUE),
    "authority_close.png": pill("权限控制", 125, 36, INK, face=WHITE, border="#cccccc",
                                icon="actions/object-unlocked", font=13),
    "authority_open.png": pill("权限控制", 125, 36, WHITE, face=BLUE, icon="actions/object-locked",
                               font=13),
    **pair("meeting_add", "actions/list-add-user", 24, INK, BLUE, "_s"),
    "tool_pen_black.png": glyph("actions/draw-freehand", 24, INK),
    "tool_pen_blue.png": glyph("actions/draw-freehand", 24, BLUE),
    **pair("tool_highlighter", "actions/draw-highlight", 24, INK, BLUE, "_selected"),
    "MarkPen.png": marker("actions/draw-highlight", 24, INK),
    "MarkPenSelected.png": marker("actions/draw-highlight", 24, BLUE),
    "speaking_on.png": pill("申请主讲", 70, 30, WHITE, face=BLUE),
    "speaking_off.png": pill("结束主讲", 70, 30, INK, face=WHITE, border="#cccccc"),
    "req_spk_ing.png": pill("申请中…", 70, 30, "#777777", face="#e6e6e6"),
    "start_meeting.png": pill("发起会议", 95, 30, WHITE, face=BLUE, icon="status/camera-on"),
    "tool_textinput.png": glyph("actions/draw-text", 21, INK),
    "tool_textinput_hover.png": glyph("actions/draw-text", 21, BLUE),
    "screenshot.png": glyph("actions/select-rectangular", 24, INK),
    "screenshot_hover.png": glyph("actions/select-rectangular", 24, BLUE),
    "win_normal_to_minmode.png": glyph("actions/view-restore", 24, INK),
    "win_normal_to_minmode_hover.png": glyph("actions/view-restore", 24, BLUE),
    "win_min_to_normalmode.png": on_disc("actions/view-fullscreen", 24, INK, WHITE, rim="#cccccc"),
    "win_min_to_normalmode_hover.png": on_disc("actions/view-fullscreen", 24, BLUE, WHITE,
                                               rim="#cccccc"),
    "win_normal_to_min.png": glyph("actions/view-fullscreen", 28, WHITE),
    "win_close_white.png": glyph("actions/edit-delete-remove", 28, WHITE, marks=WHITE),
    "tool_eraser_black.png": glyph("actions/draw-eraser", 24, INK),
    "tool_eraser_blue.png": glyph("actions/draw-eraser", 24, BLUE),
    "tool_picblack.png": glyph("actions/insert-image", 24, INK),
    "tool_picblue.png": glyph("actions/insert-image", 24, BLUE),
    "tool_file_gray.png": glyph("actions/document-open", 24, INK),
    "tool_file_blue.png": glyph("actions/document-open", 24, BLUE),
    "tool_shared.png": glyph("actions/document-share", 24, INK),
    "tool_shared_blue.png": glyph("actions/document-share", 24, BLUE),
    "clouddisk.png": glyph("places/folder-cloud", 24, INK),
    "clouddisk_checked.png": glyph("places/folder-cloud", 24, BLUE),
    "meeting_minutes.png": glyph("actions/note", 24, INK),
    "meeting_minutes_checked.png": glyph("actions/note", 24, BLUE),
    "theme.png": glyph("actions/color-fill", 24, INK),
    "theme_hover.png": glyph("actions/color-fill", 24, BLUE),
    # A bar's overflow button: the buttons that do not fit its width.
    "tool_more.png": glyph("actions/overflow-menu", 24, INK),
    "tool_more_blue.png": glyph("actions/overflow-menu", 24, BLUE),
    "tool_navi_black.png": glyph("actions/view-list-icons", 24, INK),
    "tool_navi_blue.png": glyph("actions/view-list-icons", 24, BLUE),
    "delete.png": glyph("actions/edit-delete", 24, INK, marks=INK),
    "delete_hover.png": glyph("actions/edit-delete", 24, RED, marks=RED),
    # Favourite (single view) and the cloud list: keep the widget on the cloud disk.
    "save.png": glyph("actions/document-save", 24, INK),
    "save_hover.png": glyph("actions/document-save", 24, BLUE),
    # The page bar floats over the board: its marks sit on light discs that read on every
    # colour scheme.
    "prev_black.png": on_disc("actions/go-previous", 18, INK, WHITE, rim="#d0d0d0", box=16),
    "prev_blue.png": on_disc("actions/go-previous", 18, BLUE, WHITE, rim="#d0d0d0", box=16),
    "next_black.png": on_disc("actions/go-next", 18, INK, WHITE, rim="#d0d0d0", box=16),
    "next_blue.png": on_disc("actions/go-next", 18, BLUE, WHITE, rim="#d0d0d0", box=16),
    "tool_new_black.png": on_disc("actions/list-add", 18, INK, WHITE, rim="#d0d0d0", box=16),
    "tool_new_blue.png": on_disc("actions/list-add", 18, BLUE, WHITE, rim="#d0d0d0", box=16),
    # The page navigator lies over the board in rgba(0,0,0,200): white marks; its cells turn
    # white under the pointer, so their buttons carry a disc of their own.
    "navipage_left.png": ringed("actions/go-previous", 28, WHITE),
    "navipage_right.png": ringed("actions/go-next", 28, WHITE),
    "navi_close.png": ringed("actions/edit-delete-remove", 28, WHITE),
    "naviwin_add_blue.png": on_disc("actions/list-add", 13, TOOL_BLUE, WHITE, box=11),
    "navi_page_del.png": on_disc("actions/edit-delete", 19, RED, WHITE, rim="#d0d0d0", box=16,
                                 marks=RED),
    # Participant card (remind, remove) and tiles.
    "hurryup_blue.png": pill("催一催", 180, 40, WHITE, face=TOOL_BLUE, icon="actions/notifications",
                             font=14, radius=3),
    "hurryup_gray.png": pill("催一催", 180, 40, WHITE, face="#999a9c", icon="actions/notifications",
                             font=14, radius=3),
    "moveout_blue.png": pill("移出会议", 180, 40, WHITE, face=TOOL_BLUE, icon="actions/im-kick-user",
                             font=14, radius=3),
    "moveout_gray.png": pill("移出会议", 180, 40, WHITE, face="#999a9c", icon="actions/im-kick-user",
                             font=14, radius=3),
    "logo.png": LOGO,
    "close.png": glyph("actions/edit-delete-remove", 14, INK, marks=INK),
    "defauthead.jpg": avatar(53, "#c9d6e3", WHITE),
    "hoston.png": badge("emblems/rating", "#f67400"),
    "hostoff.png": badge("emblems/rating", GREY),
    "pron.png": badge("actions/view-presentation", BLUE),
    "proff.png": badge("actions/view-presentation", GREY),
    "pton.png": badge("actions/im-user", "#27ae60"),
    "ptoff.png": badge("actions/im-user", GREY),
    "micheadclose.png": on_disc("status/mic-off", 16, INK, WHITE, box=14, marks=RED),
    "micheadspk.png": on_disc("status/audio-volume-high", 16, "#27ae60", WHITE, box=14),
    # Board tools: the pen menu, the pagers, the text editor and the dormant menus.
    **{"size_%d.png" % i: size_mark(i, TOOL_GREY) for i in range(1, 6)},
    **{"size_%d_selected.png" % i: size_mark(i, TOOL_BLUE) for i in range(1, 6)},
    **pair("PrevPage", "actions/go-up", 16, INK, TOOL_BLUE, "S"),
    **pair("NextPage", "actions/go-down", 16, INK, TOOL_BLUE, "S"),
    **pair("NewPage", "actions/list-add", 16, INK, TOOL_BLUE, "S"),
    **three_states("increase_font_size", "actions/format-font-size-more", 16),
    **three_states("decrease_font_size", "actions/format-font-size-less", 16),
    **three_states("clear_text", "actions/edit-clear", 16, marks=None),
    **pair("mpenb", "actions/draw-freehand", 30, INK, TOOL_BLUE, "S"),
    "Eraser.png": glyph("actions/draw-eraser", 30, INK),
    "EraserSelected.png": glyph("actions/draw-eraser", 30, TOOL_BLUE),
    "Resource.png": glyph("places/document-multiple", 30, INK),
    "ResourceSelected.png": glyph("places/document-multiple", 30, TOOL_BLUE),
    "image.png": glyph("actions/insert-image", 30, INK),
    "imageselect.png": glyph("actions/insert-image", 30, TOOL_BLUE),
    "Oval 4.png": glyph("actions/call-start", 30, TOOL_BLUE),
    "cameraSelected.png": glyph("devices/camera-web", 40, TOOL_BLUE),
    "micSelect.png": glyph("devices/audio-input-microphone", 40, TOOL_BLUE),
    "voiceclose.png": glyph("status/mic-off", 24, RED, marks=RED),
    "config.png": glyph("actions/configure", 30, TOOL_GREY),
    # Panels: the one-line editor, the invitation, the profile card, minutes and cloud disk.
    **pair("edit", "actions/document-edit", 22, PANEL_GREY, ACCENT, "_hover"),
    **pair("edit_confirm", "actions/dialog-ok", 22, PANEL_GREY, ACCENT, "_hover"),
    "edit_cancel.png": glyph("actions/edit-delete-remove", 22, PANEL_GREY, marks=PANEL_GREY),
    "edit_cancel_hover.png": glyph("actions/edit-delete-remove", 22, ACCENT, marks=ACCENT),
    **pair("back", "actions/go-previous", 20, PANEL_GREY, ACCENT, "Selected"),
    "search.png": glyph("actions/edit-find", 16, PANEL_GREY),
    "remind.png": glyph("actions/notifications", 24, ACCENT),
    "kickout.png": glyph("actions/im-kick-user", 24, KICK_RED, marks=KICK_RED),
    "designate_presenter_off.png": glyph("actions/view-presentation", 40, PANEL_GREY),
    "designate_presenter_on.png": glyph("actions/view-presentation", 40, ACCENT),
    "clouddisk_gohome.png": glyph("actions/go-home", 24, PANEL_GREY),
    "clouddisk_gohome_hover.png": glyph("actions/go-home", 24, TOOL_BLUE),
    "meeting_minutes_more_hover.png": glyph("actions/view-more-horizontal-symbolic", 32, PANEL_GREY),
    **{name: glyph(icon, 45, None, fill=True) for name, icon in FILE_TYPES.items()},
    "notification_btn_close.png": NOTIFICATION_SWITCH_CLOSED,
    "notification_btn_open.png": NOTIFICATION_SWITCH_OPEN,
    "theme_green.png": scheme("#1f795e", WHITE),
    "theme_light.png": scheme("#f5f5f5", "#000000"),
    "theme_dark.png": scheme("#212121", WHITE),
    # The shell: a user without a photo, and removing a contact from the selection.
    "default_avatar.png": avatar(64, DISC, "#999999"),
    "contacts_item_remove.png": on_disc("actions/edit-delete-remove", 24, PANEL_GREY, DISC, box=16,
                                        marks=PANEL_GREY),
}


def gif(size, frames):
    """An endless animated GIF of two colours (transparent, grey) from frames of 0/1 pixels, with
    a clear code every two pixels so that every LZW code stays 3 bits wide."""
    def lzw(indexes):
        codes = []
        for i, value in enumerate(indexes):
            if i % 2 == 0:
                codes.append(4)
            codes.append(value)
        codes.append(5)
        bits, count, out = 0, 0, bytearray()
        for code in codes:
            bits |= code << count
            count += 3
            while count >= 8:
                out.append(bits & 0xFF)
                bits >>= 8
                count -= 8
        if count:
            out.append(bits & 0xFF)
        blocks = bytearray([2])
        for start in range(0, len(out), 255):
            part = out[start:start + 255]
            blocks += bytes([len(part)]) + part
        return bytes(blocks + b"\0")

    data = bytearray(b"GIF89a" + struct.pack("<HHBBB", size, size, 0xF1, 0, 0))
    data += bytes([0, 0, 0, 153, 153, 153, 0, 0, 0, 0, 0, 0])
    data += b"\x21\xff\x0bNETSCAPE2.0\x03\x01\x00\x00\x00"
    for frame in frames:
        data += b"\x21\xf9\x04\x09" + struct.pack("<H", 8) + b"\x00\x00"
        data += b"\x2c" + struct.pack("<HHHHB", 0, 0, size, size, 0)
        data += lzw(frame)
    return bytes(data + b"\x3b")


def spinner_frames(size, count):
    """The minutes' loading animation: a dot going round."""
    frames = []
    for step in range(count):
        angle = 2 * math.pi * step / count
        hx, hy = size / 2 + size / 3 * math.cos(angle), size / 2 + size / 3 * math.sin(angle)
        frames.append([1 if math.hypot(x + 0.5 - hx, y + 0.5 - hy) <= 4 else 0
                       for y in range(size) for x in range(size)])
    return frames


def main():
    require_tools()
    assets = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assets")
    for name, draw in PICTURES.items():
        with open(os.path.join(assets, name), "wb") as out:
            out.write(draw().png())
    with open(os.path.join(assets, "loading.gif"), "wb") as out:
        out.write(gif(32, spinner_frames(32, 8)))


if __name__ == "__main__":
    main()
