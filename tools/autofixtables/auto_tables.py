#!/usr/bin/env python3
"""Writes the tables of the automatic photo correction.

  auto_tables.py ROOT

rewrites ROOT/libs/shelfwright/correction/auto/CIBAutoTables.inc with:
- iAtan: 134 whole-degree arctangents over the stepped ratio scale of the hue;
- usIICC_Power_Table: i^0.01 (entry 0 is 0);
- the gamut cusp tables GmtEdgeLineY/S_sRGB and _aRGB: per whole degree of
  the (Cb, Cr) hue, luminance and chroma of the most saturated colour of the
  RGB cube (for Adobe RGB its colours taken into extended sRGB the way the
  table nodes are), read off the six cube edges between primaries and
  secondaries; entry 360 repeats entry 0, entry 361 is 0;
- IICN_Rand: 20,000 values in 0..32767, the fixed first eight, then
  x := (1103515245 x + 12345) mod 2^31 from x = 52, taking (x >> 16) & 32767;
- the sixteen scene tone tables ucIICC_ATCTBL_<scene><set>, the same bytes as
  the image correction library's atcTBL_ tables (tools/zelttables/atc_tables.py).
"""
import math
import pathlib
import sys

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent.parent / "zelttables"))
import atc_tables  # noqa: E402


def ratio(i):
    steps = [(64, 0, 0, 64), (96, 1, 64, 32), (112, 2, 96, 16), (120, 3, 112, 8), (124, 4, 120, 4),
             (128, 5, 124, 4), (130, 6, 128, 2), (132, 7, 130, 2), (134, 8, 132, 2)]
    for end, base, start, div in steps:
        if i < end:
            return base + (i - start) / div
    raise ValueError(i)


def iatan():
    return [math.floor(math.degrees(math.atan(ratio(i))) + 1e-12) for i in range(134)]


def ycc(r, g, b):
    return (0.299 * r + 0.587 * g + 0.114 * b, -0.1687 * r - 0.3312 * g + 0.5 * b,
            0.5 * r - 0.4187 * g - 0.0813 * b)


def srgb_encode(x):
    if x < -0.0031308:
        return -(1.055 * (-x) ** (1 / 2.4) - 0.055)
    if abs(x) <= 0.0031308:
        return 12.92 * x
    return 1.055 * x ** (1 / 2.4) - 0.055


def adobe_to_srgb(r, g, b):
    r, g, b = (r / 255) ** 2.2, (g / 255) ** 2.2, (b / 255) ** 2.2
    mixed = (1.3978 * r - 0.3982 * g - 0.0001 * b, 0.0004 * r + g, 0.0001 * r - 0.0429 * g + 1.0427 * b)
    return tuple(255 * srgb_encode(v) for v in mixed)


def cusp_table(convert):
    corners = [(255, 0, 0), (255, 255, 0), (0, 255, 0), (0, 255, 255), (0, 0, 255), (255, 0, 255)]
    samples = []
    steps = 4000
    for k in range(6):
        a, b = corners[k], corners[(k + 1) % 6]
        for s in range(steps):
            t = s / steps
            rgb = [a[c] + (b[c] - a[c]) * t for c in range(3)]
            y, cb, cr = ycc(*convert(*rgb))
            samples.append((math.degrees(math.atan2(cr, cb)) % 360, y, math.hypot(cb, cr)))
    samples.sort()
    ys, ss = [], []
    for hue in range(360):
        best = None
        for i in range(len(samples)):
            h0, y0, s0 = samples[i - 1]
            h1, y1, s1 = samples[i]
            if i == 0:
                h0 -= 360
            if h0 <= hue <= h1 and h1 > h0:
                f = (hue - h0) / (h1 - h0)
                best = (y0 + (y1 - y0) * f, s0 + (s1 - s0) * f)
                break
        if best is None:
            h0, y0, s0 = samples[-1]
            h1, y1, s1 = samples[0]
            f = (hue - h0) / (h1 + 360 - h0)
            best = (y0 + (y1 - y0) * f, s0 + (s1 - s0) * f)
        ys.append(round(best[0], 4))
        ss.append(round(best[1], 4))
    return ys + [ys[0], 0.0], ss + [ss[0], 0.0]


def rand_table():
    values = [37, 7718, 21237, 2436, 8854, 11796, 8364, 32284]
    x = 52
    while len(values) < 20000:
        x = (1103515245 * x + 12345) % (1 << 31)
        values.append((x >> 16) & 32767)
    return values


def block(ctype, name, values, per_line=12):
    lines = []
    for i in range(0, len(values), per_line):
        lines.append("    " + ", ".join(str(v) for v in values[i:i + per_line]) + ",")
    return f"{ctype} {name}[{len(values)}] = {{\n" + "\n".join(lines) + "\n};\n"


def main():
    root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else ".")
    text = ["// Written by tools/autofixtables/auto_tables.py; do not edit.\n"]
    text.append(block("const int", "iAtan", iatan()))
    power = [0.0] + [i ** 0.01 for i in range(1, 256)]
    text.append(block("const double", "usIICC_Power_Table", [repr(v) for v in power], 4))
    for space, convert in (("sRGB", lambda r, g, b: (r, g, b)), ("aRGB", adobe_to_srgb)):
        ys, ss = cusp_table(convert)
        text.append(block("const double", f"GmtEdgeLineY_{space}", ys, 8))
        text.append(block("const double", f"GmtEdgeLineS_{space}", ss, 8))
    text.append(block("const int", "IICN_Rand", rand_table(), 12))
    for scene in atc_tables.SCENES:
        data = atc_tables.build(scene)
        for set_name in ("WD", "CP"):
            text.append(block("const std::uint8_t", f"ucIICC_ATCTBL_{scene[0]}{set_name}", data, 16))
    (root / "libs/shelfwright/correction/auto/CIBAutoTables.inc").write_text("\n".join(text))


if __name__ == "__main__":
    main()
