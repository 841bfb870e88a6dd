#!/usr/bin/env python3
"""Writes the app's own artwork as SVG files under assets/image/.

Screens name pictures by asset path, e.g. "assets/image/Edit-Tool/edit_tool_btn_save.png". The
app's resolver (app/res/VXArtwork) looks such a name up as the SVG of the same path with ".svg"
instead of ".png"; a name with no drawing shows a marked placeholder (magenta, crossed), and a
per-model effect icon (assets/image/EffectIcons/<CATEGORY>/<model>.png) a category tile.

Adding a picture:
  1. Add an entry to ARTWORK below: the asset path exactly as the screens name it (relative to
     assets/image/, with its ".png"; blanks count) mapped to a function returning the SVG body
     for the given view box (see the helpers; keep shapes simple and the colours of the screen,
     or white when the screen tints the picture).
  2. Run  python3 tools/gen_artwork.py  from the repository root and commit the new .svg with
     this script. The build picks up every file under assets/image/ by itself.
  3. The test  artwork_up_to_date  runs  python3 tools/gen_artwork.py --check  and fails when a
     committed file differs from what the script writes.

The output is deterministic.
"""
import math
import os
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OUT_DIR = os.path.join(ROOT, "assets", "image")

WHITE = "#FFFFFF"


def svg(body, size=24):
    return ('<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" viewBox="0 0 %d %d">\n%s\n</svg>\n'
            % (size, size, size, size, body))


def stroke(d, colour=WHITE, width=2.0, extra=""):
    return ('<path d="%s" fill="none" stroke="%s" stroke-width="%s" stroke-linecap="round" '
            'stroke-linejoin="round"%s/>' % (d, colour, width, extra))


def fill(d, colour=WHITE, extra=""):
    return '<path d="%s" fill="%s"%s/>' % (d, colour, extra)


def circle(cx, cy, r, colour=WHITE, width=None):
    if width is None:
        return '<circle cx="%s" cy="%s" r="%s" fill="%s"/>' % (cx, cy, r, colour)
    return '<circle cx="%s" cy="%s" r="%s" fill="none" stroke="%s" stroke-width="%s"/>' % (cx, cy, r, colour, width)


# --- toast icons (24 x 24, white: the toast tints them with the accent colour) -----------------

def toast_success():
    # a floppy-like save mark with a tick
    return svg(stroke("M5 4h11l3 3v13H5z", width=1.8) + stroke("M8 4v5h7V4", width=1.6)
               + stroke("M8.5 14.5l2.5 2.5 4.5-5", width=2.0))


def toast_hint():
    return svg(circle(12, 12, 9, width=2) + fill("M11 10.5h2V17h-2z") + circle(12, 7.6, 1.3))


def toast_ok():
    return svg(circle(12, 12, 9, width=2) + stroke("M7.5 12.5l3 3 6-6.5", width=2.2))


def toast_warning():
    return svg(stroke("M12 3.5L21.5 20h-19z", width=1.9) + fill("M11 9h2v6h-2z") + circle(12, 17.3, 1.2))


# --- shared alert pictures ---------------------------------------------------------------------

def alert_icon():
    # warning sign of the delete alert, in its own colours
    return svg(fill("M24 4L45 42H3z", "#D43333") + fill("M22 16h4v14h-4z", "#FAFAFA")
               + circle(24, 35.5, 2.4, "#FAFAFA"), 48)


# --- editor tool bar (32 x 32, light grey; inactive buttons are tinted grey by the control) -------

GREY = "#DDDDDD"


def tool_patch_settings():
    body = ""
    for y, knob in ((9, 20), (16, 11), (23, 17)):
        body += stroke("M7 %d h18" % y, GREY, 1.8)
        body += circle(knob, y, 2.6, "#2B2C2E") + circle(knob, y, 2.6, GREY, 1.8)
    return svg(body, 32)


def tool_save():
    return svg(stroke("M8 7h13l4 4v14H8z", GREY, 1.8) + stroke("M11 7v6h9V7", GREY, 1.6)
               + fill("M11 18h10v7H11z", GREY), 32)


def tool_template():
    body = ""
    for x, y in ((7, 8), (17, 8), (7, 18), (17, 18)):
        body += '<rect x="%d" y="%d" width="8" height="6" rx="1.5" fill="none" stroke="%s" stroke-width="1.6"/>' % (x, y, GREY)
    body += stroke("M15 11h2M15 21h2M11 14v4", GREY, 1.4)
    return svg(body, 32)


# --- drop-down button picture (white; the drop-down tints it) ----------------------------------

def category_chevron():
    return svg(stroke("M6 9l6 6 6-6", width=2.4))


# --- picture buttons of the import picker (86 x 40 and 90 x 40; the label is drawn on top) -----

def rect_svg(w, h, body):
    return ('<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" viewBox="0 0 %d %d">\n%s\n</svg>\n'
            % (w, h, w, h, body))


def window_bg_cancel():
    return rect_svg(86, 40, '<rect x="0.5" y="0.5" width="85" height="39" rx="4" fill="#28282A" stroke="#3A3B3F"/>')


def window_bg_ok():
    return rect_svg(90, 40, '<rect x="0.5" y="0.5" width="89" height="39" rx="4" fill="#1E1F22" stroke="#4A4B50"/>')


# --- small icons (white: the screens tint them) ---------------------------------------------------

def search_icon():
    return svg(circle(10.5, 10.5, 6, width=2) + stroke("M15 15l5 5", width=2.2))


def drop_down_triangle():
    return svg(fill("M5 8h14l-7 8z"))


def switch_icon():
    # a toggle: the pill outline with its thumb at the right
    return svg(stroke("M7 6h10a6 6 0 0 1 0 12H7A6 6 0 0 1 7 6z", width=1.8) + circle(17, 12, 3.6))


FONT = "font-family=\"Noto Sans, Noto Sans CJK SC, sans-serif\""


def text(x, y, size, content, colour=WHITE, weight=400, anchor="start", extra=""):
    return ('<text x="%s" y="%s" %s font-size="%s" font-weight="%d" fill="%s" text-anchor="%s"%s>%s</text>'
            % (x, y, FONT, size, weight, colour, anchor, extra, content))


def connect_background():
    # the window behind "No Device Connected": near-black with a soft light at the top and a
    # faint floor grid towards the bottom
    body = ('<defs><radialGradient id="glow" cx="650" cy="180" r="720" gradientUnits="userSpaceOnUse">'
            '<stop offset="0" stop-color="#24252A"/><stop offset="0.55" stop-color="#0E0E10"/>'
            '<stop offset="1" stop-color="#050505"/></radialGradient></defs>'
            '<rect x="0" y="0" width="1300" height="740" fill="url(#glow)"/>')
    for i in range(0, 9):
        y = 520 + i * i * 3.2
        body += '<path d="M0 %.1fH1300" stroke="#FFFFFF" stroke-opacity="0.035" stroke-width="1"/>' % y
    for i in range(-12, 13):
        body += ('<path d="M%.1f 520L%.1f 740" stroke="#FFFFFF" stroke-opacity="0.03" stroke-width="1"/>'
                 % (650 + i * 40, 650 + i * 120))
    return rect_svg(1300, 740, body)


def connect_device():
    # a floor processor seen from above: screen, two knobs, six footswitches
    body = ('<rect x="8" y="26" width="104" height="68" rx="7" fill="#1C1D20" stroke="#8C8C8C" stroke-width="2"/>'
            '<rect x="38" y="33" width="44" height="18" rx="2" fill="#0A0A0B" stroke="#6A6A6A" stroke-width="1.2"/>'
            '<path d="M42 44h8l3-5 4 9 3-4h18" fill="none" stroke="#F4B755" stroke-width="1.4" stroke-linejoin="round"/>')
    for cx in (20, 100):
        body += circle(cx, 41, 5.5, "#2B2C2E") + circle(cx, 41, 5.5, "#8C8C8C", 1.4)
        body += stroke("M%d 41l0 -4" % cx, "#CCCCCC", 1.4)
    for row, y in enumerate((62, 81)):
        for i in range(3):
            cx = 28 + i * 32
            body += circle(cx, y, 6.5, "#2B2C2E") + circle(cx, y, 6.5, "#A0A0A0", 1.6)
            body += circle(cx, y - 10 + 0 * row, 1.4, "#F4B755" if (i + row) % 2 == 0 else "#555555")
    body += stroke("M14 94v6M106 94v6", "#6A6A6A", 2)
    return svg(body, 120)


ACCENT = "#F4B755"  # the default accent colour (app/res/colors.h); the first run has not changed it yet

TIPS_TEXT = {
    "en": {
        "title": "Getting started",
        "subtitle": "Every change is sent to the processor at once.",
        "tabs": "Edit, global settings and the community",
        "drum": "Drum machine",
        "ok": "Press OK to start editing",
        "cards": [
            ("Pick a patch", ["Click a patch in the list at", "the left, or step through", "them with the arrow keys."]),
            ("Build the chain", ["Click a slot to choose its", "effect; drag slots to change", "their order."]),
            ("Shape the sound", ["Drag a knob, turn the mouse", "wheel over it, or type a value", "in the field under it."]),
            ("Scenes and saving", ["Switch scenes in the list beside", "the chain; save the patch with", "the tool bar's save button."]),
        ],
        "patches": ["A01-1  Clean Start", "A01-2  Edge Crunch", "A01-3  Lead Stack", "A01-4  Ambient Pad"],
        "scene": "Scene",
    },
    "cn": {
        "title": "快速上手",
        "subtitle": "每次修改都会立即发送到设备。",
        "tabs": "编辑、全局设置与社区",
        "drum": "鼓机",
        "ok": "点击“确定”开始编辑",
        "cards": [
            ("选择预设", ["在左侧列表中点击预设，", "或用方向键逐个切换。"]),
            ("搭建效果链", ["点击效果槽选择效果；", "拖动效果槽调整顺序。"]),
            ("调整音色", ["拖动旋钮、在旋钮上滚动鼠标", "滚轮，或在下方输入框输入数值。"]),
            ("场景与保存", ["在效果链左侧的列表中切换场景；", "用工具栏的保存按钮保存预设。"]),
        ],
        "patches": ["A01-1  Clean Start", "A01-2  Edge Crunch", "A01-3  Lead Stack", "A01-4  Ambient Pad"],
        "scene": "场景",
    },
}


def tip_patch_list(x, y, names):
    # the patch list: four rows, the second selected in the accent colour
    body = ""
    for i, name in enumerate(names):
        ry = y + i * 30
        selected = i == 1
        body += ('<rect x="%d" y="%d" width="214" height="26" rx="5" fill="%s" stroke="%s" stroke-width="1.2"/>'
                 % (x, ry, "#2A2418" if selected else "#1F2023", ACCENT if selected else "#303136"))
        body += text(x + 10, ry + 18, 13, name, ACCENT if selected else "#CCCCCC", 700 if selected else 400)
    return body


def tip_chain(x, y):
    # four slots of the chain, joined by the signal line; the third is being dragged
    body = stroke("M%d %dH%d" % (x, y + 26, x + 214), "#5C5E68", 2)
    for i, cat in enumerate(("DRV", "AMP", "DLY", "RVB")):
        cx = x + i * 56
        colour = CATEGORY_COLOURS[cat]
        lift = -14 if i == 2 else 0
        if i == 2:
            body += ('<rect x="%d" y="%d" width="46" height="46" rx="8" fill="none" stroke="#3B3C3D" '
                     'stroke-width="1.4" stroke-dasharray="4 3"/>' % (cx, y + 3))
        body += ('<rect x="%d" y="%d" width="46" height="46" rx="8" fill="#16171A" stroke="%s" stroke-width="2.2"/>'
                 % (cx + (8 if i == 2 else 0), y + 3 + lift, colour))
        body += category_label(cat, cx + 23 + (8 if i == 2 else 0), y + 30 + lift, 10, colour)
    # the selection's corner brackets around the first slot
    bx, by, bw = x - 4, y - 1, 54
    body += stroke("M%d %dh8M%d %dv8M%d %dh-8M%d %dv8M%d %dh8M%d %dv-8M%d %dh-8M%d %dv-8"
                   % (bx, by, bx, by, bx + bw, by, bx + bw, by, bx, by + bw, bx, by + bw, bx + bw, by + bw,
                      bx + bw, by + bw), ACCENT, 2)
    # a hand-drawn drag arrow under the lifted slot
    body += stroke("M%d %dq22 22 46 6" % (x + 120, y + 62), ACCENT, 2)
    body += fill("M%d %dl-9 -1 5 8z" % (x + 168, y + 66), ACCENT)
    return body


def tip_knobs(x, y):
    # three knobs as the knob panel draws them: a dark face, the value arc in the accent colour
    body = ""
    for i, (value, label) in enumerate(((0.35, "GAIN"), (0.6, "TONE"), (0.8, "LEVEL"))):
        cx, cy, r = x + 36 + i * 71, y + 32, 24
        start = math.radians(135)
        sweep = math.radians(270)

        def point(a, rad=r):
            return cx + rad * math.cos(a), cy + rad * math.sin(a)
        sx, sy = point(start)
        ex, ey = point(start + sweep)
        vx, vy = point(start + sweep * value)
        body += ('<path d="M%.1f %.1fA%d %d 0 1 1 %.1f %.1f" fill="none" stroke="#333438" stroke-width="4" '
                 'stroke-linecap="round"/>' % (sx, sy, r, r, ex, ey))
        large = 1 if sweep * value > math.pi else 0
        body += ('<path d="M%.1f %.1fA%d %d 0 %d 1 %.1f %.1f" fill="none" stroke="%s" stroke-width="4" '
                 'stroke-linecap="round"/>' % (sx, sy, r, r, large, vx, vy, ACCENT))
        body += circle(cx, cy, 17, "#1F2023") + circle(cx, cy, 17, "#45464B", 1.2)
        px, py = point(start + sweep * value, 12)
        body += stroke("M%.1f %.1fL%.1f %.1f" % (cx, cy, px, py), WHITE, 2.2)
        body += text(cx, cy + 44, 11, label, "#CCCCCC", 700, "middle")
    return body


def tip_scenes(x, y, word):
    # the scene list as the editor shows it, the second scene chosen, and the tool bar's save button
    body = ""
    for i in range(3):
        ry = y + i * 32
        chosen = i == 1
        body += ('<rect x="%d" y="%d" width="120" height="26" rx="5" fill="%s" stroke="%s" stroke-width="1.2"/>'
                 % (x, ry, "#2A2418" if chosen else "#1F2023", ACCENT if chosen else "#303136"))
        body += text(x + 14, ry + 18, 13, "%s %d" % (word, i + 1), ACCENT if chosen else "#CCCCCC", 700 if chosen else 400)
    sx, sy = x + 168, y + 26
    body += ('<rect x="%d" y="%d" width="40" height="40" rx="8" fill="#1F2023" stroke="%s" stroke-width="1.6"/>'
             % (sx, sy, ACCENT))
    body += ('<g transform="translate(%d %d)">' % (sx + 8, sy + 8)
             + stroke("M5 4h11l3 3v13H5z", ACCENT, 1.8) + stroke("M8 4v5h7V4", ACCENT, 1.6) + "</g>")
    body += stroke("M%d %dH%d" % (x + 128, sy + 20, sx - 8), "#45464B", 1.4, ' stroke-dasharray="4 4"')
    return body


def tips(language):
    # The first-run tips over the main page: the app bar's tabs and drum panel pointed out, then
    # four cards, each with a small drawing in the editor's own shapes and a short caption.
    t = TIPS_TEXT[language]
    body = '<rect x="0" y="0" width="1300" height="740" fill="#08080A" fill-opacity="0.86"/>'
    # what the app bar holds: the tab row and the drum panel, framed where they sit
    for (x0, w, label, cx) in ((262, 432, t["tabs"], 478), (1034, 166, t["drum"], 1117)):
        body += ('<rect x="%d" y="12" width="%d" height="54" rx="8" fill="none" stroke="%s" stroke-width="2"/>'
                 % (x0, w, ACCENT))
        body += stroke("M%d 72V104" % cx, ACCENT, 2) + fill("M%d 68l-6 9h12z" % cx, ACCENT)
        body += text(cx, 128, 18, label, ACCENT, 700, "middle")
    body += text(650, 196, 34, t["title"], WHITE, 700, "middle")
    body += text(650, 228, 17, t["subtitle"], "#CCCCCC", 400, "middle")
    drawings = (lambda x, y: tip_patch_list(x, y, t["patches"]), tip_chain, tip_knobs,
                lambda x, y: tip_scenes(x, y, t["scene"]))
    card_w, card_h, gap = 270, 290, 24
    left = 650 - (4 * card_w + 3 * gap) // 2
    for i, ((title, lines), draw) in enumerate(zip(t["cards"], drawings)):
        x, y = left + i * (card_w + gap), 262
        body += ('<rect x="%d" y="%d" width="%d" height="%d" rx="14" fill="#17181B" stroke="#303136" '
                 'stroke-width="1.5"/>' % (x, y, card_w, card_h))
        body += ('<rect x="%d" y="%d" width="%d" height="132" rx="10" fill="#0F1012"/>' % (x + 12, y + 12, card_w - 24))
        body += draw(x + 28, y + 26)
        body += circle(x + 30, y + 172, 13, ACCENT)
        body += text(x + 30, y + 177.5, 15, str(i + 1), "#111111", 700, "middle")
        body += text(x + 52, y + 178, 19, title, WHITE, 700)
        for n, line in enumerate(lines):
            body += text(x + 18, y + 212 + n * 22, 15, line, "#CCCCCC")
    body += text(650 - 14, 687, 16, t["ok"], "#CCCCCC", 400, "end")
    return rect_svg(1300, 740, body)


def tips_cn():
    return tips("cn")


def tips_en():
    return tips("en")


def model_logo(name):
    # a wordmark in white; the app bar tints it with the accent colour
    body = (fill("M4 8h6l10 12-10 12H4l10-12z") + fill("M16 8h6l10 12-10 12h-6l10-12z", WHITE, ' fill-opacity="0.55"')
            + text(44, 30, 26, name, WHITE, 700, "start", ' letter-spacing="1"'))
    return rect_svg(220, 40, body)


def logo_marun():
    return model_logo("QX-720")


def logo_kelvo():
    return model_logo("QX-510")


def logo_640():
    return model_logo("QX-640")


def logo_velmora():
    return rect_svg(78, 20, text(39, 15.5, 13, "VELMORA", WHITE, 700, "middle", ' letter-spacing="1"'))


def drum_play():
    return svg(fill("M7 4.5v15l13-7.5z"))


def drum_pause():
    return svg(fill("M6 4.5h4.2v15H6zM13.8 4.5H18v15h-4.2z"))


ARTWORK = {
    "Button/window_bg_cancel.png": window_bg_cancel,
    "Button/window_bg_ok.png": window_bg_ok,
    "prst_list_icon_search.png": search_icon,
    "global/global_settings_icon_global_eq_drop_down.png": drop_down_triangle,
    "global/global_settings_btn_global_eq_switch.png": switch_icon,
    "note_icon_save ok.png": toast_success,
    "note_icon_note.png": toast_hint,
    "note_icon_ok.png": toast_ok,
    "note_icon_warning.png": toast_warning,
    "Community/alert_icon.png": alert_icon,
    "Edit-Tool/edit_tool_btn_patch_settings.png": tool_patch_settings,
    "Edit-Tool/edit_tool_btn_save.png": tool_save,
    "Edit-Tool/edit_tool_btn_template.png": tool_template,
    "Edit-ParaEdit/edit_para_icon_category.png": category_chevron,
    "Connect/connect_bg.png": connect_background,
    "Connect/connect_icon_oriska ii.png": connect_device,
    "Connect/img_tips_cn.png": tips_cn,
    "Connect/img_tips_en.png": tips_en,
    "Nav/nav_logo_marun.png": logo_marun,
    "Nav/nav_logo_kelvo.png": logo_kelvo,
    "Nav/nav_logo_640.png": logo_640,
    "Nav/nav_logo_velmora.png": logo_velmora,
    "Nav/nav_btn_drum_play.png": drum_play,
    "Nav/nav_btn_drum_pause.png": drum_pause,
}


# --- editor page: chain icons, browser category icons, notes and tool bar pictures ------------

# The category colours of the app (app/res/colors.cpp): the first of each pair.
CATEGORY_COLOURS = {
    "DYN": "#1FBEFD", "FREQ": "#4E5CFE", "WAH": "#9A5AE5", "DRV": "#FF5E5E", "AMP": "#549EFF",
    "PRE AMP": "#BEFF3D", "CAB": "#F4B755", "IR": "#F7F7F7", "EQ": "#53DEDA", "MOD": "#47EA5C",
    "DLY": "#EE4794", "RVB": "#EED846", "FX SND": "#E87A27", "FX RTN": "#E87A27", "FX LOOP": "#E87A27",
    "VOL": "#C24CE7", "CATCH": "#FFEDC4", "CLONE": "#D6AB81",
}
OFF_GREY = "#5C5E68"


def file_part(category):
    return category.lower().replace(" ", "_")


def category_label(category, x, y, size, colour, anchor="middle"):
    return ('<text x="%s" y="%s" font-family="Noto Sans, sans-serif" font-size="%s" font-weight="700" '
            'fill="%s" text-anchor="%s">%s</text>' % (x, y, size, colour, anchor, category))


def chain_icon(category, state):
    # a 70 x 70 rounded tile: dark face, a ring in the category colour (grey when off), the
    # category's name; the second on-state adds an inner ring
    colour = CATEGORY_COLOURS[category] if state != "off" else OFF_GREY
    size = 11 if len(category) <= 4 else 9
    body = ('<rect x="4" y="4" width="62" height="62" rx="10" fill="#16171A" stroke="%s" stroke-width="2.5"/>'
            % colour)
    if state == "on2":
        body += '<rect x="9" y="9" width="52" height="52" rx="7" fill="none" stroke="%s" stroke-width="1.2"/>' % colour
    body += category_label(category, 35, 40, size, colour)
    return lambda: svg(body, 70)


def chain_button(colour):
    # the on/off button: a power mark in a dark disc
    def make():
        return svg(circle(12, 12, 11, "#0A0A0B") + circle(12, 12, 10, colour, 1.6)
                   + stroke("M12 6.5v5", colour, 1.8) + stroke("M8.3 8.6a5 5 0 1 0 7.4 0", colour, 1.6))
    return make


def add_module():
    return svg_box(stroke("M27.5 21v20M17.5 31h20", "#8C8C8C", 2.2)
                   + '<rect x="3" y="3" width="49" height="56" rx="8" fill="none" stroke="#3B3C3D" '
                     'stroke-width="1.6" stroke-dasharray="5 4"/>', 55, 62)


def svg_box(body, w, h):
    return ('<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" viewBox="0 0 %d %d">\n%s\n</svg>\n'
            % (w, h, w, h, body))


def chain_io():
    # an input or output jack: a ring with a plug dot
    return svg(circle(23, 23, 20, "#1C1D20") + circle(23, 23, 19, "#8C8C8C", 2) + circle(23, 23, 7, "#CCCCCC"), 46)


def para_icon(category):
    colour = CATEGORY_COLOURS[category]
    size = 8 if len(category) <= 4 else 6.5
    return lambda: svg('<rect x="2" y="2" width="30" height="30" rx="6" fill="#16171A" stroke="%s" stroke-width="1.6"/>'
                       % colour + category_label(category, 17, 20, size, colour), 34)


def para_none():
    return svg('<rect x="2" y="2" width="30" height="30" rx="6" fill="#16171A" stroke="#5C5E68" stroke-width="1.6"/>'
               + stroke("M11 11l12 12M23 11L11 23", "#8C8C8C", 1.8), 34)


def cate_grid():
    body = ""
    for x, y in ((7, 7), (17, 7), (7, 17), (17, 17)):
        body += '<rect x="%d" y="%d" width="6" height="6" rx="1" fill="#CCCCCC"/>' % (x, y)
    return svg(body, 30)


def cate_list():
    return svg(stroke("M8 9h14M8 15h14M8 21h14", "#CCCCCC", 2), 30)


def note_minimize():
    return svg(stroke("M11 10l5 5-5 5M17 10l5 5-5 5", "#CCCCCC", 1.8), 30)


def note_expand():
    return svg(stroke("M19 10l-5 5 5 5M13 10l-5 5 5 5", "#CCCCCC", 1.8), 30)


def tool_bpm():
    # a metronome
    return svg(stroke("M8 20h8l-2.5-15h-3z", width=1.6) + stroke("M12 16l4-8", width=1.6))


def tool_vol():
    return svg(fill("M4 9h4l5-4v14l-5-4H4z") + stroke("M16 8.5a5 5 0 0 1 0 7M18.5 6a8.5 8.5 0 0 1 0 12", width=1.6))


def rename_icon():
    return svg(stroke("M5 19l1-4 9-9 3 3-9 9z", "#CCCCCC", 1.6) + stroke("M13 8l3 3", "#CCCCCC", 1.4))


def editor_artwork():
    art = {
        "Edit-EffectChain/edit_chain_btn_module_off.png": chain_button(OFF_GREY),
        "Edit-EffectChain/edit_chain_btn_add_module.png": add_module,
        "Edit/icon_chain_io.png": chain_io,
        "Edit/pop_icon_rename.png": rename_icon,
        "Edit-ParaEdit/edit_para_icon_none.png": para_none,
        "Button/edit_para_btn_cate_1.png": cate_list,
        "Button/edit_para_btn_cate_2.png": cate_grid,
        "Button/edit_para_btn_minimize_description.png": note_minimize,
        "Button/edit_para_btn_expand_description.png": note_expand,
        "Edit-Tool/edit_tool_btn_patch_bpm.png": tool_bpm,
        "Edit-Tool/edit_tool_btn_patch_vol.png": tool_vol,
    }
    for category in CATEGORY_COLOURS:
        part = file_part(category)
        for state in ("on", "off", "on2"):
            art["Edit-EffectChain/edit_chain_icon_%s_%s.png" % (part, state)] = chain_icon(category, state)
        art["Edit-EffectChain/edit_chain_btn_%s_on.png" % part] = chain_button(CATEGORY_COLOURS[category])
        art["Edit-ParaEdit/edit_para_icon_%s.png" % part] = para_icon(category)
    return art


ARTWORK.update(editor_artwork())

# --- chain template menu: the five factory routings as small diagrams (20 x 20) ---------------

TEMPLATE_LINE = "#CCCCCC"
TEMPLATE_NODE = "#997D51"


def template_icon(paths, nodes):
    def make():
        body = "".join(stroke(d, TEMPLATE_LINE, 1.6) for d in paths)
        body += "".join(circle(x, y, 1.9, TEMPLATE_NODE) for x, y in nodes)
        return svg(body, 20)
    return make


def template_artwork():
    return {
        # one input split at once into two rows that meet again at the end
        "effect_edit_icon/icon_template_parallel.png": template_icon(
            ["M2 10h2M16 10h2", "M4 10C4 5 6 5 7 5h6c1 0 3 0 3 5", "M4 10c0 5 2 5 3 5h6c1 0 3 0 3-5"],
            [(4, 10), (16, 10)]),
        # a common part, then two rows, then a common part again
        "effect_edit_icon/icon_template_split to mix.png": template_icon(
            ["M2 10h4M14 10h4", "M6 10c0-4 1-4 2-4h4c1 0 2 0 2 4", "M6 10c0 4 1 4 2 4h4c1 0 2 0 2-4"],
            [(6, 10), (14, 10)]),
        # two inputs that meet and go on as one
        "effect_edit_icon/icon_template_ab to y.png": template_icon(
            ["M2 5h6c2 0 4 1 5 5", "M2 15h6c2 0 4-1 5-5", "M13 10h5"], [(13, 10)]),
        # one input that divides into two outputs
        "effect_edit_icon/icon_template_y to ab.png": template_icon(
            ["M2 10h5", "M7 10c1-4 3-5 5-5h6", "M7 10c1 4 3 5 5 5h6"], [(7, 10)]),
        # row A feeding row B
        "effect_edit_icon/icon_template_serial.png": template_icon(
            ["M2 6h14c1 0 2 1 2 2v0c0 1-1 2-2 2H4c-1 0-2 1-2 2v0c0 1 1 2 2 2h14"], [(18, 8), (2, 12)]),
    }


ARTWORK.update(template_artwork())


# --- Global Settings: menu icons (24 x 24, white: the menu tints them), page pictures ----------

def menu_io():
    return svg(stroke("M3 8h8M3 16h8", width=1.8) + stroke("M8 5l3 3-3 3M8 13l3 3-3 3", width=1.8)
               + stroke("M14 4h6v16h-6", width=1.8))


def menu_audio():
    return svg(stroke("M4 10v4M8 7v10M12 4v16M16 8v8M20 11v2", width=2.0))


def menu_control():
    return svg(stroke("M6 4v16M12 4v16M18 4v16", width=1.6) + circle(6, 9, 2.4) + circle(12, 15, 2.4) + circle(18, 7, 2.4))


def menu_midi():
    return svg(circle(12, 12, 9, width=1.8) + circle(7.5, 12, 1.3) + circle(16.5, 12, 1.3) + circle(9, 8, 1.3)
               + circle(15, 8, 1.3) + circle(12, 6.8, 1.3) + fill("M10 17h4v2h-4z"))


def menu_eq():
    return svg(stroke("M3 15c3 0 3-8 6-8s3 10 6 10 3-6 6-6", width=1.8) + stroke("M3 20h18", width=1.2))


def menu_display():
    return svg(stroke("M3 5h18v11H3z", width=1.8) + stroke("M9 20h6M12 16v4", width=1.8))


def menu_reset():
    return svg(stroke("M5 12a7 7 0 1 0 2-5", width=1.9) + stroke("M4 4v4h4", width=1.9))


def menu_help():
    return svg(circle(12, 12, 9, width=1.8) + stroke("M9.5 9.5a2.5 2.5 0 1 1 3.5 2.3c-.7.4-1 .9-1 1.7v.5", width=1.8)
               + circle(12, 17.3, 1.2))


def menu_software():
    return svg(stroke("M4 5h16v11H4z", width=1.8) + stroke("M8 20h8", width=1.8) + stroke("M9 9l-2 2 2 2M15 9l2 2-2 2", width=1.6))


def menu_firmware():
    return svg(stroke("M6 3h9l3 3v15H6z", width=1.8) + stroke("M12 17v-7M9 13l3-3 3 3", width=1.8))


def web_icon():
    return svg(circle(12, 12, 9, width=1.8) + stroke("M3 12h18M12 3c3 3 3 15 0 18M12 3c-3 3-3 15 0 18", width=1.4))


def software_logo():
    return svg(stroke("M5 6l7 6-7 6", width=2.6) + stroke("M12 6l7 6-7 6", width=2.6), 24)


def eq_vol():
    return svg(fill("M3 9h4l5-4v14l-5-4H3z") + stroke("M15 9c1.5 1.5 1.5 4.5 0 6M18 6c3 3 3 9 0 12", width=1.7))


def eq_reset():
    return svg(stroke("M5 12a7 7 0 1 0 2-5", "#666666", 1.9) + stroke("M4 4v4h4", "#666666", 1.9))


EQ_COLOURS = ["#D63F3F", "#D6783E", "#A6D63E", "#3ED657", "#3ED6C9", "#3E57D6", "#943ED6", "#D23DD2"]
EQ_SHAPES = [
    "M3 17c2-10 4-10 6-10h12",            # low cut: rising from the left
    "M3 8h5c3 0 4 8 7 8h6",               # low shelf
    "M3 15h5c2 0 2-8 4-8s2 8 4 8h5",      # bands: a peak
    "M3 15h5c2 0 2-8 4-8s2 8 4 8h5",
    "M3 15h5c2 0 2-8 4-8s2 8 4 8h5",
    "M3 15h5c2 0 2-8 4-8s2 8 4 8h5",
    "M3 16h6c3 0 4-8 7-8h5",              # high shelf
    "M3 7h12c2 0 4 0 6 10",               # high cut: falling at the right
]
EQ_FILES = ["low_cut", "low_shelf", "band1_1", "band2", "band3", "band4", "band1", "high_cut"]
EQ_LABELS = ["L", "LS", "1", "2", "3", "4", "HS", "H"]


def eq_button(i):
    return lambda: svg(stroke(EQ_SHAPES[i], EQ_COLOURS[i], 2.2))


def eq_handle(i):
    def make():
        label = EQ_LABELS[i]
        size = 9 if len(label) == 1 else 7.5
        return svg(circle(12, 12, 10.5, EQ_COLOURS[i]) + circle(12, 12, 10.5, "#FFFFFF", 1.2)
                   + '<text x="12" y="%s" font-family="Noto Sans" font-size="%s" font-weight="700" fill="#FFFFFF" '
                     'text-anchor="middle">%s</text>' % (12 + size * 0.36, size, label))
    return make


def eq_graph():
    # The graph's background, as the page stretches it (0.99 W x 0.45 H of a 954 x 580 page): the
    # level lines every 5 dB and the frequency lines of the curve's axis, where the painter draws.
    import math
    w, h = 944.5, 261.0
    left, top, cw, ch = 0.062 * 954, 0.011 * 580, 0.91 * 954, 0.397 * 580
    body = '<rect width="%s" height="%s" fill="#0E0F10"/>' % (w, h)
    for k in range(11):
        db = 25 - 5 * k
        y = top + (1 - (db + 25) / 50.0) * ch
        colour = "#3A3B3D" if db == 0 else "#1E1F21"
        body += '<path d="M%.1f %.1fH%.1f" stroke="%s" stroke-width="1"/>' % (left, y, left + cw, colour)
    for f in (20, 30, 40, 50, 60, 70, 80, 90, 100, 200, 300, 400, 500, 600, 700, 800, 900, 1000, 2000, 3000,
              4000, 5000, 6000, 7000, 8000, 9000, 10000, 20000):
        x = left + math.log10(f / 20.0) / 3 * cw
        colour = "#2A2B2D" if f in (20, 50, 100, 200, 500, 1000, 2000, 5000, 10000, 20000) else "#17181A"
        body += '<path d="M%.1f %.1fV%.1f" stroke="%s" stroke-width="1"/>' % (x, top, top + ch, colour)
    return ('<svg xmlns="http://www.w3.org/2000/svg" width="%s" height="%s" viewBox="0 0 %s %s" '
            'preserveAspectRatio="none">\n%s\n</svg>\n' % (w, h, w, h, body))


def display_picture(kind):
    # The processor's screen in one of its layouts, 200 x 120.
    def make():
        body = '<rect x="2" y="2" width="196" height="116" rx="8" fill="#18191B" stroke="#555" stroke-width="2"/>'
        if kind in ("patch_1", "patch_2"):
            body += '<text x="100" y="%d" font-family="Noto Sans" font-size="%d" font-weight="700" fill="#E6E6E6" ' \
                    'text-anchor="middle">A01-1</text>' % ((62, 30) if kind == "patch_1" else (52, 22))
            if kind == "patch_2":
                for i in range(6):
                    body += '<rect x="%d" y="70" width="24" height="16" rx="3" fill="%s"/>' % (
                        16 + i * 29, EQ_COLOURS[i])
            body += '<text x="100" y="104" font-family="Noto Sans" font-size="13" fill="#8C8C8C" ' \
                    'text-anchor="middle">Clean Drive</text>'
        elif kind.startswith("stomp"):
            count = {"stomp": 6, "stomp_510": 3, "stomp_640": 4}[kind]
            width = 176.0 / count
            for i in range(count):
                x = 12 + i * width
                body += '<rect x="%.1f" y="24" width="%.1f" height="72" rx="6" fill="#232427" stroke="%s" ' \
                        'stroke-width="2"/>' % (x + 3, width - 6, EQ_COLOURS[i])
                body += '<circle cx="%.1f" cy="80" r="7" fill="%s"/>' % (x + width / 2, EQ_COLOURS[i])
        else:  # the effect chain
            for i in range(6):
                body += '<rect x="%d" y="%d" width="22" height="22" rx="4" fill="%s"/>' % (
                    14 + i * 30, 30, EQ_COLOURS[i])
                body += '<rect x="%d" y="%d" width="22" height="22" rx="4" fill="%s" opacity="0.6"/>' % (
                    14 + i * 30, 68, EQ_COLOURS[(i + 3) % 8])
            body += '<path d="M8 41H192M8 79H192" stroke="#666" stroke-width="1.5"/>'
        return ('<svg xmlns="http://www.w3.org/2000/svg" width="200" height="120" viewBox="0 0 200 120">\n%s\n</svg>\n'
                % body)
    return make


def global_artwork():
    art = {
        "global/global_settings_icon_in&out.png": menu_io,
        "global/global_settings_icon_audio.png": menu_audio,
        "global/global_settings_icon_control.png": menu_control,
        "global/global_settings_icon_midi.png": menu_midi,
        "global/global_settings_icon_global_eq.png": menu_eq,
        "global/global_settings_icon_display.png": menu_display,
        "global/global_settings_icon_reset.png": menu_reset,
        "global/global_settings_icon_help.png": menu_help,
        "global/global_settings_icon_software_setting.png": menu_software,
        "global/global_settings_icon_firmware_update.png": menu_firmware,
        "global/global_settings_icon_web.png": web_icon,
        "global/global_settings_img_sftware_settings_logo.png": software_logo,
        "global/global_settings_icon_global_eq_vol.png": eq_vol,
        "global/global_settings_btn_global_eq_reset.png": eq_reset,
        "global/globalEQ.png": eq_graph,
    }
    for i, name in enumerate(EQ_FILES):
        art["global/global_settings_btn_global_eq_%s.png" % name] = eq_button(i)
        art["global/global_settings_icon_global_eq_%s.png" % name] = eq_handle(i)
    for kind in ("patch_1", "patch_2", "stomp", "stomp_510", "stomp_640", "fxchain"):
        art["global/global_settings_img_display_%s.png" % kind] = display_picture(kind)
    return art


ARTWORK.update(global_artwork())

# --- patch list: drag handle, previous/next buttons, placeholder page icons ------------------------

def order_handle():
    # three short bars: the row's drag handle (light grey, drawn as it is)
    return rect_svg(18, 18, "".join(
        '<rect x="3" y="%s" width="12" height="1.8" rx="0.9" fill="#8A8B90"/>' % y for y in (5, 8.2, 11.4)))


def step_background():
    # the button's face (white: the button tints it grey, or with the accent colour on hover)
    return rect_svg(30, 30, '<rect x="1" y="1" width="28" height="28" rx="6" fill="none" stroke="#FFFFFF" '
                            'stroke-width="1.6"/>')


def step_arrow(up):
    d = "M10 17.5l5-5 5 5" if up else "M10 12.5l5 5 5-5"
    return lambda: rect_svg(30, 30, stroke(d, width=2.2))


def pop_icon(kind):
    def make():
        if kind == "import":
            body = stroke("M12 4v10M8 10l4 4 4-4", width=1.8) + stroke("M5 16v3h14v-3", width=1.8)
        elif kind == "export":
            body = stroke("M12 14V4M8 8l4-4 4 4", width=1.8) + stroke("M5 16v3h14v-3", width=1.8)
        else:
            body = stroke("M6 7h12M10 7V5h4v2M8 7l1 12h6l1-12", width=1.8)
        return svg(body)
    return make


ARTWORK.update({
    "Connect/prst list_btn_order.png": order_handle,
    "Edit-Tool/edit_tool_bg_previous.png": step_background,
    "Edit-Tool/edit_tool_bg_next.png": step_background,
    "Edit-Tool/edit_tool_btn_previous.png": step_arrow(True),
    "Edit-Tool/edit_tool_btn_next.png": step_arrow(False),
    "pop_icon_import.png": pop_icon("import"),
    "pop_icon_export.png": pop_icon("export"),
    "pop_icon_delete.png": pop_icon("delete"),
})


# --- firmware update: browse button, instruction pictures, update-mode pictures -----------------

ACCENT = "#F4B755"


def browse_folder():
    # an open folder (white: the button tints it with the accent colour)
    return svg(stroke("M3 7.5V18a1.5 1.5 0 0 0 1.5 1.5h15A1.5 1.5 0 0 0 21 18V9a1.5 1.5 0 0 0-1.5-1.5H12l-2-2.5H4.5"
                      "A1.5 1.5 0 0 0 3 6.5z", width=1.8) + stroke("M3 11h18", width=1.6))


def floor_unit(switches, held, knob_held, width=300, height=100):
    # a floor processor seen from the front: screen, the MENU/VALUE knob, a row of footswitches;
    # the footswitches (and the knob) to hold while powering on are ringed in the accent colour
    body = ('<rect x="10" y="18" width="%d" height="%d" rx="10" fill="#1C1D20" stroke="#8C8C8C" stroke-width="2"/>'
            % (width - 20, height - 30))
    body += '<rect x="%d" y="28" width="70" height="24" rx="3" fill="#0A0A0B" stroke="#6A6A6A" stroke-width="1.2"/>' % (
        width // 2 - 35)
    kx = width // 2 + 60
    body += circle(kx, 40, 9, "#2B2C2E") + circle(kx, 40, 9, ACCENT if knob_held else "#8C8C8C", 2.4 if knob_held else 1.4)
    body += stroke("M%d 40l0 -6" % kx, "#CCCCCC", 1.4)
    step = (width - 60) / max(1, switches - 1) if switches > 1 else 0
    for i in range(switches):
        cx = 30 + i * step if switches > 1 else width / 2
        on = (i + 1) in held
        body += circle("%.1f" % cx, 70, 8, "#2B2C2E") + circle("%.1f" % cx, 70, 8, ACCENT if on else "#A0A0A0",
                                                               2.6 if on else 1.6)
        if on:
            body += circle("%.1f" % cx, 70, 12.5, ACCENT, 1.2)
    # the power switch at the back, and the USB cable that stays plugged in
    body += stroke("M%d 18v-8h16" % (width - 40), "#CCCCCC", 1.6) + circle(width - 16, 10, 4, ACCENT, 1.6)
    body += stroke("M40 18v-8H14", "#8C8C8C", 2) + '<rect x="4" y="6" width="10" height="8" rx="1.5" fill="#8C8C8C"/>'
    return rect_svg(width, height, body)


def update_note(model):
    def make():
        if model == "720":
            return floor_unit(8, (1, 6, 7), False)
        if model == "640":
            return floor_unit(4, (3, 4), True)
        return floor_unit(3, (2, 3), True)
    return make


def update_mode_device(switches):
    # the processor in its update mode: its screen shows a filling bar
    def make():
        body = ('<rect x="10" y="14" width="180" height="92" rx="10" fill="#1C1D20" stroke="#8C8C8C" stroke-width="2"/>'
                '<rect x="60" y="24" width="80" height="30" rx="3" fill="#0A0A0B" stroke="#6A6A6A" stroke-width="1.2"/>'
                '<rect x="68" y="36" width="64" height="6" rx="3" fill="#2B2C2E"/>'
                '<rect x="68" y="36" width="38" height="6" rx="3" fill="%s"/>' % ACCENT)
        step = 140 / max(1, switches - 1)
        for i in range(switches):
            cx = 30 + i * step
            body += circle("%.1f" % cx, 84, 7, "#2B2C2E") + circle("%.1f" % cx, 84, 7, "#A0A0A0", 1.6)
        return rect_svg(200, 120, body)
    return make


def update_mode_link():
    # the computer and the processor joined by the USB cable, data going down it
    body = ('<rect x="16" y="14" width="76" height="54" rx="4" fill="#1C1D20" stroke="#8C8C8C" stroke-width="2"/>'
            '<rect x="24" y="22" width="60" height="38" rx="2" fill="#0A0A0B"/>'
            + stroke("M44 76h20M54 68v8", "#8C8C8C", 2)
            + '<rect x="120" y="62" width="66" height="40" rx="6" fill="#1C1D20" stroke="#8C8C8C" stroke-width="2"/>'
            + circle(137, 88, 5, "#A0A0A0", 1.4) + circle(153, 88, 5, "#A0A0A0", 1.4) + circle(169, 88, 5, "#A0A0A0", 1.4)
            + stroke("M92 44C112 44 112 70 120 74", ACCENT, 2.2)
            + fill("M38 36h32l-16 16z", ACCENT))
    return rect_svg(200, 120, body)


ARTWORK.update({
    "global/global_settings_btn_brow.png": browse_folder,
    "global/global_settings_img_firmware_update_note.png": update_note("720"),
    "global/global_settings_img_firmware_update_note_640.png": update_note("640"),
    "global/global_settings_img_firmware_update_note_510.png": update_note("510"),
    "Connect/connect_img_marun 1.png": update_mode_device(8),
    "Connect/connect_img_marun 2.png": update_mode_link,
    "Connect/connect_img_oriska ii.png": update_mode_device(4),
    "Connect/connect_device_oriska ii.png": update_mode_link,
    "Connect/connect_img_kelvo 1.png": update_mode_device(3),
    "Connect/connect_img_kelvo 2.png": update_mode_link,
})


# --- the capture manager (24 x 24, white: the manager tints them grey, light or red) -------------

def batch_file():
    # two ticked boxes with their lines: choosing several
    return svg(stroke("M4 5h5v5H4zM4 14h5v5H4z", width=1.6) + stroke("M5.2 7.6l1.3 1.3 2.2-2.4", width=1.4)
               + stroke("M12 7.5h8M12 16.5h8", width=1.8))


def more_options():
    return svg(circle(6, 12, 1.8) + circle(12, 12, 1.8) + circle(18, 12, 1.8))


def upload_cloud():
    return svg(stroke("M7 17.5H6a4 4 0 0 1-.6-7.95A6 6 0 0 1 17 8.5a4.5 4.5 0 0 1 1 8.9h-1", width=1.6)
               + stroke("M12 20v-8M9 15l3-3 3 3", width=1.8))


ARTWORK.update({
    "Button/btn_batch_file.png": batch_file,
    "Button/btn_more_options.png": more_options,
    "Button/edit_pop_icon_export.png": pop_icon("export"),
    "Button/edit_pop_icon_delete.png": pop_icon("delete"),
    "Button/edit_pop_icon_rename.png": rename_icon,
    "Community/edit pop_icon_upload.png": upload_cloud,
})


def outputs():
    for name, make in sorted(ARTWORK.items()):
        assert name.endswith(".png"), name
        yield os.path.join(OUT_DIR, name[:-4] + ".svg"), make()


def main(argv):
    check = "--check" in argv
    stale = []
    for path, text in outputs():
        if check:
            try:
                with open(path, encoding="utf-8") as f:
                    if f.read() != text:
                        stale.append(path)
            except OSError:
                stale.append(path)
            continue
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w", encoding="utf-8", newline="\n") as f:
            f.write(text)
    if check and stale:
        print("artwork out of date (run python3 tools/gen_artwork.py):")
        for p in stale:
            print("  " + os.path.relpath(p, ROOT))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
