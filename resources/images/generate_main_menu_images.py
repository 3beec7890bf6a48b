#!/usr/bin/python3
"""Draws the main-menu window's artwork and the widget kit's state images:
the page backgrounds, the three tab buttons with their 16-frame strips, the
large button icons with their pressed, pointer-over, inactive and hover
strips, the scanner-button link badges, the setup, help and mode buttons,
the round-rectangle button patterns and the framed tab view's pieces.

Needs Debian's python3-pil (Pillow). Every shape is drawn four times too
large and box-filtered down, which antialiases it. Run it again after a
change and commit its output beside this script.
"""

import math
import os

from PIL import Image, ImageDraw, ImageFilter

HERE = os.path.dirname(os.path.abspath(__file__))
SS = 4

PAGE = (614, 470)
TAB_BUTTON = (190, 120)
LARGE_ICON = 72
SMALL_ICON = 60
ICON_FRAMES = 5
TAB_FRAMES = 16

WHITE = (255, 255, 255, 255)
INK = (60, 60, 60, 255)
SCAN = (38, 140, 196)
BROWSE = (70, 160, 90)
ONECLICK = (228, 128, 40)
NEUTRAL = (120, 128, 146)


def mix(a, b, t):
    return tuple(round(a[i] + (b[i] - a[i]) * t) for i in range(len(a)))


def rgba(colour, alpha=255):
    return tuple(colour[:3]) + (alpha,)


def grey(colour):
    level = round(0.3 * colour[0] + 0.59 * colour[1] + 0.11 * colour[2])
    level = round(175 + (level - 175) * 0.45)
    return (level, level, level) + tuple(colour[3:])


class Art:
    """An RGBA picture drawn at four times its size; save() filters it down."""

    def __init__(self, width, height, fill=(0, 0, 0, 0)):
        self.width = width
        self.height = height
        self.image = Image.new("RGBA", (width * SS, height * SS), fill)

    def _mask(self, draw):
        mask = Image.new("L", self.image.size, 0)
        draw(ImageDraw.Draw(mask), lambda v: round(v * SS))
        return mask

    def paint(self, draw, paint):
        """Fills the shape `draw` traces with a colour or a picture of full size."""
        mask = self._mask(draw)
        if isinstance(paint, Image.Image):
            layer = paint
        else:
            layer = Image.new("RGBA", self.image.size, rgba(paint, paint[3] if len(paint) > 3 else 255))
        clear = Image.new("RGBA", self.image.size, (0, 0, 0, 0))
        self.image = Image.alpha_composite(self.image, Image.composite(layer, clear, mask))

    def gradient(self, top, bottom, y0=0, y1=None):
        y1 = self.height if y1 is None else y1
        column = Image.new("RGBA", (1, self.image.size[1]))
        for y in range(self.image.size[1]):
            t = min(max((y / SS - y0) / max(y1 - y0, 1), 0), 1)
            column.putpixel((0, y), rgba(mix(top, bottom, t), mix(top, bottom, t)[3] if len(top) > 3 else 255))
        return column.resize(self.image.size)

    def round_rect(self, x, y, w, h, r, paint):
        self.paint(lambda d, s: d.rounded_rectangle((s(x), s(y), s(x + w) - 1, s(y + h) - 1), s(r), fill=255), paint)

    def rect(self, x, y, w, h, paint):
        self.paint(lambda d, s: d.rectangle((s(x), s(y), s(x + w) - 1, s(y + h) - 1), fill=255), paint)

    def ellipse(self, x, y, w, h, paint):
        self.paint(lambda d, s: d.ellipse((s(x), s(y), s(x + w) - 1, s(y + h) - 1), fill=255), paint)

    def polygon(self, points, paint):
        self.paint(lambda d, s: d.polygon([(s(px), s(py)) for px, py in points], fill=255), paint)

    def line(self, points, width, paint):
        def draw(d, s):
            pts = [(s(px), s(py)) for px, py in points]
            d.line(pts, fill=255, width=max(1, s(width)), joint="curve")
            for px, py in pts:
                r = s(width) / 2
                d.ellipse((px - r, py - r, px + r, py + r), fill=255)
        self.paint(draw, paint)

    def ring(self, x, y, w, h, width, paint):
        self.paint(lambda d, s: d.ellipse((s(x), s(y), s(x + w) - 1, s(y + h) - 1), outline=255, width=s(width)), paint)

    def frame(self, x, y, w, h, r, width, paint):
        self.paint(lambda d, s: d.rounded_rectangle((s(x), s(y), s(x + w) - 1, s(y + h) - 1), s(r),
                                                     outline=255, width=max(1, s(width))), paint)

    def glow(self, colour, radius):
        """A soft halo of `colour` around what is drawn so far, laid under it."""
        alpha = self.image.getchannel("A").filter(ImageFilter.GaussianBlur(radius * SS))
        halo = Image.new("RGBA", self.image.size, rgba(colour))
        halo.putalpha(alpha)
        self.image = Image.alpha_composite(halo, self.image)

    def result(self):
        return self.image.resize((self.width, self.height), Image.BOX)

    def save(self, name):
        self.result().save(os.path.join(HERE, name + ".png"), optimize=True)


def save_strip(frames, name):
    width, height = frames[0].size
    strip = Image.new("RGBA", (width, height * len(frames)), (0, 0, 0, 0))
    for i, frame in enumerate(frames):
        strip.paste(frame, (0, i * height))
    strip.save(os.path.join(HERE, name + ".png"), optimize=True)


# ---- Pictograms ---------------------------------------------------------
# Each draws in white into the box (x, y, size, size) of an Art.

def picto_scanner(a, x, y, s, lid=True):
    a.round_rect(x + 0.08 * s, y + 0.52 * s, 0.84 * s, 0.30 * s, 0.06 * s, WHITE)
    a.rect(x + 0.16 * s, y + 0.60 * s, 0.50 * s, 0.05 * s, (255, 255, 255, 120))
    a.ellipse(x + 0.74 * s, y + 0.60 * s, 0.08 * s, 0.08 * s, (255, 255, 255, 150))
    if lid:
        a.polygon([(x + 0.10 * s, y + 0.48 * s), (x + 0.22 * s, y + 0.22 * s), (x + 0.90 * s, y + 0.22 * s),
                   (x + 0.90 * s, y + 0.48 * s)], (255, 255, 255, 200))


def picto_page(a, x, y, w, h, lines=3, band=None):
    a.polygon([(x, y), (x + w * 0.72, y), (x + w, y + h * 0.22), (x + w, y + h), (x, y + h)], WHITE)
    if band:
        a.rect(x, y + h * 0.62, w, h * 0.2, band)
    for i in range(lines):
        a.rect(x + w * 0.14, y + h * (0.30 + i * 0.11), w * 0.66, h * 0.045, (150, 160, 176, 255))


def picto_auto(a, x, y, s):
    picto_scanner(a, x, y + 0.06 * s, s, lid=False)
    star(a, x + 0.50 * s, y + 0.30 * s, 0.20 * s, WHITE)


def picto_platen(a, x, y, s):
    picto_scanner(a, x, y + 0.06 * s, s)


def picto_adf(a, x, y, s):
    picto_scanner(a, x, y + 0.10 * s, s, lid=False)
    for i in range(3):
        px, py = x + (0.20 + 0.08 * i) * s, y + (0.08 + 0.07 * i) * s
        a.rect(px - 0.02 * s, py - 0.02 * s, 0.46 * s, 0.34 * s, (0, 0, 0, 60))
        a.rect(px, py, 0.42 * s, 0.30 * s, WHITE)


def picto_film(a, x, y, s):
    a.round_rect(x + 0.10 * s, y + 0.26 * s, 0.80 * s, 0.48 * s, 0.04 * s, WHITE)
    for i in range(7):
        a.rect(x + (0.15 + i * 0.105) * s, y + 0.30 * s, 0.05 * s, 0.05 * s, (0, 0, 0, 90))
        a.rect(x + (0.15 + i * 0.105) * s, y + 0.65 * s, 0.05 * s, 0.05 * s, (0, 0, 0, 90))
    for i in range(3):
        a.rect(x + (0.16 + i * 0.24) * s, y + 0.39 * s, 0.20 * s, 0.22 * s, (0, 0, 0, 70))


def picto_card(a, x, y, s):
    a.polygon([(x + 0.28 * s, y + 0.14 * s), (x + 0.60 * s, y + 0.14 * s), (x + 0.72 * s, y + 0.26 * s),
               (x + 0.72 * s, y + 0.86 * s), (x + 0.28 * s, y + 0.86 * s)], WHITE)
    for i in range(4):
        a.rect(x + (0.34 + i * 0.08) * s, y + 0.18 * s, 0.04 * s, 0.14 * s, (0, 0, 0, 80))


def picto_driver(a, x, y, s):
    picto_scanner(a, x, y + 0.10 * s, s * 0.9)
    gear(a, x + 0.70 * s, y + 0.30 * s, 0.17 * s, WHITE)


def picto_user(a, x, y, s):
    a.ellipse(x + 0.36 * s, y + 0.14 * s, 0.28 * s, 0.28 * s, WHITE)
    a.paint(lambda d, f: d.pieslice((f(x + 0.20 * s), f(y + 0.46 * s), f(x + 0.80 * s), f(y + 1.06 * s)), 180, 360,
                                    fill=255), WHITE)
    star(a, x + 0.78 * s, y + 0.22 * s, 0.12 * s, WHITE)


def picto_mybox(a, x, y, s):
    for i, dx in enumerate((0.22, 0.34)):
        a.round_rect(x + dx * s, y + (0.16 + 0.04 * i) * s, 0.40 * s, 0.34 * s, 0.03 * s, (255, 255, 255, 170 + 60 * i))
    a.polygon([(x + 0.12 * s, y + 0.46 * s), (x + 0.88 * s, y + 0.46 * s), (x + 0.82 * s, y + 0.86 * s),
               (x + 0.18 * s, y + 0.86 * s)], WHITE)
    a.rect(x + 0.40 * s, y + 0.56 * s, 0.20 * s, 0.05 * s, (0, 0, 0, 90))


def picto_folder(a, x, y, s):
    a.polygon([(x + 0.10 * s, y + 0.22 * s), (x + 0.38 * s, y + 0.22 * s), (x + 0.46 * s, y + 0.30 * s),
               (x + 0.90 * s, y + 0.30 * s), (x + 0.90 * s, y + 0.80 * s), (x + 0.10 * s, y + 0.80 * s)],
              (255, 255, 255, 190))
    a.polygon([(x + 0.10 * s, y + 0.38 * s), (x + 0.90 * s, y + 0.38 * s), (x + 0.90 * s, y + 0.80 * s),
               (x + 0.10 * s, y + 0.80 * s)], WHITE)


def picto_history(a, x, y, s):
    a.ellipse(x + 0.14 * s, y + 0.14 * s, 0.72 * s, 0.72 * s, WHITE)
    hand = (0, 0, 0, 110)
    a.line([(x + 0.50 * s, y + 0.50 * s), (x + 0.50 * s, y + 0.26 * s)], 0.06 * s, hand)
    a.line([(x + 0.50 * s, y + 0.50 * s), (x + 0.68 * s, y + 0.58 * s)], 0.06 * s, hand)


def picto_save(a, x, y, s):
    a.polygon([(x + 0.38 * s, y + 0.12 * s), (x + 0.62 * s, y + 0.12 * s), (x + 0.62 * s, y + 0.40 * s),
               (x + 0.76 * s, y + 0.40 * s), (x + 0.50 * s, y + 0.64 * s), (x + 0.24 * s, y + 0.40 * s),
               (x + 0.38 * s, y + 0.40 * s)], WHITE)
    a.polygon([(x + 0.12 * s, y + 0.58 * s), (x + 0.24 * s, y + 0.58 * s), (x + 0.30 * s, y + 0.72 * s),
               (x + 0.70 * s, y + 0.72 * s), (x + 0.76 * s, y + 0.58 * s), (x + 0.88 * s, y + 0.58 * s),
               (x + 0.88 * s, y + 0.86 * s), (x + 0.12 * s, y + 0.86 * s)], WHITE)


def picto_pdf(a, x, y, s):
    picto_page(a, x + 0.22 * s, y + 0.10 * s, 0.56 * s, 0.78 * s, lines=2, band=(214, 64, 52, 255))


def picto_mail(a, x, y, s):
    a.round_rect(x + 0.10 * s, y + 0.26 * s, 0.80 * s, 0.50 * s, 0.04 * s, WHITE)
    a.line([(x + 0.13 * s, y + 0.30 * s), (x + 0.50 * s, y + 0.55 * s), (x + 0.87 * s, y + 0.30 * s)], 0.05 * s,
           (0, 0, 0, 90))


def picto_film2(a, x, y, s):
    picto_film(a, x, y - 0.08 * s, s)
    a.polygon([(x + 0.40 * s, y + 0.70 * s), (x + 0.60 * s, y + 0.70 * s), (x + 0.60 * s, y + 0.78 * s),
               (x + 0.70 * s, y + 0.78 * s), (x + 0.50 * s, y + 0.94 * s), (x + 0.30 * s, y + 0.78 * s),
               (x + 0.40 * s, y + 0.78 * s)], WHITE)


def picto_ocr(a, x, y, s):
    picto_page(a, x + 0.14 * s, y + 0.10 * s, 0.50 * s, 0.70 * s, lines=4)
    a.ring(x + 0.46 * s, y + 0.44 * s, 0.30 * s, 0.30 * s, 0.06 * s, WHITE)
    a.line([(x + 0.72 * s, y + 0.70 * s), (x + 0.88 * s, y + 0.86 * s)], 0.08 * s, WHITE)


def picto_favorite(a, x, y, s):
    star(a, x + 0.50 * s, y + 0.52 * s, 0.38 * s, WHITE)


def picto_fullauto(a, x, y, s):
    a.polygon([(x + 0.56 * s, y + 0.08 * s), (x + 0.24 * s, y + 0.54 * s), (x + 0.48 * s, y + 0.54 * s),
               (x + 0.40 * s, y + 0.92 * s), (x + 0.76 * s, y + 0.42 * s), (x + 0.52 * s, y + 0.42 * s)], WHITE)


def picto_copy(a, x, y, s):
    picto_page(a, x + 0.16 * s, y + 0.10 * s, 0.48 * s, 0.62 * s, lines=0)
    a.frame(x + 0.34 * s, y + 0.26 * s, 0.50 * s, 0.64 * s, 0.02 * s, 0.05 * s, (0, 0, 0, 60))
    picto_page(a, x + 0.36 * s, y + 0.28 * s, 0.46 * s, 0.60 * s, lines=3)


def picto_photo(a, x, y, s, count=1):
    for i in range(count):
        dx = 0.10 * s * (count - 1 - i)
        bx, by, bw, bh = x + 0.12 * s + dx, y + 0.22 * s - dx * 0.6, 0.70 * s, 0.52 * s
        a.round_rect(bx, by, bw, bh, 0.03 * s, WHITE)
        a.polygon([(bx + 0.06 * bw, by + 0.88 * bh), (bx + 0.38 * bw, by + 0.40 * bh), (bx + 0.60 * bw, by + 0.70 * bh),
                   (bx + 0.74 * bw, by + 0.54 * bh), (bx + 0.94 * bw, by + 0.88 * bh)], (0, 0, 0, 80))
        a.ellipse(bx + 0.68 * bw, by + 0.14 * bh, 0.14 * bw, 0.14 * bw, (0, 0, 0, 80))


def picto_photo1(a, x, y, s):
    picto_photo(a, x, y + 0.04 * s, s)


def picto_photo2(a, x, y, s):
    picto_photo(a, x, y + 0.06 * s, s, count=2)


def picto_print(a, x, y, s):
    picto_page(a, x + 0.28 * s, y + 0.10 * s, 0.44 * s, 0.30 * s, lines=0)
    a.round_rect(x + 0.10 * s, y + 0.36 * s, 0.80 * s, 0.34 * s, 0.06 * s, WHITE)
    a.rect(x + 0.28 * s, y + 0.62 * s, 0.44 * s, 0.26 * s, (255, 255, 255, 235))
    a.rect(x + 0.34 * s, y + 0.70 * s, 0.32 * s, 0.03 * s, (150, 160, 176, 255))
    a.rect(x + 0.34 * s, y + 0.77 * s, 0.24 * s, 0.03 * s, (150, 160, 176, 255))


def star(a, cx, cy, r, paint):
    points = []
    for i in range(10):
        radius = r if i % 2 == 0 else r * 0.45
        angle = -math.pi / 2 + i * math.pi / 5
        points.append((cx + radius * math.cos(angle), cy + radius * math.sin(angle)))
    a.polygon(points, paint)


def gear(a, cx, cy, r, paint):
    points = []
    for i in range(32):
        radius = r if (i // 2) % 2 == 0 else r * 0.72
        angle = i * math.pi / 16
        points.append((cx + radius * math.cos(angle), cy + radius * math.sin(angle)))
    a.polygon(points, paint)
    a.ellipse(cx - r * 0.32, cy - r * 0.32, r * 0.64, r * 0.64, (0, 0, 0, 110))


def question(a, x, y, s, paint):
    a.paint(lambda d, f: d.arc((f(x + 0.32 * s), f(y + 0.16 * s), f(x + 0.68 * s), f(y + 0.50 * s)), 170, 400,
                               fill=255, width=f(0.10 * s)), paint)
    a.line([(x + 0.56 * s, y + 0.46 * s), (x + 0.50 * s, y + 0.54 * s), (x + 0.50 * s, y + 0.62 * s)], 0.10 * s, paint)
    a.ellipse(x + 0.44 * s, y + 0.72 * s, 0.12 * s, 0.12 * s, paint)


# ---- Large buttons --------------------------------------------------------

ICONS = {
    # icon name: (pictogram, colour, size)
    "Auto": (picto_auto, SCAN, LARGE_ICON),
    "Platen": (picto_platen, SCAN, LARGE_ICON),
    "ADF": (picto_adf, SCAN, LARGE_ICON),
    "Film": (picto_film, SCAN, LARGE_ICON),
    "Card": (picto_card, SCAN, LARGE_ICON),
    "Driver": (picto_driver, NEUTRAL, LARGE_ICON),
    "User": (picto_user, NEUTRAL, LARGE_ICON),
    "MyBox": (picto_mybox, BROWSE, LARGE_ICON),
    "Folder": (picto_folder, BROWSE, LARGE_ICON),
    "History": (picto_history, BROWSE, LARGE_ICON),
    "Save": (picto_save, ONECLICK, LARGE_ICON),
    "PDF": (picto_pdf, ONECLICK, LARGE_ICON),
    "Mail": (picto_mail, ONECLICK, LARGE_ICON),
    "Film2": (picto_film2, ONECLICK, LARGE_ICON),
    "OCR": (picto_ocr, ONECLICK, LARGE_ICON),
    "Favorite": (picto_favorite, ONECLICK, LARGE_ICON),
    "FullAuto": (picto_fullauto, (214, 84, 60), LARGE_ICON),
    "MenuOneSave": (picto_save, ONECLICK, SMALL_ICON),
    "MenuOnePDF": (picto_pdf, ONECLICK, SMALL_ICON),
    "MenuOneMail": (picto_mail, ONECLICK, SMALL_ICON),
    "MenuOneFilm2": (picto_film2, ONECLICK, SMALL_ICON),
    "MenuOneOCR": (picto_ocr, ONECLICK, SMALL_ICON),
    "MenuOneFavorite": (picto_favorite, ONECLICK, SMALL_ICON),
    "MenuOneCopy": (picto_copy, ONECLICK, SMALL_ICON),
    "MenuOnePhoto1": (picto_photo1, ONECLICK, SMALL_ICON),
    "MenuOnePhoto2": (picto_photo2, ONECLICK, SMALL_ICON),
    "MenuOnePrint": (picto_print, ONECLICK, SMALL_ICON),
}


def icon(picto, colour, size, state, lift=0.0):
    """One icon: a rounded tile in the job's colour with its white pictogram.
    `lift` (0..1) is the hover animation's progress: the tile grows and glows."""
    a = Art(size, size)
    light, dark = mix(colour, (255, 255, 255), 0.35), mix(colour, (0, 0, 0), 0.15)
    if state == "On":
        light, dark = mix(colour, (0, 0, 0), 0.10), mix(colour, (0, 0, 0), 0.40)
    elif state == "Hilite":
        light, dark = mix(colour, (255, 255, 255), 0.55), colour
    elif state == "Inactive":
        light, dark = grey(light), grey(dark)
    inset = 5 - 3 * lift
    tile = size - 2 * inset
    a.round_rect(inset, inset, tile, tile, tile * 0.22, a.gradient(light, dark, inset, inset + tile))
    a.frame(inset, inset, tile, tile, tile * 0.22, 1, (255, 255, 255, 90))
    if lift > 0 or state == "Hilite":
        a.glow(mix(colour, (255, 255, 255), 0.5), 1.5 + 2.5 * max(lift, 0.6))
    picto(a, inset + tile * 0.12, inset + tile * 0.12, tile * 0.76)
    return a


def large_buttons():
    for name, (picto, colour, size) in ICONS.items():
        for state in ("Off", "On", "Hilite", "Inactive"):
            icon(picto, colour, size, state).save("%s-%s" % (name, state))
        frames = [icon(picto, colour, size, "Hilite", lift=(i + 1) / ICON_FRAMES).result()
                  for i in range(ICON_FRAMES)]
        save_strip(frames, name + "-Anim")


# ---- Tab buttons ----------------------------------------------------------

TABS = {
    "Scan": (picto_platen, SCAN, "Main_To_Scan"),
    "Browse": (picto_folder, BROWSE, "Main_to_Broese"),
    "OneClick": (picto_fullauto, ONECLICK, "Main_to_OneClick"),
}


def tab_button(picto, colour, on, state="Off"):
    """A tab button at `on` (0 off .. 1 selected): a panel that fills with the
    tab's colour while the pictogram grows; the lower band is left for the title."""
    w, h = TAB_BUTTON
    a = Art(w, h)
    base_top, base_bottom = (246, 248, 251), (222, 227, 235)
    if state == "Hilited":
        base_top, base_bottom = (255, 255, 255), (232, 238, 246)
    elif state == "Pushed":
        base_top, base_bottom = (214, 220, 230), (196, 204, 216)
    elif state == "Dimmed":
        base_top, base_bottom = (238, 238, 238), (226, 226, 226)
    top = mix(base_top, mix(colour, (255, 255, 255), 0.45), on)
    bottom = mix(base_bottom, colour, on)
    a.round_rect(2, 2, w - 4, h - 4, 14, a.gradient(top, bottom, 2, h - 2))
    edge = mix((178, 186, 200), mix(colour, (0, 0, 0), 0.25), on)
    a.frame(2, 2, w - 4, h - 4, 14, 1.5, rgba(edge))
    a.round_rect(10, h - 34, w - 20, 24, 8, (255, 255, 255, round(150 + 60 * on)))
    size = 58 + 18 * on
    tint = mix((150, 158, 174), colour, 0.55 + 0.45 * on) if state != "Dimmed" else (180, 180, 180)
    disc = Art(w, h)
    cx, cy = w / 2, 8 + (h - 42) / 2
    disc.ellipse(cx - size / 2, cy - size / 2, size, size, rgba(tint))
    a.image = Image.alpha_composite(a.image, disc.image)
    picto(a, cx - size * 0.36, cy - size * 0.38, size * 0.72)
    return a


def tab_buttons():
    for name, (picto, colour, still) in TABS.items():
        frames = []
        for i in range(TAB_FRAMES):
            t = i / (TAB_FRAMES - 1)
            eased = t * t * (3 - 2 * t)
            frames.append(tab_button(picto, colour, eased).result())
        save_strip(frames, "Anim-" + name)
        tab_button(picto, colour, 0).save(still)
        for state in ("Hilited", "Pushed", "Dimmed"):
            tab_button(picto, colour, 0.12 if state == "Hilited" else 0, state).save(still + "_" + state)


# ---- Page backgrounds -----------------------------------------------------

def background(colour, network=False):
    """A tab page: a band in the tab's colour under the three tab buttons,
    then a white panel with a rule under the page title."""
    w, h = PAGE
    a = Art(w, h)
    a.rect(0, 0, w, h, a.gradient((236, 240, 246), (214, 221, 232)))
    a.rect(0, 0, w, 130, a.gradient(mix(colour, (255, 255, 255), 0.82), mix(colour, (255, 255, 255), 0.66), 0, 130))
    a.rect(0, 129, w, 2, rgba(mix(colour, (255, 255, 255), 0.2)))
    a.round_rect(8, 134, w - 16, h - 140, 12, (255, 255, 255, 215))
    a.frame(8, 134, w - 16, h - 140, 12, 1, (190, 198, 212, 255))
    a.rect(24, 160, w - 48, 1, rgba(mix(colour, (255, 255, 255), 0.5)))
    if network:
        # A network drive reads the cards: a small globe by the page title.
        gx, gy, r = w - 44, 138, 9
        stroke = rgba(mix(colour, (120, 128, 146), 0.5))
        a.ring(gx, gy, 2 * r, 2 * r, 1.6, stroke)
        a.paint(lambda d, f: d.ellipse((f(gx + r * 0.55), f(gy), f(gx + r * 1.45), f(gy + 2 * r)), outline=255,
                                       width=f(1.4)), stroke)
        a.rect(gx, gy + r - 0.7, 2 * r, 1.4, stroke)
    return a


def backgrounds():
    background(SCAN).save("Back01")
    background(SCAN, network=True).save("Back01_network")
    background(BROWSE).save("Back02")
    background(ONECLICK).save("Back03")


# ---- Small buttons and badges ---------------------------------------------

def small_button(name, w, h, draw_symbol):
    looks = {
        "": ((250, 251, 253), (224, 229, 237), (160, 168, 184)),
        "_Hilited": ((255, 255, 255), (234, 241, 250), (110, 150, 210)),
        "_Pushed": ((206, 213, 224), (226, 231, 238), (120, 128, 146)),
        "_Dimmed": ((244, 244, 244), (236, 236, 236), (200, 200, 200)),
    }
    for suffix, (top, bottom, edge) in looks.items():
        a = Art(w, h)
        a.round_rect(0.5, 0.5, w - 1, h - 1, min(6, h / 3), a.gradient(top, bottom))
        a.frame(0.5, 0.5, w - 1, h - 1, min(6, h / 3), 1, rgba(edge))
        draw_symbol(a, (150, 150, 150) if suffix == "_Dimmed" else (84, 92, 108))
        a.save(name + suffix)


def main_buttons():
    small_button("Main_Setup", 130, 28, lambda a, ink: gear(a, 15, 14, 8, rgba(ink)))
    small_button("Main_Help", 28, 28, lambda a, ink: question(a, 2, 2, 24, rgba(ink)))

    def windows(a, ink):
        a.frame(5, 6, 13, 11, 2, 1.6, rgba(ink))
        a.round_rect(11, 11, 12, 10, 2, (255, 255, 255, 255))
        a.frame(11, 11, 12, 10, 2, 1.6, rgba(ink))
    small_button("Main_Mode", 28, 28, windows)


LINKS = {"Copy": picto_copy, "Mail": picto_mail, "Photo": picto_photo1, "PDF": picto_pdf}


def link_badges():
    for name, picto in LINKS.items():
        a = Art(36, 36)
        a.ellipse(1, 1, 34, 34, a.gradient(mix(ONECLICK, (255, 255, 255), 0.3), mix(ONECLICK, (0, 0, 0), 0.15)))
        a.ring(1, 1, 34, 34, 1, (255, 255, 255, 140))
        picto(a, 6, 6, 24)
        a.save("ScannerButton_" + name)


def patterns():
    for name, colour in (("Green", (90, 180, 100)), ("Yellow", (236, 200, 70)), ("Red", (220, 90, 80)),
                         ("Gray", (176, 180, 188))):
        a = Art(32, 32)
        a.rect(0, 0, 32, 32, a.gradient(mix(colour, (255, 255, 255), 0.5), colour))
        for i in range(-32, 32, 6):
            a.line([(i, 32), (i + 32, 0)], 1.2, (255, 255, 255, 40))
        a.save("Pattern-" + name)


def framed_tab_pieces():
    """The framed tab view's sides and bottom edge, and the two looks of the
    browser's mode bar; the resizing draw stretches each piece."""
    side, bottom = (250, 251, 253), (206, 212, 222)
    middle = Art(16, 16, (250, 251, 253, 255))
    middle.save("BackGround_Center_Middle")
    for name, x in (("Left", 0), ("Right", 3)):
        a = Art(4, 16, rgba(side))
        a.rect(x, 0, 1, 16, (176, 184, 198, 255))
        a.save("BackGround_Center_" + name)
    under = Art(16, 6)
    under.rect(0, 0, 16, 6, under.gradient(side, bottom))
    under.rect(0, 5, 16, 1, (176, 184, 198, 255))
    under.save("BackGround_Under_Middle")
    for name, x in (("Left", 0), ("Right", 5)):
        a = Art(6, 6)
        a.rect(0, 0, 6, 6, a.gradient(side, bottom))
        a.rect(x, 0, 1, 6, (176, 184, 198, 255))
        a.rect(0, 5, 6, 1, (176, 184, 198, 255))
        a.save("BackGround_Under_" + name)
    for name, colour in (("SubLauncherPicBT", BROWSE), ("SubLauncherScanBT", SCAN)):
        top, low = mix(colour, (255, 255, 255), 0.25), mix(colour, (0, 0, 0), 0.2)
        for part, w in (("Left", 8), ("Middle", 16), ("Right", 8)):
            a = Art(w, 40)
            radius = 6 if part != "Middle" else 0
            x = 0 if part != "Right" else -8
            a.round_rect(x, 0, 16 if part != "Middle" else w, 40, radius, a.gradient(top, low))
            a.save("%s_%s" % (name, part))


def main():
    backgrounds()
    tab_buttons()
    large_buttons()
    main_buttons()
    link_badges()
    patterns()
    framed_tab_pieces()


if __name__ == "__main__":
    main()
