#!/usr/bin/env python3
"""Draws the 32 x 32 pictures of the scanner-button continue sheet's two
buttons: the tab icons' page drawn at twice the size, with colour stripes
(next page of a colour PDF), grey stripes (mono PDF) or a star (favourite
settings); the page under a scanning beam (finish, and next page for other
jobs); and for printers with five buttons a page with a tick (finish) and a
page with a start arrow (next page). Standard library only; run it again
after a change and commit its output.
"""

from generate_grid_images import Canvas
from generate_oneclick_tab_images import page, star, stripes


class Doubled(Canvas):
    """A 32 x 32 canvas that takes the 16 x 16 icons' coordinates."""

    def __init__(self):
        super().__init__(32, 32)

    def shape(self, inside, color, box=None):
        x0, y0, x1, y1 = box or (0, 0, 16, 16)
        super().shape(lambda px, py: inside(px / 2, py / 2), color, (x0 * 2, y0 * 2, x1 * 2, y1 * 2))


BEAM = (46, 160, 90, 255)
TICK = (40, 150, 60, 255)
ARROW = (46, 110, 205, 255)


def beam(c):
    # The scanner's light line across the page, with its glow.
    c.rect(0.5, 7, 15, 1.2, BEAM)
    c.rect(0.5, 8.2, 15, 0.8, (46, 160, 90, 110))


def main():
    colour = Doubled()
    page(colour)
    stripes(colour, [(46, 110, 205, 255), (60, 160, 70, 255), (230, 160, 30, 255)])
    colour.save("pdf_color_32")

    mono = Doubled()
    page(mono)
    stripes(mono, [(70, 70, 70, 255), (130, 130, 130, 255), (90, 90, 90, 255)])
    mono.save("pdf_mono_32")

    favourite = Doubled()
    page(favourite)
    star(favourite, 7.5, 6.5, 4.5, 2, (235, 170, 20, 255))
    favourite.save("pdf_okini_32")

    reading = Doubled()
    page(reading)
    beam(reading)
    reading.save("pdf_yomikomi_32")

    finish = Doubled()
    page(finish)
    finish.line(4.5, 6.5, 6.5, 8.8, 1.6, TICK)
    finish.line(6.5, 8.8, 11, 3.5, 1.6, TICK)
    finish.save("pdf_finish")

    start = Doubled()
    page(start)

    def arrow(px, py):
        return 5 <= px <= 11 and abs(py - 6.5) <= (11 - px) * 0.6

    start.shape(arrow, ARROW, (5, 2, 11.5, 11))
    start.save("pdf_start")


if __name__ == "__main__":
    main()
