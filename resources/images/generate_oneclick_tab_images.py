#!/usr/bin/env python3
"""Draws the 16 x 16 icons of the one-click window's three PDF tabs: a page
with a red PDF band and colour stripes (colour PDF), the same page with grey
stripes (mono PDF), and the page with a star (favourite settings). Standard
library only (the canvas of the grid's generator); run it again after a
change and commit its output.
"""

import math

from generate_grid_images import Canvas

EDGE = (96, 104, 120, 255)
PAPER = (255, 255, 255, 255)
RED = (200, 40, 40, 255)


def page(c):
    # A sheet with its top right corner folded.
    c.shape(lambda x, y: 1.5 <= x <= 13.5 and 0.5 <= y <= 15.5 and not (x > 10 and y < x - 10 + 0.5), EDGE)
    c.shape(lambda x, y: 2.5 <= x <= 12.5 and 1.5 <= y <= 14.5 and not (x > 9.5 and y < x - 9.5 + 1.5), PAPER)
    c.line(9.5, 1, 9.5, 5, 1, EDGE)
    c.line(9.5, 5, 13.5, 5, 1, EDGE)
    # The PDF band across the foot of the page.
    c.rect(0, 11, 11, 4, RED)


def stripes(c, colours):
    for i, colour in enumerate(colours):
        c.rect(4, 4 + i * 2, 7 - (i % 2) * 2, 1, colour)


def star(c, cx, cy, outer, inner, colour):
    points = []
    for i in range(10):
        r = outer if i % 2 == 0 else inner
        a = -math.pi / 2 + i * math.pi / 5
        points.append((cx + r * math.cos(a), cy + r * math.sin(a)))

    def inside(px, py):
        crossings = False
        for (x0, y0), (x1, y1) in zip(points, points[1:] + points[:1]):
            if (y0 > py) != (y1 > py) and px < x0 + (py - y0) * (x1 - x0) / (y1 - y0):
                crossings = not crossings
        return crossings

    c.shape(inside, colour, (cx - outer, cy - outer, cx + outer, cy + outer))


def main():
    colour = Canvas(16, 16)
    page(colour)
    stripes(colour, [(46, 110, 205, 255), (60, 160, 70, 255), (230, 160, 30, 255)])
    colour.save("pdf_color_16")

    mono = Canvas(16, 16)
    page(mono)
    stripes(mono, [(70, 70, 70, 255), (130, 130, 130, 255), (90, 90, 90, 255)])
    mono.save("pdf_mono_16")

    favourite = Canvas(16, 16)
    page(favourite)
    star(favourite, 7.5, 6.5, 4.5, 2, (235, 170, 20, 255))
    favourite.save("pdf_okini_16")


if __name__ == "__main__":
    main()
