#!/usr/bin/env python3
"""Draws the document scan panel's tool buttons in their four states (plain,
_Pushed, _Hilited, _Dimmed), the slider's zoom buttons and the small images
of the sheet-type pop-up. Standard library only (the canvas of the grid's
generator); run it again after a change and commit its output.

Tool buttons are 28 x 24, the zoom button 80 x 24 with its glyph in the left
30 points (its title is drawn beside it), the slider buttons 16 x 16 and the
pop-up images 16 x 16.
"""

import math

from generate_grid_images import Canvas

# Body top, body bottom, edge and glyph colour of each state.
STATES = {
    "": ((250, 251, 253, 255), (228, 232, 240, 255), (150, 160, 178, 255), (52, 62, 84, 255)),
    "_Hilited": ((255, 255, 255, 255), (236, 242, 250, 255), (120, 150, 196, 255), (46, 110, 205, 255)),
    "_Pushed": ((196, 208, 226, 255), (176, 190, 212, 255), (96, 112, 140, 255), (20, 30, 52, 255)),
    "_Dimmed": ((246, 246, 248, 255), (238, 238, 241, 255), (204, 206, 212, 255), (184, 188, 196, 255)),
}


def body(c, w, h, top, bottom, edge):
    c.round_rect(0, 0, w, h, 4, edge)
    c.round_rect(1, 1, w - 2, h - 2, 3, top)
    c.rect(1, h // 2, w - 2, h // 2 - 3, bottom)
    c.round_rect(1, h - 8, w - 2, 7, 3, bottom)


def check_box(c, x, y, ticked, ink):
    c.frame(x, y, 9, 9, 1.2, ink)
    if ticked:
        c.line(x + 2, y + 4.5, x + 4, y + 7, 1.6, ink)
        c.line(x + 4, y + 7, x + 8.5, y + 1.5, 1.6, ink)


def glyph_all_select(c, ink):
    check_box(c, 5, 4, True, ink)
    check_box(c, 14, 11, True, ink)


def glyph_all_unselect(c, ink):
    check_box(c, 5, 4, False, ink)
    check_box(c, 14, 11, False, ink)


def glyph_color_correct(c, ink):
    c.circle(11, 10, 4.5, (214, 60, 60, 230) if ink[0] < 180 else ink)
    c.circle(17, 10, 4.5, (60, 170, 80, 200) if ink[0] < 180 else ink)
    c.circle(14, 15, 4.5, (60, 100, 214, 190) if ink[0] < 180 else ink)


def magnifier(c, cx, cy, ink):
    c.shape(lambda x, y: 3.6 <= math.hypot(x - cx, y - cy) <= 5.2, ink, (cx - 6, cy - 6, cx + 6, cy + 6))
    c.line(cx + 3.8, cy + 3.8, cx + 8, cy + 8, 2.4, ink)


def glyph_zoom(c, ink):
    magnifier(c, 12, 10, ink)


def glyph_trimming(c, ink):
    c.rect(8, 4, 2, 14, ink)
    c.rect(8, 16, 14, 2, ink)
    c.rect(6, 6, 14, 2, ink)
    c.rect(18, 6, 2, 14, ink)


def arrow_arc(c, clockwise, ink):
    cx, cy, r = 14, 12, 6.0
    start, end = (-200, 70) if clockwise else (-340, -70)
    for a in range(start, end, 3):
        t = math.radians(a)
        c.circle(cx + r * math.cos(t), cy + r * math.sin(t), 1.1, ink)
    t = math.radians(end)
    tip_x, tip_y = cx + r * math.cos(t), cy + r * math.sin(t)
    side = 1 if clockwise else -1
    c.shape(lambda x, y: abs(x - tip_x) + abs(y - tip_y) <= 3.2 and (x - tip_x) * side >= -0.5,
            ink, (tip_x - 4, tip_y - 4, tip_x + 4, tip_y + 4))


def glyph_90_plus(c, ink):
    arrow_arc(c, True, ink)


def glyph_90_minus(c, ink):
    arrow_arc(c, False, ink)


def glyph_invert(c, ink):
    c.rect(13.5, 3, 1, 18, ink)
    c.shape(lambda x, y: x <= 12 and abs(y - 12) <= (x - 5) * 0.8, ink, (4, 4, 13, 20))
    c.shape(lambda x, y: x >= 16 and abs(y - 12) <= (23 - x) * 0.8, ink, (15, 4, 24, 20))


TOOLS = {
    "AllSelect": glyph_all_select,
    "AllUnselect": glyph_all_unselect,
    "ColorCorrect": glyph_color_correct,
    "PicButton_trimming": glyph_trimming,
    "PicButton_90Plus": glyph_90_plus,
    "PicButton_90Minus": glyph_90_minus,
    "PicButton_Invert": glyph_invert,
}


def draw_tools(table):
    """Each glyph of `table` on a 28 x 24 tool body, in every state."""
    for name, glyph in table.items():
        for suffix, (top, bottom, edge, ink) in STATES.items():
            c = Canvas(28, 24)
            body(c, 28, 24, top, bottom, edge)
            glyph(c, ink)
            c.save(name + suffix)


def tools():
    draw_tools(TOOLS)
    for suffix, (top, bottom, edge, ink) in STATES.items():
        c = Canvas(80, 24)
        body(c, 80, 24, top, bottom, edge)
        glyph_zoom(c, ink)
        c.save("ZoomButton" + suffix)


def slider_buttons():
    for suffix, (_, _, _, ink) in STATES.items():
        for name, big in (("SliderZoomIn", True), ("SliderZoomOut", False)):
            c = Canvas(16, 16)
            size = 6 if big else 4
            c.frame(8 - size, 8 - size, 2 * size, 2 * size, 1.4, ink)
            c.rect(8 - size + 2, 8 - size + 2, 2 * size - 4, 2 * size - 4, ink[:3] + (90,))
            c.save(name + suffix)


def sheet(c, colour, text_lines, photo, both_sides):
    paper = (255, 255, 255, 255)
    edge = (120, 128, 140, 255)
    if both_sides:
        c.frame(5, 1, 10, 13, 1, edge)
        c.rect(6, 2, 8, 11, paper)
    c.frame(1, 2, 11, 13, 1, edge)
    c.rect(2, 3, 9, 11, paper)
    if photo:
        c.rect(3, 4, 7, 6, colour[0])
        c.shape(lambda x, y: y >= 7 + abs(x - 6) * 0.6 and y < 10, colour[1], (3, 6, 10, 10))
    for i in range(text_lines):
        c.rect(3, 5 + 2 * i if not photo else 11, 7, 1, colour[1])
        if photo:
            break


def sheet_images():
    colour = ((120, 180, 232, 255), (70, 140, 70, 255))
    grey = ((190, 190, 190, 255), (80, 80, 80, 255))
    black = ((80, 80, 80, 255), (40, 40, 40, 255))
    for name, inks, lines, photo, both in (
        ("Color_Book", ((214, 80, 80, 255), (60, 100, 200, 255)), 4, False, False),
        ("Color_Photo", colour, 1, True, False),
        ("BW_Book", black, 4, False, False),
        ("BW_Photo", grey, 1, True, False),
        ("MagazineSheet", colour, 1, True, False),
        ("TextSheet", black, 5, False, False),
        ("Color_Book_Both_Sides", ((214, 80, 80, 255), (60, 100, 200, 255)), 4, False, True),
        ("BW_Book_Both_Sides", black, 4, False, True),
        ("TextSheet_Both_Sides", black, 5, False, True),
    ):
        c = Canvas(16, 16)
        sheet(c, inks, lines, photo, both)
        c.save(name)


def main():
    tools()
    slider_buttons()
    sheet_images()


if __name__ == "__main__":
    main()
