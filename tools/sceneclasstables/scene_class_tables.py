#!/usr/bin/env python3
"""Writes the class tables of the scene classification.

The prototypes are cluster centres of labelled feature vectors measured the
way the engine measures them (whole picture: means of R, G, B, Y, a face flag
and the face size; each cell of the 6 x 6 grid: means of R, G, B, Y, the Y
highlight level and the ranges of Y, Cb and Cr, every value scaled to 0..100).

Labelled pictures: the nature backgrounds of mate-backgrounds are landscapes;
the sample pictures of python3-skimage and the abstract and desktop
backgrounds are "other"; every picture also gives a night version (dark,
blue, a few lit points) and an under-exposed version (dark, no tint). The
whole-picture classes with faces (codes 2 and 3) are the night and landscape
vectors with the face flag set and a face size drawn from 5..40.

Class counts per scene and the given first rows are fixed; the rest comes from
a seeded k-means. Run it from the source tree root with the system python:
    /usr/bin/python3 tools/sceneclasstables/scene_class_tables.py
It rewrites libs/shelfwright/CIB/CIBSceneClassTables.cpp.
"""
import glob
import os
import pathlib
import sys

import numpy as np
from PIL import Image

SEED = 20261216
WHOLE_COUNTS = {1: 25, 2: 7, 3: 19, 4: 18, 5: 29}
BLOCK_COUNTS = {1: 25, 4: 143, 5: 268, 6: 167}
WHOLE_GIVEN = [(42, 22, 24, 24, 0, 0), (27, 29, 35, 29, 0, 1), (28, 22, 17, 23, 0, 0)]
BLOCK_GIVEN = [(96, 59, 70, 71, 83, 33, 11, 24), (28, 44, 61, 42, 54, 41, 24, 55)]
BLOCK_FULL_RATIOS = 373
RATIO_FLOOR = 47

LANDSCAPES = sorted(glob.glob('/usr/share/backgrounds/mate/nature/*.jpg'))
OTHERS = sorted(glob.glob('/usr/lib/python3/dist-packages/skimage/data/*.png')
                + glob.glob('/usr/lib/python3/dist-packages/skimage/data/*.jpg')
                + glob.glob('/usr/share/backgrounds/mate/abstract/*.png')
                + glob.glob('/usr/share/backgrounds/mate/desktop/*.jpg'))


def load(path):
    """RGB at a shorter side of 640, as the engine's face-detection picture."""
    try:
        img = Image.open(path)
        img = img.convert('RGB')
    except OSError:
        return None
    w, h = img.size
    if min(w, h) < 64:
        return None
    scale = 640.0 / min(w, h)
    img = img.resize((max(1, int(w * scale + 0.5)), max(1, int(h * scale + 0.5))), Image.BOX)
    return np.asarray(img, dtype=np.float64)


def night_version(rgb, rng):
    out = rgb * 0.22
    out[..., 2] = out[..., 2] * 1.25 + 6
    h, w, _ = out.shape
    for _ in range(12):
        y, x = rng.integers(0, h - 4), rng.integers(0, w - 4)
        out[y:y + 3, x:x + 3] = (255, 230, 160)
    return np.clip(out, 0, 255)


def under_version(rgb):
    return np.clip(255.0 * (rgb / 255.0) ** 1.9 * 0.55, 0, 255)


def to_ycc(rgb):
    r, g, b = rgb[..., 0], rgb[..., 1], rgb[..., 2]
    y = 0.299 * r + 0.587 * g + 0.114 * b
    cb = 128 - 0.168736 * r - 0.331264 * g + 0.5 * b
    cr = 128 + 0.5 * r - 0.418688 * g - 0.081312 * b
    return np.clip(np.floor(np.stack([y, cb, cr], -1) + 0.5), 0, 255)


def scaled(v):
    return (127 + int(v) * 100) // 255


def highlight(yvalues):
    hist = np.bincount(yvalues.astype(np.int64).ravel(), minlength=256)
    n = hist.sum()
    below = np.concatenate([[0], np.cumsum(hist)[:-1]])
    for level in range(255, -1, -1):
        if below[level] <= 0.995 * n:
            return level
    return 0


def cell_vector(rgb, ycc):
    n = rgb.shape[0] * rgb.shape[1]
    means = [int(rgb[..., c].astype(np.int64).sum()) // n for c in range(3)]
    ymean = int(ycc[..., 0].astype(np.int64).sum()) // n
    ranges = [int(ycc[..., c].max() - ycc[..., c].min()) for c in range(3)]
    return [scaled(means[0]), scaled(means[1]), scaled(means[2]), scaled(ymean),
            (highlight(ycc[..., 0]) * 100 + 127) // 255, scaled(ranges[0]), scaled(ranges[1]), scaled(ranges[2])]


def vectors(rgb):
    rgb = np.floor(rgb + 0.5)
    ycc = to_ycc(rgb)
    h, w, _ = rgb.shape
    n = h * w
    whole = [scaled(int(rgb[..., c].astype(np.int64).sum()) // n) for c in range(3)]
    whole.append(scaled(int(ycc[..., 0].astype(np.int64).sum()) // n))
    cells = []
    bw, bh = w // 6, h // 6
    for r in range(6):
        for c in range(6):
            x0, y0 = c * bw, r * bh
            x1 = w if c == 5 else x0 + bw
            y1 = h if r == 5 else y0 + bh
            cells.append(cell_vector(rgb[y0:y1, x0:x1], ycc[y0:y1, x0:x1]))
    return whole, cells


def crops(rgb, rng):
    """The picture and three crops of 70 % of it, each mirrored too."""
    h, w, _ = rgb.shape
    out = [rgb]
    for _ in range(3):
        ch, cw = int(h * 0.7), int(w * 0.7)
        y, x = rng.integers(0, h - ch + 1), rng.integers(0, w - cw + 1)
        out.append(rgb[y:y + ch, x:x + cw])
    return out + [p[:, ::-1] for p in out]


def kmeans(points, k, rng, iterations=25):
    points = np.asarray(points, dtype=np.float64)
    if len(points) <= k:
        extra = points[rng.integers(0, len(points), k - len(points))] + rng.normal(0, 1.5, (k - len(points), points.shape[1]))
        return np.vstack([points, extra])
    centres = [points[rng.integers(0, len(points))]]
    d2 = ((points - centres[0]) ** 2).sum(1)
    for _ in range(1, k):
        total = d2.sum()
        pick = rng.choice(len(points), p=d2 / total) if total > 0 else rng.integers(0, len(points))
        centres.append(points[pick])
        d2 = np.minimum(d2, ((points - points[pick]) ** 2).sum(1))
    centres = np.array(centres)
    for _ in range(iterations):
        labels = ((points[:, None, :] - centres[None, :, :]) ** 2).sum(2).argmin(1)
        for j in range(k):
            members = points[labels == j]
            if len(members):
                centres[j] = members.mean(0)
    return centres


def build(samples, counts, given, rng):
    prototypes, scenes = [], []
    for scene in sorted(counts):
        pts = samples[scene]
        k = counts[scene]
        head = [list(g) for g in given] if scene == 1 else []
        centres = kmeans(pts, k - len(head), rng) if k > len(head) else []
        rows = head + [[int(np.clip(np.floor(v + 0.5), 0, 100)) for v in c] for c in centres]
        prototypes += rows
        scenes += [scene] * k
    return prototypes, scenes


def ratios(prototypes, scenes, samples, full_count, rng):
    protos = np.asarray(prototypes, dtype=np.float64)
    hit = np.zeros(len(protos))
    seen = np.zeros(len(protos))
    for scene, pts in samples.items():
        pts = np.asarray(pts, dtype=np.float64)
        nearest = np.sqrt(((pts[:, None, :] - protos[None, :, :]) ** 2).sum(2)).astype(np.int64).argmin(1)
        for j in nearest:
            seen[j] += 1
            hit[j] += scenes[j] == scene
    purity = np.where(seen > 0, np.floor(100 * hit / np.maximum(seen, 1)), 100).astype(int)
    if full_count is None:
        return [100] * len(protos)
    order = sorted(range(len(protos)), key=lambda j: (-purity[j], j))
    out = [0] * len(protos)
    for rank, j in enumerate(order):
        out[j] = 100 if rank < full_count else int(min(99, max(RATIO_FLOOR, purity[j])))
    return out


def c_rows(rows, width):
    return ',\n'.join('    {' + ', '.join(str(v) for v in row) + '}' for row in rows)


def c_list(values, per_line=20):
    lines = []
    for i in range(0, len(values), per_line):
        lines.append('    ' + ', '.join(str(v) for v in values[i:i + per_line]))
    return ',\n'.join(lines)


def main():
    rng = np.random.default_rng(SEED)
    whole = {1: [], 2: [], 3: [], 4: [], 5: []}
    blocks = {1: [], 4: [], 5: [], 6: []}
    for path in LANDSCAPES + OTHERS:
        rgb = load(path)
        if rgb is None:
            continue
        landscape = path in LANDSCAPES
        for picture in crops(rgb, rng):
            for kind, version in (('plain', picture), ('night', night_version(picture, rng)),
                                  ('under', under_version(picture))):
                w, cells = vectors(version)
                if kind == 'plain':
                    whole_scene, block_scene = (5 if landscape else 1), (5 if landscape else 1)
                elif kind == 'night':
                    whole_scene, block_scene = 4, 4
                else:
                    whole_scene, block_scene = 1, 6
                whole[whole_scene].append(w + [0, 0])
                if whole_scene in (4, 5):
                    face = int(rng.integers(5, 41))
                    whole[2 if whole_scene == 4 else 3].append(w + [100, face])
                blocks[block_scene] += cells
    whole_protos, whole_scenes = build(whole, WHOLE_COUNTS, WHOLE_GIVEN, rng)
    block_protos, block_scenes = build(blocks, BLOCK_COUNTS, BLOCK_GIVEN, rng)
    whole_ratios = ratios(whole_protos, whole_scenes, whole, None, rng)
    block_ratios = ratios(block_protos, block_scenes, blocks, BLOCK_FULL_RATIOS, rng)

    out = pathlib.Path('libs/shelfwright/CIB/CIBSceneClassTables.cpp')
    text = f"""// Generated by tools/sceneclasstables/scene_class_tables.py; do not edit.
// Prototypes are cluster centres of labelled pictures (see the generator).

#include "CIBSceneAnalysis.h"

const std::uint8_t VectorColorSpaceTable[6] = {{0, 1, 2, 9, 14, 14}};
const std::uint8_t VectorAnalysisDataTable[6] = {{2, 2, 2, 2, 13, 14}};
const std::uint8_t VectorColorSpaceTable_Part[8] = {{0, 1, 2, 9, 9, 9, 10, 11}};
const std::uint8_t VectorAnalysisDataTable_Part[8] = {{2, 2, 2, 2, 19, 18, 18, 18}};

const std::uint8_t VectorClassAxisTable[98][6] = {{
{c_rows(whole_protos, 6)}
}};

const std::int32_t VectorClassSceneTable[98] = {{
{c_list(whole_scenes)}
}};

const std::uint8_t VectorClassRatioTable[98] = {{
{c_list(whole_ratios)}
}};

const std::uint8_t VectorClassAxisTable_Part[603][8] = {{
{c_rows(block_protos, 8)}
}};

const std::int32_t VectorClassSceneTable_Part[603] = {{
{c_list(block_scenes)}
}};

const std::uint8_t VectorClassRatioTable_Part[603] = {{
{c_list(block_ratios)}
}};
"""
    assert len(whole_protos) == 98 and len(block_protos) == 603
    assert sum(1 for r in block_ratios if r == 100) == BLOCK_FULL_RATIOS
    out.write_text(text)
    print(f'{out}: {sum(len(v) for v in whole.values())} whole, {sum(len(v) for v in blocks.values())} cell vectors')


if __name__ == '__main__':
    sys.exit(main())
