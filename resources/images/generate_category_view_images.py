#!/usr/bin/env python3
"""Draws the category view's own images: the classify button's body
Btn_A (120 x 20, a light rounded bar; _Hilited, _Pushed and _Dimmed states)
and the group arrows Arrow_Down (open group) and Arrow_Side (closed group),
12 x 12. Standard library only; run it again after a change and commit its
output.
"""

from generate_grid_images import Canvas

BUTTON_STATES = {
    "": ((250, 250, 252, 255), (150, 156, 170, 255)),
    "_Hilited": ((236, 241, 250, 255), (120, 140, 180, 255)),
    "_Pushed": ((205, 218, 240, 255), (90, 115, 165, 255)),
    "_Dimmed": ((244, 244, 244, 255), (200, 200, 204, 255)),
}

ARROW = (85, 85, 85, 255)


def button(suffix, fill, edge):
    c = Canvas(120, 20)
    c.round_rect(0, 0, 120, 20, 5, edge)
    c.round_rect(1, 1, 118, 18, 4, fill)
    c.save("Btn_A" + suffix)


def arrow(name, points):
    c = Canvas(12, 12)
    (ax, ay), (bx, by), (cx, cy) = points

    def inside(px, py):
        def side(x0, y0, x1, y1):
            return (x1 - x0) * (py - y0) - (y1 - y0) * (px - x0)
        s1, s2, s3 = side(ax, ay, bx, by), side(bx, by, cx, cy), side(cx, cy, ax, ay)
        return (s1 >= 0 and s2 >= 0 and s3 >= 0) or (s1 <= 0 and s2 <= 0 and s3 <= 0)

    c.shape(inside, ARROW)
    c.save(name)


def main():
    for suffix, (fill, edge) in BUTTON_STATES.items():
        button(suffix, fill, edge)
    arrow("Arrow_Down", ((2, 3), (10, 3), (6, 9.5)))
    arrow("Arrow_Side", ((3, 2), (9.5, 6), (3, 10)))


if __name__ == "__main__":
    main()
