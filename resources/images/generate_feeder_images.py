#!/usr/bin/env python3
"""Draws the feeder artwork: how the originals lie in the document feeder,
which edge they are bound on, and the three steps of turning a stack over
for the back sides. Standard library only (the canvas of the grid's
generator); run it again after a change and commit its output.
"""

from generate_grid_images import Canvas

PAPER = (255, 255, 255, 255)
EDGE = (90, 96, 110, 255)
TEXT = (160, 168, 184, 255)
BIND = (214, 84, 60, 255)
ARROW = (46, 110, 205, 255)
TRAY = (200, 204, 214, 255)


def grey(colour):
    level = round(0.3 * colour[0] + 0.59 * colour[1] + 0.11 * colour[2])
    level = 150 + (level - 150) // 3 if level < 230 else level
    return (level, level, level, colour[3])


def sheet(c, x, y, w, h, bind, dimmed=False, lines_across=True):
    """A sheet with text lines; `bind` is "left", "top" or None."""
    tone = grey if dimmed else (lambda colour: colour)
    c.rect(x, y, w, h, tone(PAPER))
    c.frame(x, y, w, h, 1, tone(EDGE))
    if lines_across:
        for row in range(y + 5, y + h - 4, 4):
            c.rect(x + 5, row, w - 10, 1.5, tone(TEXT))
    else:
        for col in range(x + 5, x + w - 4, 4):
            c.rect(col, y + 5, 1.5, h - 10, tone(TEXT))
    if bind == "left":
        c.rect(x, y, 3, h, tone(BIND))
    elif bind == "top":
        c.rect(x, y, w, 3, tone(BIND))


def arrow(c, x0, y0, x1, y1):
    c.line(x0, y0, x1, y1, 2, ARROW)
    dx, dy = x1 - x0, y1 - y0
    length = max((dx * dx + dy * dy) ** 0.5, 1)
    ux, uy = dx / length, dy / length
    for side in (1, -1):
        c.line(x1, y1, x1 - 6 * ux + 4 * side * uy, y1 - 6 * uy - 4 * side * ux, 2, ARROW)


def feeder_direction(name, portrait):
    c = Canvas(64, 64)
    c.rect(8, 50, 48, 6, TRAY)
    if portrait:
        sheet(c, 20, 8, 24, 34, None)
    else:
        sheet(c, 10, 14, 44, 28, None, lines_across=False)
    arrow(c, 58, 30, 58, 8)
    c.save(name)


def binding(name, bind, turned, dimmed):
    c = Canvas(64, 64)
    if turned:
        sheet(c, 8, 16, 48, 32, bind, dimmed, lines_across=False)
    else:
        sheet(c, 16, 8, 32, 48, bind, dimmed)
    c.save(name)


def guide(stem, landscape, bind):
    """Step 1: the stack out of the tray; 2: turned over; 3: back in the feeder."""
    w, h = (56, 40) if landscape else (40, 56)
    for step in (1, 2, 3):
        c = Canvas(96, 72)
        c.rect(8, 64, 80, 5, TRAY)
        x, y = (96 - w) // 2, 4
        sheet(c, x + 3, y + 3, w, h, bind)
        sheet(c, x, y, w, h, bind, lines_across=not landscape)
        if step == 1:
            arrow(c, 48, 66, 48, y + h + 2)
        elif step == 2:
            if bind == "left":
                arrow(c, x + 4, y + h // 2, x + w - 2, y + h // 2)
            else:
                arrow(c, x + w // 2, y + 4, x + w // 2, y + h - 2)
        else:
            arrow(c, 48, y + h + 2, 48, 66)
        c.save("%s%d" % (stem, step))


def main():
    feeder_direction("FEEDER_UPPER", True)
    feeder_direction("FEEDER_LEFT", False)
    # The feeder settings dialog shows the chosen direction with the same drawing.
    feeder_direction("ADF_FEEDER_UPPER", True)
    feeder_direction("ADF_FEEDER_LEFT", False)
    for dimmed, suffix in ((False, ""), (True, "_GRAY")):
        binding("FEEDER_LR" + suffix, "left", False, dimmed)
        binding("FEEDER_UL" + suffix, "top", False, dimmed)
        # Turned: the long edge of a sheet fed left edge first is its upper one.
        binding("FEEDER_UL" + suffix + "_R", "top", True, dimmed)
        binding("FEEDER_LR" + suffix + "_R", "left", True, dimmed)
    guide("Land_SSStapling_Left", True, "left")
    guide("Port_SSStapling_Top", False, "top")
    guide("Land_LSStapling_Top", True, "top")
    guide("Port_LSStapling_Left", False, "left")


if __name__ == "__main__":
    main()
