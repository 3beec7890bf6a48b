#!/usr/bin/env python3
"""Writes the sixteen scene tone tables of the auto tone correction.

Each table: total length (2 bytes, little-endian), weight A, shadow end S,
mid end M, class count b, rows per class, entries per row, class bounds,
(bound, exponent) pairs per row, curve entries, check byte (sum of all bytes
before it, modulo 256). Header values are fixed; the row contents are ours:
gentle S-shaped and lifting polynomials, power curves only in rows whose
exponent parameter is not 100, and knee curves. Every class and every row
ends with a bound of 101, so a walk always finds an entry.

  atc_tables.py ROOT [PREFIX]

writes ROOT/libs/zelt/ZeltAtcTables.inc with arrays PREFIX<scene><set>
(default prefix "atcTBL_"; the WD and CP table of a scene are the same bytes).
"""
import math
import pathlib
import sys

SCENES = [
    # name, length, A, S, M, rows per class, class bounds, pairs, (type-3, type-2, type-1) counts
    ("Standard", 509, 10, 40, 128, [1, 2, 3, 5], [109, 184, 215, 255],
     [(101, 100), (74, 100), (101, 100), (40, 100), (69, 100), (101, 100), (33, 85), (47, 90), (60, 100),
      (74, 100), (101, 110)], (17, 5, 2)),
    ("FlashStandard", 564, 10, 40, 128, [1, 1, 2, 3, 5], [109, 144, 199, 224, 255],
     [(101, 100), (101, 100), (74, 100), (101, 100), (40, 100), (69, 100), (101, 105), (33, 85), (47, 90),
      (60, 100), (74, 100), (101, 110)], (19, 5, 1)),
    ("Landscape", 509, 10, 40, 128, [1, 2, 3, 5], [109, 184, 215, 255],
     [(101, 100), (74, 100), (101, 100), (40, 100), (69, 100), (101, 100), (33, 85), (47, 90), (60, 100),
      (74, 100), (101, 110)], (17, 5, 2)),
    ("FlashLandscape", 509, 10, 40, 128, [1, 2, 3, 5], [109, 184, 215, 255],
     [(101, 100), (74, 100), (101, 100), (40, 100), (69, 100), (101, 100), (33, 85), (47, 90), (60, 100),
      (74, 100), (101, 110)], (17, 5, 2)),
    ("Portrait", 462, 10, 40, 128, [1, 2, 3, 5], [109, 179, 229, 255],
     [(101, 100), (74, 100), (101, 100), (40, 100), (69, 100), (101, 100), (33, 90), (47, 95), (60, 100),
      (74, 100), (101, 105)], (15, 6, 3)),
    ("FlashPortrait", 462, 10, 40, 128, [1, 2, 3, 5], [109, 179, 229, 255],
     [(101, 100), (74, 100), (101, 100), (40, 100), (69, 100), (101, 100), (33, 90), (47, 95), (60, 100),
      (74, 100), (101, 105)], (15, 6, 3)),
    ("Nightscene", 243, 10, 10, 60, [1, 2, 3], [99, 199, 255],
     [(101, 100), (50, 100), (101, 110), (30, 120), (60, 110), (101, 100)], (8, 0, 2)),
    ("FlashNightscene", 272, 10, 30, 90, [1, 2, 4], [109, 199, 255],
     [(101, 100), (50, 100), (101, 110), (25, 120), (45, 110), (70, 105), (101, 100)], (9, 0, 2)),
]

# The Standard table's first curve entry.
STANDARD_FIRST = [0, 0.513523, 0.0262564, -2.40519e-4, 9.68661e-7, -1.20404e-9]


def coefficient(value):
    """A 24-bit mantissa (high byte first) and a signed power of ten."""
    if value == 0:
        return [0, 0, 0, 0]
    power = math.floor(math.log10(abs(value))) - 5
    mantissa = round(value / 10 ** power)
    assert -(1 << 23) <= mantissa < (1 << 23)
    m = mantissa & 0xFFFFFF
    return [(m >> 16) & 0xFF, (m >> 8) & 0xFF, m & 0xFF, power & 0xFF]


def polynomial(s, t):
    """y = x + s x (255 - x)(2x - 255) / 255^2 + t x (255 - x) / 255."""
    return [0, 1 - s + t, s * 765 / 65025 - t / 255, -2 * s / 65025, 0, 0]


def plan(rows, pairs, counts):
    """Curve-entry types per row: power curves only where the exponent is not 100."""
    n3, n2, n1 = counts
    types = [[] for _ in range(rows)]
    powered = [r for r in range(rows) if pairs[r][1] != 100]
    assert len(powered) >= n1 or n1 == 0
    for i in range(n1):
        types[powered[i % len(powered)]].append(1)
    others = [r for r in range(rows)]
    for i in range(n2):
        types[others[(i * 3 + 1) % rows]].append(2)
    for r in range(rows):
        if not types[r]:
            types[r].append(3)
            n3 -= 1
    for i in range(n3):
        types[(i * 5 + 2) % rows].append(3)
    return types


def bounds(count):
    return [round(100 * (i + 1) / count) if i + 1 < count else 101 for i in range(count)]


def build(scene):
    name, length, a, s, m, classes, class_bounds, pairs, counts = scene
    rows = sum(classes)
    assert len(pairs) == rows
    types = plan(rows, pairs, counts)
    entries = []
    for r in range(rows):
        row_types = sorted(types[r], reverse=True)
        for j, (kind, bound) in enumerate(zip(row_types, bounds(len(row_types)))):
            if kind == 1:
                entries.append([bound, 1])
            elif kind == 2:
                entries.append([bound, 2, 24 + 8 * ((r + j) % 5)])
            else:
                if name == "Standard" and r == 0 and j == 0:
                    c = STANDARD_FIRST
                else:
                    c = polynomial(0.04 * ((r + 2 * j) % 4), 0.06 * ((r + j) % 3))
                entries.append([bound, 3] + sum((coefficient(v) for v in c), []))
    body = [0, 0, a, s, m, len(classes)] + classes + [len(t) for t in types] + class_bounds
    for bound, exponent in pairs:
        body += [bound, exponent]
    for e in entries:
        body += e
    body.append(0)
    assert len(body) == length, (name, len(body), length)
    body[0], body[1] = length & 0xFF, length >> 8
    body[-1] = sum(body[:-1]) % 256
    return body


def main():
    root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else ".")
    prefix = sys.argv[2] if len(sys.argv) > 2 else "atcTBL_"
    out = ["// Written by tools/zelttables/atc_tables.py; do not edit.\n"]
    for scene in SCENES:
        data = build(scene)
        for set_name in ("WD", "CP"):
            lines = ["    " + ", ".join(str(v) for v in data[i:i + 16]) + "," for i in range(0, len(data), 16)]
            out.append(f'extern "C" const std::uint8_t {prefix}{scene[0]}{set_name}[{len(data)}] = {{\n'
                       + "\n".join(lines) + "\n};\n")
    (root / "libs/zelt/ZeltAtcTables.inc").write_text("\n".join(out))


if __name__ == "__main__":
    main()
