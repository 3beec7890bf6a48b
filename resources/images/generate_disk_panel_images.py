#!/usr/bin/env python3
"""Draws the computer panel's own tool buttons in the four states of the
scan tools (plain, _Pushed, _Hilited, _Dimmed): Refresh (a closed circular
arrow) and EasySearch (a magnifier over a text line). Both are 28 x 24 on
the scan tools' body. Standard library only; run it again after a change
and commit its output.
"""

import math

from generate_scan_tool_images import draw_tools, magnifier


def glyph_refresh(c, ink):
    cx, cy, r = 14, 12, 6.0
    for a in range(-60, 240, 3):
        t = math.radians(a)
        c.circle(cx + r * math.cos(t), cy + r * math.sin(t), 1.1, ink)
    # The head points along the arc at its open end.
    t = math.radians(-60)
    tip_x, tip_y = cx + r * math.cos(t), cy + r * math.sin(t)
    c.shape(lambda x, y: y <= tip_y + 0.5 and abs(x - tip_x) + (tip_y - y) * 0.2 <= 3.4 - (tip_y - y) * 0.9,
            ink, (tip_x - 4, tip_y - 4, tip_x + 4, tip_y + 1))


def glyph_easy_search(c, ink):
    c.rect(4, 17, 9, 1.4, ink[:3] + (150,))
    magnifier(c, 15, 9, ink)


TOOLS = {
    "Refresh": glyph_refresh,
    "EasySearch": glyph_easy_search,
}


def main():
    draw_tools(TOOLS)


if __name__ == "__main__":
    main()
