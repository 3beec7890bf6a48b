#!/usr/bin/env python3
"""Writes the authored tables of the image correction library.

The gain tables and the standard vivid tables are known only at a few
telling values; every other entry is the straight line between the two
nearest of them, rounded to the nearest integer (halves away from zero).
Run it from the source tree root; it rewrites libs/zelt/ZeltAuthoredTables.inc.
"""
import math
import pathlib
import sys


def nearest(v):
    return int(math.floor(v + 0.5)) if v >= 0 else -int(math.floor(-v + 0.5))


def through(points, count):
    out = []
    for x in range(count):
        for (x0, y0), (x1, y1) in zip(points, points[1:]):
            if x0 <= x <= x1:
                out.append(nearest(y0 + (y1 - y0) * (x - x0) / (x1 - x0)))
                break
    assert len(out) == count
    return out


GAIN = [(0, 115), (10, 25), (126, 0), (131, 0), (180, 39), (260, 101), (270, 132), (290, 194),
        (300, 203), (310, 203), (320, 204), (330, 196), (340, 188), (350, 180), (360, 115)]
HUE = [(0, -4994), (30, 1768), (60, 0), (90, 1415), (120, 6266), (140, 7168), (180, 0), (210, 0),
       (240, 3567), (270, 307), (300, 0), (330, 0), (360, -4994)]
LUMINANCE = [(0, 975), (60, 1023), (120, 990), (180, 926), (240, 877), (270, 870), (300, 886),
             (330, 926), (360, 975)]
CHROMA = [(0, 0), (10, 1230), (20, 2688), (40, 6272), (60, 9088), (100, 12822), (120, 15337)]


def block(ctype, name, values, per_line=12):
    lines = []
    for i in range(0, len(values), per_line):
        lines.append("    " + ", ".join(str(v) for v in values[i:i + per_line]) + ",")
    return f"{ctype} {name}[{len(values)}] = {{\n" + "\n".join(lines) + "\n};\n"


def main():
    root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else ".")
    gain = through(GAIN, 360)
    chroma = through(CHROMA, 121)
    satu = [chroma[row] for row in range(121) for _ in range(37)]
    text = ["// Written by tools/zelttables/zelt_tables.py; do not edit.\n"]
    for name in ("GainHL", "GainSD", "GainHalfTone"):
        text.append(block('extern "C" const std::uint8_t', name, gain))
    text.append(block("static const std::int16_t", "kAuthoredHue", through(HUE, 361)))
    text.append(block("static const std::uint16_t", "kAuthoredLuminance", through(LUMINANCE, 361)))
    text.append(block("static const std::uint16_t", "kAuthoredChroma", satu, 37))
    (root / "libs/zelt/ZeltAuthoredTables.inc").write_text("\n".join(text))


if __name__ == "__main__":
    main()
