#!/usr/bin/env python3
"""Draws the save preview strip's artwork: the thumbnail card and its
selection frame (78 x 94), the invalid-picture mark shown on a card and the
forbidden cursor of the add strip, as PNG files beside this script. Uses the
canvas of generate_grid_images.py; run it again after a change and commit
its output.
"""

from generate_grid_images import Canvas, SELECT

CARD_W, CARD_H = 78, 94


def card_back():
    c = Canvas(CARD_W, CARD_H)
    c.round_rect(1, 2, CARD_W - 2, CARD_H - 2, 3, (0, 0, 0, 40))       # soft shadow
    c.round_rect(0, 0, CARD_W - 1, CARD_H - 1, 3, (196, 200, 208, 255))
    c.round_rect(1, 1, CARD_W - 3, CARD_H - 3, 2.5, (255, 255, 255, 255))
    c.rect(3, 3, CARD_W - 7, CARD_H - 7, (246, 247, 249, 255))        # the picture area
    c.save("Detail_Thumbnail_Back")


def card_frame():
    c = Canvas(CARD_W, CARD_H)
    c.frame(0, 0, CARD_W - 1, CARD_H - 1, 3, SELECT)
    c.frame(3, 3, CARD_W - 7, CARD_H - 7, 1, (150, 185, 240, 255))
    c.save("Detail_Thumbnail_BackFrame")


def invalid_picture():
    c = Canvas(40, 40)
    c.round_rect(3, 6, 34, 28, 3, (205, 205, 205, 255))
    c.round_rect(5, 8, 30, 24, 2, (245, 245, 245, 255))
    c.shape(lambda x, y: y >= 27 - (x - 5) * 0.35 and y <= 32 and 5 <= x <= 35, (190, 190, 190, 255))
    c.circle(28, 14, 3, (190, 190, 190, 255))
    c.line(10, 10, 30, 30, 3.5, (205, 50, 50, 255))
    c.line(30, 10, 10, 30, 3.5, (205, 50, 50, 255))
    c.save("InvalidPic2")


def forbidden_cursor():
    c = Canvas(20, 20)
    red = (200, 30, 30, 255)
    c.circle(10, 10, 8.5, (255, 255, 255, 255))
    c.circle(10, 10, 7.5, red)
    c.circle(10, 10, 5.5, (255, 255, 255, 255))
    c.line(5.5, 5.5, 14.5, 14.5, 2.2, red)
    c.save("ForbiddenCursor")


def main():
    card_back()
    card_frame()
    invalid_picture()
    forbidden_cursor()


if __name__ == "__main__":
    main()
