"""A bed of leaves made in numpy, lit every half hour of midsummer day at
Wageningen through the light engine in-process, and the light each leaf
absorbed over the day plotted against its height.

    PYTHONPATH=build/python python3 examples/python/day_at_a_place.py [picture.png]

Units: metres, y up, north along +z; the sky is a clear one whose global light
is 0.75 of the light outside the atmosphere on the ground, 18 % of it diffuse
from an even sky. Light is counted in W per leaf and summed into MJ over the day.
"""
import math
import os
import sys
import tempfile

import numpy as np

import lumvera

LATITUDE, LONGITUDE, DATE, ZONE = 51.97, 5.66, "2024-06-21", "+02:00"
SOLAR_CONSTANT = 1361.0  # W/m²
GREEN = dict(leaf_material_top="0.08 0 0.06 0 1.4", leaf_material_bottom="0.12 0 0.06 0 1.4")
COMMON = dict(domain_size="2.2x1x2.2", position="-1.1 0 -1.1", grid_size="22x10x22", seed=5,
              ray_density=20000, maximum_depth=3, **GREEN)


def make_bed(rng):
    """Plants on a 4 x 4 grid, 8 square leaves each, tilted at random, up the stem."""
    leaves = []
    for px in np.linspace(-0.75, 0.75, 4):
        for pz in np.linspace(-0.75, 0.75, 4):
            for k in range(8):
                height = 0.1 + 0.09 * k
                side = 0.12
                tilt, turn = rng.uniform(0, 0.6), rng.uniform(0, 2 * math.pi)
                corners = np.array([[-1, 0, -1], [-1, 0, 1], [1, 0, 1], [1, 0, -1]]) * side / 2
                # Tilt about x, then turn about the vertical.
                c, s = math.cos(tilt), math.sin(tilt)
                corners = corners @ np.array([[1, 0, 0], [0, c, s], [0, -s, c]])
                c, s = math.cos(turn), math.sin(turn)
                corners = corners @ np.array([[c, 0, -s], [0, 1, 0], [s, 0, c]])
                centre = np.array([px + 0.1 * math.cos(turn), height, pz + 0.1 * math.sin(turn)])
                leaves.append((corners + centre).astype(np.float32))
    return leaves


def light_bed(spec, leaves):
    scene = lumvera.Scene(spec)
    quad = np.array([[0, 1, 2, 3]], dtype=np.int32)
    for i, leaf in enumerate(leaves):
        scene.add_organ(f"leaf{i}", leaf, quad)
    return scene.light()


def unshaded_sky_light(spec):
    """What a horizontal black square metre absorbs under the sky of spec."""
    square = np.array([[-0.5, 0.5, -0.5], [-0.5, 0.5, 0.5], [0.5, 0.5, 0.5], [0.5, 0.5, -0.5]],
                      dtype=np.float32)
    scene = lumvera.Scene(lumvera.Specification(
        **dict(COMMON, leaf_material_top="0 0 0 0 1.4", leaf_material_bottom="0 0 0 0 1.4"),
        sky_file=spec))
    scene.add_organ("reference", square, np.array([[0, 1, 2, 3]]))
    return scene.light().organ_light[0, 0]


def main():
    leaves = make_bed(np.random.default_rng(1))
    heights = np.array([leaf[:, 1].mean() for leaf in leaves])
    sky_path = os.path.join(tempfile.mkdtemp(), "even_sky.txt")
    lumvera.sky_file(model="uniform", path=sky_path)
    # The even sky is the same at every moment: lit once, scaled by each moment's light.
    sky = light_bed(lumvera.Specification(**COMMON, sky_file=sky_path), leaves)
    sky_unit = unshaded_sky_light(sky_path)
    day = np.zeros(len(leaves))  # J per leaf
    # Every half hour of the day, towards the sun in the scene (north +z, east -x).
    moments = np.datetime64(DATE) + np.arange(0, 24 * 60, 30).astype("timedelta64[m]")
    for towards in lumvera.sun_direction(LATITUDE, LONGITUDE, moments, tz=ZONE, north="+z"):
        sin_el = towards[1]
        if sin_el <= 0:
            continue
        global_light = 0.75 * SOLAR_CONSTANT * sin_el
        beam_normal = 0.82 * global_light / sin_el
        diffuse = 0.18 * global_light
        beam = light_bed(lumvera.Specification(**COMMON, light_source=(*towards, 1)), leaves)
        watts = beam.organ_light[:, 0] * beam_normal + sky.organ_light[:, 0] * diffuse / sky_unit
        day += watts * 30 * 60
    per_area = day / beam.organ_area / 1e6  # MJ per m² of leaf
    order = np.argsort(heights)
    print("height (m)  light over the day (MJ per m² of leaf)")
    for layer in np.array_split(order, 8):
        print(f"{heights[layer].mean():9.2f}  {per_area[layer].mean():8.2f}")
    picture = sys.argv[1] if len(sys.argv) > 1 else None
    if picture:
        try:
            import matplotlib
            matplotlib.use("Agg")
            import matplotlib.pyplot as plt
        except ImportError:
            print("matplotlib is not installed: no picture")
            return
        plt.scatter(per_area, heights, s=8)
        plt.xlabel("light absorbed over the day (MJ per m² of leaf)")
        plt.ylabel("leaf height (m)")
        plt.title(f"{DATE} at {LATITUDE} N {LONGITUDE} E")
        plt.savefig(picture, dpi=100)
        print("picture:", picture)


if __name__ == "__main__":
    main()
