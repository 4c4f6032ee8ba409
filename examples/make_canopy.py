#!/usr/bin/env python3
"""Writes the example canopy (canopy.obj) and the overcast sky (sky.txt).

The canopy: 4 rows of 8 plants, 10 leaves each, metres, y up. Each leaf is one
organ ("o"), a flat six-cornered blade 10 to 16 cm long; leaves spiral up the
stem at the golden angle and lean between 20 degrees down and 30 up. All leaves
use material "1/2": the leaf top material on their upper side, the leaf bottom
material below. The numbers are fixed by the seed, so the file is reproducible.

The sky: a standard overcast sky, brightness (1 + 2 sin h) / 3 at elevation h,
the same in every azimuth; columns 0 to 90 degrees of elevation, rows 0 to 360
degrees of azimuth. Directions are drawn in proportion to brightness times
solid angle, whose cumulative share up to elevation h is (sin h + sin^2 h) / 2.

Run from this directory: python3 make_canopy.py
"""
import math
import random

ROWS, PLANTS, LEAVES = 4, 8, 10
ROW_SPACING, PLANT_SPACING = 0.4, 0.25
GOLDEN_ANGLE = math.radians(137.5)

# A blade in its own frame: along the midrib (0..1) and across it (-0.5..0.5).
BLADE = [(0.0, 0.0), (0.2, 0.38), (0.55, 0.5), (1.0, 0.0), (0.55, -0.5), (0.2, -0.38)]


def leaf_corners(base, azimuth, lean, length, width):
    along = (math.cos(lean) * math.cos(azimuth), math.sin(lean), math.cos(lean) * math.sin(azimuth))
    across = (-math.sin(azimuth), 0.0, math.cos(azimuth))
    corners = []
    for u, v in BLADE:
        corners.append(tuple(base[k] + u * length * along[k] + v * width * across[k] for k in range(3)))
    # Listed so that the blade's normal points up: its top side faces the sky.
    normal_y = along[2] * across[0] - along[0] * across[2]
    return corners if normal_y > 0 else corners[::-1]


def write_canopy(path):
    rng = random.Random(2024)
    lines = ["# Example canopy for lumvera-run: %d rows of %d plants, %d leaves each; metres, y up."
             % (ROWS, PLANTS, LEAVES),
             "# Written by make_canopy.py. Each leaf is one organ.",
             "usemtl 1/2"]
    count = 0
    for row in range(ROWS):
        z = (row - (ROWS - 1) / 2) * ROW_SPACING
        for plant in range(PLANTS):
            x = (plant - (PLANTS - 1) / 2) * PLANT_SPACING + rng.uniform(-0.03, 0.03)
            height = rng.uniform(0.45, 0.6)
            turn = rng.uniform(0, 2 * math.pi)
            for leaf in range(LEAVES):
                y = 0.08 + (leaf + rng.uniform(-0.2, 0.2)) * (height - 0.08) / LEAVES
                azimuth = turn + leaf * GOLDEN_ANGLE
                lean = math.radians(rng.uniform(-20, 30))
                length = rng.uniform(0.10, 0.16) * (1.1 - 0.3 * leaf / LEAVES)
                width = length * rng.uniform(0.4, 0.5)
                corners = leaf_corners((x, y, z), azimuth, lean, length, width)
                lines.append("o row%d_plant%d_leaf%02d" % (row + 1, plant + 1, leaf + 1))
                for c in corners:
                    lines.append("v %.4f %.4f %.4f" % c)
                lines.append("f " + " ".join(str(-i) for i in range(len(corners), 0, -1)))
                count += 1
    with open(path, "w") as out:
        out.write("\n".join(lines) + "\n")
    return count


def write_sky(path, columns=10, rows=13):
    lines = ["# Standard overcast sky for Lumvera: %d elevations (0 to 90 degrees) x %d azimuths"
             % (columns, rows),
             "# (0 to 360 degrees). Each line: cumulative weight, then the sky's brightness.",
             "%dx%d" % (columns, rows)]
    for j in range(rows):
        for i in range(columns):
            h = math.radians(90.0 * i / (columns - 1))
            # A small share below the first column keeps every column drawable.
            share = 0.001 + 0.999 * (math.sin(h) + math.sin(h) ** 2) / 2
            brightness = (1 + 2 * math.sin(h)) / 3
            lines.append("%.6f %.4f" % (share * j / (rows - 1), brightness))
    with open(path, "w") as out:
        out.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    leaves = write_canopy("canopy.obj")
    write_sky("sky.txt")
    print("canopy.obj: %d leaves; sky.txt written" % leaves)
