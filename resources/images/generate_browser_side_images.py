#!/usr/bin/env python3
"""Draws the artwork of the browser's left side: the scan-source buttons in
their four states, the band over the scan task area, the scan panel's
background tile, the search panel's disclosure arrow and the frame of the
highlighted picture in the selected-image list. Standard library
only (the canvas of the grid's generator); run it again after a change and
commit its output.

The source button is stretched in three parts (10-point ends), so a narrow
image serves every strip width.
"""

from generate_grid_images import Canvas

EDGE = (150, 160, 178, 255)
SHINE = (255, 255, 255, 255)


def source_tab(name, top, bottom, edge, mark=None):
    """A 60 x 29 button: a two-tone body, a 1-point edge, a light top line;
    the chosen one carries a bar on its left end."""
    c = Canvas(60, 29)
    c.round_rect(0, 0, 60, 29, 4, edge)
    c.round_rect(1, 1, 58, 27, 3, top)
    c.rect(1, 15, 58, 12, bottom)
    c.round_rect(1, 20, 58, 8, 3, bottom)
    c.rect(3, 1, 54, 1, SHINE)
    if mark:
        c.round_rect(3, 5, 4, 19, 2, mark)
    c.save(name)


def header_band():
    """The task area's top band: 5-point corners and a middle to stretch."""
    c = Canvas(20, 10)
    c.round_rect(0, 0, 20, 10, 4, (150, 189, 200, 255))
    c.rect(0, 5, 20, 5, (0, 0, 0, 0))
    c.rect(0, 4, 20, 1, (118, 160, 174, 255))
    c.save("HeaderTargetButtons2")


def back_pattern():
    """The scan panel's background: a faint diagonal weave, tiled."""
    c = Canvas(4, 4, (250, 251, 254, 255))
    for i in range(4):
        c.rect(i, 3 - i, 1, 1, (236, 240, 248, 255))
    c.save("BackPattern1")


def disclosure(name, opened, colour):
    c = Canvas(13, 13)
    if opened:
        c.shape(lambda x, y: 2 <= y <= 10 and abs(x - 6.5) <= (10 - y) * 0.5 and y >= 4, colour, (0, 0, 13, 13))
    else:
        c.shape(lambda x, y: 3 <= x <= 10 and abs(y - 6.5) <= (10 - x) * 0.55 and x >= 3, colour, (0, 0, 13, 13))
    c.save(name)


def list_select_frame():
    """90 x 90, drawn over the highlighted item's 86-point square grown by 2:
    a blue ring with a light inner line, clear inside."""
    c = Canvas(90, 90)
    c.frame(0, 0, 90, 90, 3, (46, 110, 205, 255))
    c.frame(3, 3, 84, 84, 1, (180, 206, 244, 255))
    c.save("SelectFrame_ListView")


def main():
    source_tab("SourceTab", (246, 248, 252, 255), (226, 231, 240, 255), EDGE)
    source_tab("SourceTab_Hilited", (255, 255, 255, 255), (236, 242, 250, 255), (120, 150, 196, 255))
    source_tab("SourceTab_Pushed", (200, 222, 230, 255), (150, 189, 200, 255), (96, 132, 150, 255),
               mark=(46, 110, 205, 255))
    source_tab("SourceTab_Dimmed", (242, 242, 244, 255), (232, 232, 236, 255), (196, 198, 204, 255))
    header_band()
    back_pattern()
    disclosure("SearchTypeOpen", False, (96, 104, 120, 255))
    disclosure("SearchTypeOpen_Hilited", False, (46, 110, 205, 255))
    disclosure("SearchTypeOpen_Pushed", True, (96, 104, 120, 255))
    list_select_frame()


if __name__ == "__main__":
    main()
