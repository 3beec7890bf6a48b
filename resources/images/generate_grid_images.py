#!/usr/bin/env python3
"""Draws the picture grid's artwork: item frames, selection frames, check
boxes, the waiting and invalid-picture icons and the PDF badges, as PNG
files beside this script. Standard library only; run it again after a
change and commit its output.

Sizes follow the grid's layout: a frame image has the size of an item of
its thumbnail size (set 8 is the smallest), check boxes are 14 x 14.
"""

import math
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))

# Item sizes (width, height) of the frame sets, smallest first.
FRAME_SETS = {8: (60, 76), 5: (96, 112), 4: (120, 134), 3: (160, 172), 2: (240, 252)}


class Canvas:
    """RGBA canvas with coverage-based antialiasing by 4x4 supersampling."""

    def __init__(self, width, height, fill=(0, 0, 0, 0)):
        self.width = width
        self.height = height
        self.pixels = [list(fill) for _ in range(width * height)]

    def blend(self, x, y, color, coverage):
        if coverage <= 0 or not (0 <= x < self.width and 0 <= y < self.height):
            return
        r, g, b, a = color
        alpha = a / 255.0 * min(coverage, 1.0)
        dst = self.pixels[y * self.width + x]
        da = dst[3] / 255.0
        out_a = alpha + da * (1 - alpha)
        if out_a <= 0:
            return
        for i, c in enumerate((r, g, b)):
            dst[i] = round((c * alpha + dst[i] * da * (1 - alpha)) / out_a)
        dst[3] = round(out_a * 255)

    def shape(self, inside, color, box=None):
        """Fills every pixel by the share of its 16 samples that `inside` accepts."""
        x0, y0, x1, y1 = box or (0, 0, self.width, self.height)
        for y in range(max(0, int(y0)), min(self.height, int(math.ceil(y1)))):
            for x in range(max(0, int(x0)), min(self.width, int(math.ceil(x1)))):
                hits = 0
                for sy in range(4):
                    for sx in range(4):
                        if inside(x + (sx + 0.5) / 4, y + (sy + 0.5) / 4):
                            hits += 1
                self.blend(x, y, color, hits / 16)

    def rect(self, x, y, w, h, color):
        self.shape(lambda px, py: x <= px < x + w and y <= py < y + h, color, (x, y, x + w, y + h))

    def round_rect(self, x, y, w, h, radius, color):
        def inside(px, py):
            if not (x <= px < x + w and y <= py < y + h):
                return False
            cx = min(max(px, x + radius), x + w - radius)
            cy = min(max(py, y + radius), y + h - radius)
            return (px - cx) ** 2 + (py - cy) ** 2 <= radius ** 2

        self.shape(inside, color, (x, y, x + w, y + h))

    def frame(self, x, y, w, h, thickness, color):
        self.rect(x, y, w, thickness, color)
        self.rect(x, y + h - thickness, w, thickness, color)
        self.rect(x, y + thickness, thickness, h - 2 * thickness, color)
        self.rect(x + w - thickness, y + thickness, thickness, h - 2 * thickness, color)

    def line(self, x0, y0, x1, y1, width, color):
        length = math.hypot(x1 - x0, y1 - y0)

        def inside(px, py):
            t = ((px - x0) * (x1 - x0) + (py - y0) * (y1 - y0)) / (length * length)
            t = min(max(t, 0), 1)
            return math.hypot(px - (x0 + t * (x1 - x0)), py - (y0 + t * (y1 - y0))) <= width / 2

        pad = width
        self.shape(inside, color, (min(x0, x1) - pad, min(y0, y1) - pad, max(x0, x1) + pad, max(y0, y1) + pad))

    def circle(self, cx, cy, radius, color):
        self.shape(lambda px, py: (px - cx) ** 2 + (py - cy) ** 2 <= radius ** 2, color,
                   (cx - radius, cy - radius, cx + radius, cy + radius))

    def save(self, name):
        raw = bytearray()
        for y in range(self.height):
            raw.append(0)
            for x in range(self.width):
                raw.extend(self.pixels[y * self.width + x])

        def chunk(kind, data):
            return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

        png = b"\x89PNG\r\n\x1a\n"
        png += chunk(b"IHDR", struct.pack(">IIBBBBB", self.width, self.height, 8, 6, 0, 0, 0))
        png += chunk(b"IDAT", zlib.compress(bytes(raw), 9))
        png += chunk(b"IEND", b"")
        with open(os.path.join(HERE, name + ".png"), "wb") as out:
            out.write(png)


WHITE = (255, 255, 255, 255)
LINE = (200, 204, 214, 255)
CHECKED_FILL = (221, 233, 248, 255)
CHECKED_LINE = (128, 164, 214, 255)
SELECT = (46, 110, 205, 255)
GREY = (150, 150, 150, 255)
DIM = (190, 190, 190, 255)


def frames():
    for number, (w, h) in FRAME_SETS.items():
        plain = Canvas(w, h, WHITE)
        plain.frame(0, 0, w, h, 1, LINE)
        plain.save("picFrame_%d" % number)

        back = Canvas(w, h, CHECKED_FILL)
        back.frame(0, 0, w, h, 1, CHECKED_LINE)
        back.save("SelectBack_%d" % number)

        border = Canvas(w, h, (0, 0, 0, 0))
        border.frame(0, 0, w, h, 4, SELECT)
        border.frame(1, 1, w - 2, h - 2, 1, (120, 170, 240, 255))
        border.save("SelectFrame_%d" % number)


def check_box(name, ticked, selected, dimmed):
    c = Canvas(14, 14)
    edge = DIM if dimmed else (SELECT if selected else (110, 116, 130, 255))
    fill = (240, 240, 240, 255) if dimmed else WHITE
    c.round_rect(0.5, 0.5, 13, 13, 2.5, edge)
    c.round_rect(1.5, 1.5, 11, 11, 1.8, fill)
    if ticked:
        mark = DIM if dimmed else (SELECT if selected else (40, 40, 40, 255))
        c.line(3.5, 7.2, 6.0, 10.0, 2.0, mark)
        c.line(6.0, 10.0, 10.8, 3.8, 2.0, mark)
    c.save(name)


def check_boxes():
    for ticked, base in ((False, "None"), (True, "Selected")):
        for selected in (False, True):
            for dimmed in (False, True):
                name = "CheckBox_" + ("SF_" if selected else "") + base + ("_Dimmed" if dimmed else "")
                check_box(name, ticked, selected, dimmed)


def hourglass(name, size, color):
    c = Canvas(size, size)
    s = size / 32.0
    c.round_rect(4 * s, 2 * s, 24 * s, 28 * s, 5 * s, (236, 238, 243, 255))
    c.rect(9 * s, 6 * s, 14 * s, 2 * s, color)
    c.rect(9 * s, 24 * s, 14 * s, 2 * s, color)
    c.line(11 * s, 8 * s, 21 * s, 24 * s, 1.6 * s, color)
    c.line(21 * s, 8 * s, 11 * s, 24 * s, 1.6 * s, color)
    c.shape(lambda x, y: 12 * s <= y <= 15 * s and abs(x - 16 * s) <= (15 * s - y) * 0.6 + 0.5 * s, color)
    c.shape(lambda x, y: 20 * s <= y <= 24 * s and abs(x - 16 * s) <= (y - 20 * s) * 0.9 + 0.5 * s, color)
    c.save(name)


def invalid_picture():
    c = Canvas(32, 32)
    c.round_rect(2, 4, 28, 24, 3, (210, 210, 210, 255))
    c.round_rect(4, 6, 24, 20, 2, (245, 245, 245, 255))
    c.shape(lambda x, y: y >= 22 - (x - 4) * 0.4 and y <= 26 and 4 <= x <= 28, (190, 190, 190, 255))
    c.circle(22, 11, 2.5, (190, 190, 190, 255))
    c.line(8, 8, 24, 24, 3, (205, 50, 50, 255))
    c.line(24, 8, 8, 24, 3, (205, 50, 50, 255))
    c.save("InvalidPic")


def pdf_badge(name, w, h):
    c = Canvas(w, h)
    fold = max(3, w // 4)
    red = (200, 40, 40, 255)
    c.shape(lambda x, y: 0.5 <= x <= w - 0.5 and 0.5 <= y <= h - 0.5 and not (x > w - fold and y < fold - (w - x) + fold and (x - (w - fold)) > y), red)
    c.rect(1.5, 1.5, w - fold - 1.5, h - 3, WHITE)
    c.rect(1.5, fold + 1, w - 3, h - fold - 2.5, WHITE)
    for i, top in enumerate(range(fold + 3, h - 3, max(2, h // 7))):
        c.rect(3, top, w - 6 - (i % 2) * 2, 1, red)
    c.save(name)


def main():
    frames()
    check_boxes()
    hourglass("prepare", 32, (120, 128, 145, 255))
    hourglass("prepare2", 24, (120, 128, 145, 255))
    invalid_picture()
    pdf_badge("PdfIcon0", 12, 15)
    pdf_badge("PdfIcon1", 18, 22)
    pdf_badge("PdfIcon2", 24, 30)


if __name__ == "__main__":
    main()
