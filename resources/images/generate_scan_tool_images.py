#!/usr/bin/env python3
"""Draws the document scan panel's tool buttons in their four states (plain,
_Pushed, _Hilited, _Dimmed), the slider's zoom buttons and the small images
of the sheet-type pop-up, and the pictures of the empty panel's guidance
(platen, feeder, auto scan with and without feeder or film, and the small
Scan button of the third step). Standard library only (the canvas of the
grid's generator); run it again after a change and commit its output.

Tool buttons are 28 x 24, the zoom button 80 x 24 with its glyph in the left
30 points (its title is drawn beside it), the slider buttons 16 x 16 and the
pop-up images 16 x 16, the guidance pictures 220 x 130 and the small Scan
button 40 x 20; the film panel's guidance picture; and the merge window's
guide pictures (180 x 120, per scanner kind and part), its part numbers
(36 x 36) and its open-hand cursor (16 x 16).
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


# Guidance pictures: a flatbed scanner seen from the front and above.
BODY_TOP = (236, 238, 243, 255)
BODY_SIDE = (200, 205, 215, 255)
BODY_EDGE = (120, 128, 144, 255)
GLASS = (150, 190, 222, 255)
PAPER = (255, 255, 255, 255)
PAPER_EDGE = (150, 156, 168, 255)
PRINT = (110, 118, 132, 255)
ARROW = (46, 110, 205, 255)
FILM = (70, 56, 44, 255)
FRAME_TINT = (226, 170, 110, 255)


def polygon(c, points, color):
    xs = [p[0] for p in points]
    ys = [p[1] for p in points]

    def inside(px, py):
        hit = False
        j = len(points) - 1
        for i in range(len(points)):
            xi, yi = points[i]
            xj, yj = points[j]
            if (yi > py) != (yj > py) and px < (xj - xi) * (py - yi) / (yj - yi) + xi:
                hit = not hit
            j = i
        return hit

    c.shape(inside, color, (min(xs), min(ys), max(xs) + 1, max(ys) + 1))


def flatbed(c, y=70):
    """The scanner's body: its top face from y and its front below."""
    polygon(c, [(30, y), (190, y), (206, y + 22), (14, y + 22)], BODY_EDGE)
    polygon(c, [(31, y + 1), (189, y + 1), (204, y + 21), (16, y + 21)], BODY_TOP)
    polygon(c, [(44, y + 4), (176, y + 4), (186, y + 18), (34, y + 18)], GLASS)
    c.round_rect(14, y + 22, 192, 24, 3, BODY_EDGE)
    c.round_rect(15, y + 22, 190, 23, 3, BODY_SIDE)
    c.rect(150, y + 30, 40, 4, (90, 180, 110, 255))


def lid_closed(c, y=70):
    polygon(c, [(30, y - 6), (190, y - 6), (206, y + 16), (14, y + 16)], BODY_EDGE)
    polygon(c, [(31, y - 5), (189, y - 5), (204, y + 15), (16, y + 15)], (246, 247, 250, 255))


def lid_open(c, y=70):
    polygon(c, [(30, y), (190, y), (180, y - 58), (40, y - 58)], BODY_EDGE)
    polygon(c, [(32, y - 1), (188, y - 1), (178, y - 56), (42, y - 56)], (246, 247, 250, 255))
    polygon(c, [(40, y - 2), (180, y - 2), (174, y - 48), (46, y - 48)], (225, 228, 234, 255))


def sheet_on_glass(c, y=70):
    polygon(c, [(60, y + 5), (112, y + 5), (116, y + 17), (54, y + 17)], PAPER_EDGE)
    polygon(c, [(61, y + 6), (111, y + 6), (115, y + 16), (55, y + 16)], PAPER)


def arrow_down(c, x, y0, y1):
    c.line(x, y0, x, y1 - 6, 3, ARROW)
    polygon(c, [(x - 7, y1 - 8), (x + 7, y1 - 8), (x, y1)], ARROW)


def arrow_left(c, x0, x1, y):
    c.line(x0, y, x1 + 6, y, 3, ARROW)
    polygon(c, [(x1 + 8, y - 7), (x1 + 8, y + 7), (x1, y)], ARROW)


def feeder_stack(c, y=64, sheets=4):
    """The document feeder on the closed lid with a stack of pages, face up."""
    polygon(c, [(120, y - 4), (196, y - 4), (200, y + 6), (116, y + 6)], BODY_EDGE)
    polygon(c, [(121, y - 3), (195, y - 3), (198, y + 5), (118, y + 5)], BODY_SIDE)
    for i in range(sheets):
        top = y - 10 - 3 * i
        polygon(c, [(128, top), (186, top - 28), (192, top - 26), (134, top + 2)], PAPER_EDGE)
        polygon(c, [(129, top), (186, top - 27), (191, top - 26), (134, top + 1)], PAPER)
    top = y - 10 - 3 * (sheets - 1)
    for k in range(3):
        c.line(140 + 10 * k, top - 6 - 5 * k, 152 + 10 * k, top - 12 - 5 * k, 1.2, PRINT)


def film_strip(c, y=70):
    polygon(c, [(120, y + 6), (168, y + 6), (172, y + 16), (118, y + 16)], FILM)
    for k in range(3):
        x = 124 + 15 * k
        polygon(c, [(x, y + 8), (x + 11, y + 8), (x + 12, y + 14), (x - 1, y + 14)], FRAME_TINT)


def auto_badge(c):
    """Two turning arrows: the scanner finds the original by itself."""
    cx, cy, r = 30, 26, 13
    for start in (20, 200):
        for a in range(start, start + 130, 3):
            t = math.radians(a)
            c.circle(cx + r * math.cos(t), cy + r * math.sin(t), 1.6, ARROW)
        t = math.radians(start + 130)
        tip_x, tip_y = cx + r * math.cos(t), cy + r * math.sin(t)
        c.circle(tip_x, tip_y, 3.2, ARROW)


def guidance_images():
    c = Canvas(220, 130)
    flatbed(c)
    lid_open(c)
    sheet_on_glass(c)
    arrow_down(c, 86, 22, 72)
    c.save("ScanImageBOOK")

    c = Canvas(220, 130)
    flatbed(c)
    lid_closed(c)
    feeder_stack(c)
    arrow_left(c, 112, 84, 48)
    c.save("ScanImageADF")

    for name, feeder, film in (("scanner_auto", False, False), ("scanner_auto_adf", True, False),
                               ("scanner_auto_film", False, True)):
        c = Canvas(220, 130)
        flatbed(c)
        if film:
            lid_open(c)
            sheet_on_glass(c)
            film_strip(c)
        else:
            lid_closed(c)
            if feeder:
                feeder_stack(c)
        auto_badge(c)
        c.save(name)

    c = Canvas(40, 20)
    body(c, 40, 20, (250, 251, 253, 255), (216, 226, 242, 255), (96, 124, 170, 255))
    c.rect(11, 6, 18, 8, (52, 62, 84, 255))
    c.rect(13, 8, 14, 2, GLASS)
    c.save("ScanButtonSmall")


def film_holder(c, y=70):
    """A holder with two strips of film lying on the glass."""
    polygon(c, [(50, y + 3), (170, y + 3), (178, y + 19), (42, y + 19)], (60, 64, 72, 255))
    for row, (top, bottom) in enumerate(((y + 5, y + 10), (y + 12, y + 17))):
        shift = 2 * row
        polygon(c, [(56 - shift, top), (164 + shift, top), (166 + shift, bottom), (54 - shift, bottom)], FILM)
        for k in range(6):
            x = 58 - shift + 18 * k
            polygon(c, [(x, top + 1), (x + 14, top + 1), (x + 14.5, bottom - 1), (x + 0.5, bottom - 1)],
                    FRAME_TINT)


def film_guidance_image():
    c = Canvas(220, 130)
    flatbed(c)
    lid_open(c)
    film_holder(c)
    arrow_down(c, 110, 18, 72)
    c.save("ScanImageFILM")


# The merge window's guide panels: a flatbed seen from above with a sheet
# larger than its glass. Part 1 puts the sheet's left half on the glass,
# part 2 its right half; the kept half is tinted, the other hangs over.
MERGE_W, MERGE_H = 180, 120
HALF_TINT = (255, 236, 190, 255)
ORIGIN = (214, 60, 60, 255)


def merge_scanner(c, buttons):
    c.round_rect(20, 20, 140, 86, 6, BODY_EDGE)
    c.round_rect(21, 21, 138, 84, 5, BODY_TOP)
    c.rect(30, 28, 120, 62, GLASS)
    if buttons:
        for k in range(4):
            c.circle(44 + 16 * k, 98, 3.5, (90, 100, 120, 255))
    else:
        c.rect(120, 95, 30, 5, (90, 180, 110, 255))


def merge_sheet(c, part, corner):
    """The sheet on the glass with its other half over the scanner's edge;
    a red corner mark where the scanner's origin lies."""
    x = 30 if part == 1 else -90
    c.rect(x, 32, 240, 54, PAPER_EDGE)
    c.rect(x + 1, 33, 238, 52, PAPER)
    half = (x + 1, 33) if part == 1 else (x + 120, 33)
    c.rect(half[0], half[1], 119, 52, HALF_TINT)
    for k in range(4):
        c.line(half[0] + 10, 44 + 10 * k, half[0] + 100, 44 + 10 * k, 1.4, PRINT)
    cx, cy = {"top left": (30, 28), "bottom right": (150, 90), "top right": (150, 28)}[corner]
    c.circle(cx, cy, 4.5, ORIGIN)


def merge_guide_images():
    for name, part, buttons, corner in (
        ("MFP_1", 1, False, "top left"), ("MFP_2", 2, False, "top left"),
        ("SFS_A_1", 1, True, "bottom right"), ("SFS_A_2", 2, True, "bottom right"),
        ("SFS_B_1", 1, True, "top right"), ("SFS_B_2", 2, True, "top right"),
    ):
        c = Canvas(MERGE_W, MERGE_H)
        merge_scanner(c, buttons)
        merge_sheet(c, part, corner)
        c.save(name)

    # The part numbers: a blue disc with the figure in white.
    for number in (1, 2):
        c = Canvas(36, 36)
        c.circle(18, 18, 17, (255, 255, 255, 255))
        c.circle(18, 18, 15, ARROW)
        if number == 1:
            c.line(18, 9, 18, 27, 3.2, PAPER)
            c.line(18, 9, 13, 13, 3.2, PAPER)
            c.line(13, 27, 23, 27, 3, PAPER)
        else:
            for a in range(200, 380, 8):
                t = math.radians(a)
                c.circle(18 + 5 * math.cos(t), 14 + 5 * math.sin(t), 1.6, PAPER)
            c.line(23, 15, 12, 27, 3.2, PAPER)
            c.line(12, 27, 24, 27, 3.2, PAPER)
        c.save("MergeNumber_%d" % number)

    # The open hand over a draggable part: 16 x 16, hot spot in the middle.
    c = Canvas(16, 16)
    outline, skin = (0, 0, 0, 255), (255, 255, 255, 255)
    for fill, grow in ((outline, 1.0), (skin, 0.0)):
        c.round_rect(3 - grow, 7 - grow, 10 + 2 * grow, 8 + 2 * grow, 3, fill)
        for fx, top in ((4, 2), (6.5, 1), (9, 1.5), (11.5, 3.5)):
            c.round_rect(fx - grow, top - grow, 2 + 2 * grow, 8 + 2 * grow, 1, fill)
        c.line(1.5, 8, 4, 10.5, 2 + 2 * grow, fill)
    c.save("OpenHandCursor")


def main():
    tools()
    slider_buttons()
    sheet_images()
    guidance_images()
    film_guidance_image()
    merge_guide_images()


if __name__ == "__main__":
    main()
