#!/usr/bin/env python3
"""Draws the page images of the virtual scanner (our own artwork).

Run from anywhere; writes beside this script:
  document-a4.png       an A4 document on the A4 platen (100 dpi)
  photo.png             a 6 x 4 in photograph lying on the Letter platen (100 dpi)
  letter/letter-N.png   two Letter documents for a simplex feeder (100 dpi)
  feeder/page-N.png     three A4 sheets for a duplex feeder, front and back
                        in name order (100 dpi)
  film/frame-N.png      four 35 mm frames (300 dpi)
Standard library only: pixels are drawn into a bytearray and written as PNG.
"""

import math
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))

# 5 x 7 glyphs, one row per byte, leftmost pixel in bit 4.
GLYPHS = {
    'A': (0x0E, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11), 'B': (0x1E, 0x11, 0x11, 0x1E, 0x11, 0x11, 0x1E),
    'C': (0x0E, 0x11, 0x10, 0x10, 0x10, 0x11, 0x0E), 'D': (0x1C, 0x12, 0x11, 0x11, 0x11, 0x12, 0x1C),
    'E': (0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x1F), 'F': (0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x10),
    'G': (0x0E, 0x11, 0x10, 0x17, 0x11, 0x11, 0x0F), 'H': (0x11, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11),
    'I': (0x0E, 0x04, 0x04, 0x04, 0x04, 0x04, 0x0E), 'K': (0x11, 0x12, 0x14, 0x18, 0x14, 0x12, 0x11),
    'L': (0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x1F), 'M': (0x11, 0x1B, 0x15, 0x15, 0x11, 0x11, 0x11),
    'N': (0x11, 0x19, 0x15, 0x13, 0x11, 0x11, 0x11), 'O': (0x0E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E),
    'P': (0x1E, 0x11, 0x11, 0x1E, 0x10, 0x10, 0x10), 'R': (0x1E, 0x11, 0x11, 0x1E, 0x14, 0x12, 0x11),
    'S': (0x0F, 0x10, 0x10, 0x0E, 0x01, 0x01, 0x1E), 'T': (0x1F, 0x04, 0x04, 0x04, 0x04, 0x04, 0x04),
    'U': (0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E), 'W': (0x11, 0x11, 0x11, 0x15, 0x15, 0x15, 0x0A),
    'X': (0x11, 0x11, 0x0A, 0x04, 0x0A, 0x11, 0x11), 'Y': (0x11, 0x11, 0x0A, 0x04, 0x04, 0x04, 0x04),
    '0': (0x0E, 0x11, 0x13, 0x15, 0x19, 0x11, 0x0E), '1': (0x04, 0x0C, 0x04, 0x04, 0x04, 0x04, 0x0E),
    '2': (0x0E, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1F), '3': (0x1F, 0x02, 0x04, 0x02, 0x01, 0x11, 0x0E),
    '4': (0x02, 0x06, 0x0A, 0x12, 0x1F, 0x02, 0x02), '5': (0x1F, 0x10, 0x1E, 0x01, 0x01, 0x11, 0x0E),
    '6': (0x06, 0x08, 0x10, 0x1E, 0x11, 0x11, 0x0E), '7': (0x1F, 0x01, 0x02, 0x04, 0x08, 0x08, 0x08),
    '8': (0x0E, 0x11, 0x11, 0x0E, 0x11, 0x11, 0x0E), '9': (0x0E, 0x11, 0x11, 0x0F, 0x01, 0x02, 0x0C),
}


class Canvas:
    def __init__(self, width, height, colour=(250, 250, 247)):
        self.width, self.height = width, height
        self.pixels = bytearray(bytes(colour) * (width * height))

    def rect(self, x0, y0, x1, y1, colour):
        x0, y0 = max(0, int(x0)), max(0, int(y0))
        x1, y1 = min(self.width, int(x1)), min(self.height, int(y1))
        if x1 <= x0:
            return
        row = bytes(colour) * (x1 - x0)
        for y in range(y0, y1):
            start = (y * self.width + x0) * 3
            self.pixels[start:start + len(row)] = row

    def text(self, x, y, cell, words, colour=(20, 20, 20)):
        for index, letter in enumerate(words):
            rows = GLYPHS.get(letter)
            if not rows:
                continue
            left = x + index * 6 * cell
            for r, bits in enumerate(rows):
                for c in range(5):
                    if bits >> (4 - c) & 1:
                        self.rect(left + c * cell, y + r * cell, left + (c + 1) * cell, y + (r + 1) * cell, colour)

    def photo(self, x0, y0, x1, y1, seed):
        """A landscape: sky, sun, hills; smooth colours like a photograph."""
        w, h = int(x1 - x0), int(y1 - y0)
        sun_x, sun_y = 0.25 + 0.5 * ((seed * 37) % 10) / 10, 0.28
        for j in range(h):
            v = j / h
            row = bytearray()
            for i in range(w):
                u = i / w
                hill = 0.6 + 0.08 * math.sin(u * 6 + seed) + 0.04 * math.sin(u * 17 + 2 * seed)
                if v > hill:
                    colour = (int(50 + 50 * u), int(110 + 70 * (1 - v)), int(40 + 20 * seed % 40))
                elif (u - sun_x) ** 2 + ((v - sun_y) * h / w) ** 2 < 0.004:
                    colour = (250, 215, 90)
                else:
                    colour = (int(90 + 90 * v), int(140 + 70 * v), 230)
                row += bytes(colour)
            start = ((int(y0) + j) * self.width + int(x0)) * 3
            self.pixels[start:start + len(row)] = row

    def png(self, path):
        raw = b''.join(b'\x00' + bytes(self.pixels[y * self.width * 3:(y + 1) * self.width * 3])
                       for y in range(self.height))

        def chunk(kind, data):
            return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data) & 0xFFFFFFFF)

        header = struct.pack('>IIBBBBB', self.width, self.height, 8, 2, 0, 0, 0)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, 'wb') as out:
            out.write(b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', header) + chunk(b'IDAT', zlib.compress(raw, 9)) + chunk(b'IEND', b''))


def document(width_mm, height_mm, dpi, title, seed, photo=True):
    px = lambda mm: int(round(mm / 25.4 * dpi))
    page = Canvas(px(width_mm), px(height_mm))
    cell = max(1, px(min(3.0, (width_mm - 40) / (len(title) * 6))))
    page.text(px(20), px(15), cell, title)
    page.rect(px(20), px(40), px(width_mm - 20), px(41), (60, 60, 60))
    y = 50.0
    line = 0
    bottom = height_mm - (95 if photo else 25)
    while y < bottom:
        x = 20.0
        word = 0
        last_line = line % 6 == 5
        limit = width_mm * 0.55 if last_line else width_mm - 20
        while x < limit:
            length = 4 + ((line * 131 + word * 17 + seed * 7) % 13)
            page.rect(px(x), px(y), px(min(x + length, limit)), px(y + 2.6), (35, 35, 40))
            x += length + 2.5
            word += 1
        y += 12.0 if last_line else 7.0
        line += 1
    if photo:
        page.photo(px(25), px(height_mm - 85), px(width_mm * 0.55), px(height_mm - 25), seed)
    return page


def main():
    document(210.0, 297.0, 100, 'A4 DOCUMENT', 1).png(os.path.join(HERE, 'document-a4.png'))
    for n in (1, 2):
        document(215.9, 279.4, 100, 'LETTER %d' % n, 10 + n).png(os.path.join(HERE, 'letter', 'letter-%d.png' % n))
    for sheet in (1, 2, 3):
        for side, name in ((0, 'FRONT'), (1, 'BACK')):
            page = document(210.0, 297.0, 100, 'SHEET %d %s' % (sheet, name), sheet * 2 + side, photo=side == 0)
            page.png(os.path.join(HERE, 'feeder', 'page-%d.png' % (2 * sheet - 1 + side)))
    # A 6 x 4 in print lying on the Letter platen.
    platen = Canvas(850, 1100, (252, 252, 252))
    platen.rect(28, 28, 632, 432, (245, 245, 240))
    platen.photo(38, 38, 622, 422, 3)
    platen.png(os.path.join(HERE, 'photo.png'))
    for frame in (1, 2, 3, 4):
        film = Canvas(425, 283, (0, 0, 0))
        film.photo(0, 0, 425, 283, frame)
        film.text(12, 12, 4, 'FRAME %d' % frame, (250, 250, 250))
        film.png(os.path.join(HERE, 'film', 'frame-%d.png' % frame))


if __name__ == '__main__':
    main()
