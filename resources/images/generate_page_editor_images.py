#!/usr/bin/env python3
"""Draws the page editor's artwork: the control area's texture, the tool
buttons (move, turn, zoom, fit, thumbnails, preview) and the nine cursors
(16 x 16, hot spot 4, 4) as PNG files beside this script. Uses the canvas of
generate_grid_images.py; run it again after a change and commit its output.
"""

import math

from generate_grid_images import Canvas

INK = (52, 64, 84, 255)
BLUE = (46, 110, 205, 255)
WHITE = (255, 255, 255, 255)
OUTLINE = (0, 0, 0, 255)
S = 24


def texture():
    c = Canvas(32, 32, (226, 230, 238, 255))
    for i in range(0, 32, 4):
        c.line(i, 0, i + 32, 32, 1, (214, 218, 228, 120))
        c.line(i - 32, 0, i, 32, 1, (214, 218, 228, 120))
    c.save("EditAreaBackGround")


def triangle(c, tip_x, mid_y, base_x, half, color):
    def inside(px, py):
        if tip_x < base_x:
            t = (px - tip_x) / (base_x - tip_x)
        else:
            t = (tip_x - px) / (tip_x - base_x)
        return 0 <= t <= 1 and abs(py - mid_y) <= half * t
    c.shape(inside, color)


def move_button(name, direction, bar):
    c = Canvas(S, S)
    if direction < 0:
        triangle(c, 6, 12, 17, 7, INK)
        if bar:
            c.rect(3, 5, 2.5, 14, INK)
    else:
        triangle(c, 18, 12, 7, 7, INK)
        if bar:
            c.rect(18.5, 5, 2.5, 14, INK)
    c.save(name)


def arc(c, cx, cy, r, a0, a1, width, color):
    steps = 24
    for i in range(steps):
        t0 = a0 + (a1 - a0) * i / steps
        t1 = a0 + (a1 - a0) * (i + 1) / steps
        c.line(cx + r * math.cos(t0), cy + r * math.sin(t0), cx + r * math.cos(t1), cy + r * math.sin(t1), width, color)


def filled_triangle(c, a, b, d, color):
    def side(p, q, r):
        return (p[0] - r[0]) * (q[1] - r[1]) - (q[0] - r[0]) * (p[1] - r[1])

    def inside(px, py):
        s1 = side((px, py), a, b)
        s2 = side((px, py), b, d)
        s3 = side((px, py), d, a)
        return (s1 >= 0 and s2 >= 0 and s3 >= 0) or (s1 <= 0 and s2 <= 0 and s3 <= 0)
    c.shape(inside, color)


def turn_button(name, right):
    c = Canvas(S, S)
    c.rect(7, 10, 10, 11, (200, 214, 236, 255))
    c.frame(7, 10, 10, 11, 1, INK)
    # A half circle over the page with the arrow head where the turn goes.
    arc(c, 12, 10, 7, math.radians(185), math.radians(355), 2, BLUE)
    if right:
        filled_triangle(c, (15.5, 9), (22.5, 9), (19, 14), BLUE)
    else:
        filled_triangle(c, (1.5, 9), (8.5, 9), (5, 14), BLUE)
    c.save(name)


def zoom_button(name, plus):
    c = Canvas(S, S)
    arc(c, 10, 10, 6, 0, 2 * math.pi, 2, INK)
    c.line(14.5, 14.5, 20, 20, 3, INK)
    c.line(7, 10, 13, 10, 2, INK)
    if plus:
        c.line(10, 7, 10, 13, 2, INK)
    c.save(name)


def fit_button():
    c = Canvas(S, S)
    c.frame(4, 5, 16, 14, 1.5, INK)
    for (x, y, dx, dy) in ((7, 8, 1, 1), (17, 8, -1, 1), (7, 16, 1, -1), (17, 16, -1, -1)):
        c.line(x, y, x + 3 * dx, y + 3 * dy, 1.5, BLUE)
    c.save("PdfEditFit")


def thumbnails_button():
    c = Canvas(S, S)
    for x in (4, 13):
        for y in (4, 13):
            c.rect(x, y, 7, 7, INK)
    c.save("PdfEditThumbnails")


def preview_button():
    c = Canvas(S, S)
    c.rect(4, 3, 16, 4, INK)
    c.rect(4, 9, 16, 12, (200, 214, 236, 255))
    c.frame(4, 9, 16, 12, 1.5, INK)
    c.save("PdfEditPreview")


def cursor_cross(name, arms):
    c = Canvas(16, 16)
    for (x0, y0, x1, y1) in arms:
        c.line(x0, y0, x1, y1, 3, WHITE)
    for (x0, y0, x1, y1) in arms:
        c.line(x0, y0, x1, y1, 1, OUTLINE)
    c.save("cursors/" + name)


def hand(name, closed):
    c = Canvas(16, 16)
    c.round_rect(2, 6 if closed else 5, 11, 9 if closed else 10, 3, OUTLINE)
    c.round_rect(3, 7 if closed else 6, 9, 7 if closed else 8, 2, WHITE)
    if not closed:
        for x in (3, 6, 9):
            c.round_rect(x, 1, 3, 7, 1.5, OUTLINE)
            c.round_rect(x + 0.7, 1.7, 1.6, 6, 0.8, WHITE)
    c.save("cursors/" + name)


def main():
    texture()
    move_button("PdfEditFirst", -1, True)
    move_button("PdfEditPrevious", -1, False)
    move_button("PdfEditNext", 1, False)
    move_button("PdfEditLast", 1, True)
    turn_button("PdfEditTurnLeft", False)
    turn_button("PdfEditTurnRight", True)
    zoom_button("PdfEditZoomIn", True)
    zoom_button("PdfEditZoomOut", False)
    fit_button()
    thumbnails_button()
    preview_button()
    cursor_cross("cross", [(4, 0, 4, 9), (0, 4, 9, 4)])
    cursor_cross("cross_leftright", [(0, 4, 9, 4), (0, 4, 2, 2), (0, 4, 2, 6), (9, 4, 7, 2), (9, 4, 7, 6)])
    cursor_cross("cross_updown", [(4, 0, 4, 9), (4, 0, 2, 2), (4, 0, 6, 2), (4, 9, 2, 7), (4, 9, 6, 7)])
    cursor_cross("cross_upleft", [(1, 1, 8, 8), (1, 1, 1, 4), (1, 1, 4, 1), (8, 8, 8, 5), (8, 8, 5, 8)])
    cursor_cross("cross_upright", [(1, 8, 8, 1), (8, 1, 5, 1), (8, 1, 8, 4), (1, 8, 1, 5), (1, 8, 4, 8)])
    cursor_cross("decrease", [(0, 4, 9, 4)])
    hand("grove1", False)
    hand("grove2", True)
    cursor_cross("textcon", [(4, 0, 4, 10), (2, 0, 6, 0), (2, 10, 6, 10)])


if __name__ == "__main__":
    main()
