"""The Python module beside lumvera-run on one canopy of square leaves: the time
to add the leaves from numpy arrays (one add_organ a leaf, and all in one
add_organs), to move them all (update_organs), one light step, and a growth
loop whose every step adds 2 % more leaves; lumvera-run's whole run on the same leaves
(OBJ read, field start, transfer, the field's parse, build, rays) beside them.

    PYTHONPATH=build/python python3 bench/python_bench.py [--leaves N] [--lumvera-run PATH]
"""
import argparse
import math
import os
import subprocess
import tempfile
import time

import numpy as np

import lumvera

SPEC = dict(domain_size="2x1x2", position="-1 0 -1", grid_size="100x50x100", seed=1,
            ray_density=1, maximum_depth=1, threads=2)


def leaves(count, rng, side=0.02):
    """count square leaves of the side, tilted up to 35 degrees, in the 2 x 1 x 2 box."""
    centres = rng.uniform([-0.98, 0.05, -0.98], [0.98, 0.95, 0.98], size=(count, 3))
    tilt = rng.uniform(0, math.radians(35), count)
    turn = rng.uniform(0, 2 * math.pi, count)
    u = np.stack([np.cos(turn), np.zeros(count), np.sin(turn)], axis=1) * side / 2
    v = np.stack([-np.sin(turn) * np.cos(tilt), np.sin(tilt), np.cos(turn) * np.cos(tilt)],
                 axis=1) * side / 2
    corners = np.stack([centres - u - v, centres - u + v, centres + u + v, centres + u - v], axis=1)
    return corners.astype(np.float32)


QUAD = np.array([[0, 1, 2, 3]], dtype=np.int32)


def add(scene, quads, first=0):
    for i, quad in enumerate(quads):
        scene.add_organ(f"leaf{first + i}", quad, QUAD)


def add_at_once(scene, quads, first=0):
    """The leaves in one call: two triangles each, every leaf its own four vertices."""
    count = len(quads)
    faces = (np.arange(count, dtype=np.int32)[:, None, None] * 4 + SPLIT[None]).reshape(-1, 3)
    names = [f"leaf{first + i}" for i in range(count)]
    return scene.add_organs(quads.reshape(-1, 3), faces, np.repeat(np.arange(count), 2),
                            names=names)


SPLIT = np.array([[0, 1, 2], [0, 2, 3]], dtype=np.int32)


def clock(action):
    start = time.perf_counter()
    value = action()
    return time.perf_counter() - start, value


def through_lumvera_run(path, quads, density):
    directory = tempfile.mkdtemp()
    obj = os.path.join(directory, "canopy.obj")
    with open(obj, "w") as out:
        for i, quad in enumerate(quads):
            out.write(f"o leaf{i}\n")
            for x, y, z in quad:
                out.write(f"v {x:.9g} {y:.9g} {z:.9g}\n")
            out.write("f -4 -3 -2 -1\n")
    spec = os.path.join(directory, "spec.txt")
    with open(spec, "w") as out:
        for key, value in dict(SPEC, ray_density=density).items():
            out.write(f"{lumvera.Specification(**{key: value}).text}")
    seconds, _ = clock(lambda: subprocess.run([path, "--quiet", spec, obj], check=True,
                                              stdout=subprocess.DEVNULL))
    return seconds


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawTextHelpFormatter)
    parser.add_argument("--leaves", type=int, default=100000)
    parser.add_argument("--steps", type=int, default=50)
    parser.add_argument("--lumvera-run", default=os.path.join("build", "bin", "lumvera-run"))
    args = parser.parse_args()
    rng = np.random.default_rng(7)
    quads = leaves(args.leaves, rng)
    spec = lumvera.Specification(**SPEC)

    scene = lumvera.Scene(spec)
    added, _ = clock(lambda: add(scene, quads))
    first, _ = clock(scene.light)
    again, result = clock(scene.light)
    print(f"{args.leaves} leaves: added in {added:.3f} s ({added / args.leaves * 1e6:.1f} us a leaf)")
    at_once = lumvera.Scene(spec)
    bulk, _ = clock(lambda: add_at_once(at_once, quads))
    print(f"{args.leaves} leaves in one add_organs: {bulk:.3f} s ({added / bulk:.0f} times faster)")
    moved, _ = clock(lambda: at_once.update_organs(quads.reshape(-1, 3) + np.float32(0.001)))
    print(f"all {args.leaves} leaves moved in one update_organs: {moved:.3f} s")
    print(f"one light step at ray density 1: {first:.3f} s, again {again:.3f} s "
          f"({result.rays} rays)")

    dense = lumvera.Scene(lumvera.Specification(**dict(SPEC, ray_density=1000000)))
    add(dense, quads)
    dense_step, dense_result = clock(dense.light)
    rate = (dense_result.rays - result.rays) / (dense_step - again)
    print(f"rays: {rate / 1e6:.2f} M rays/s on 2 threads (slope between densities 1 and 1e6)")

    if os.path.exists(args.lumvera_run):
        whole = through_lumvera_run(args.lumvera_run, quads, 1)
        print(f"lumvera-run on the same leaves at ray density 1: {whole:.3f} s")

    grow = lumvera.Scene(spec)
    count = args.leaves // 4
    growing = leaves(int(count * 1.02 ** args.steps) + 1, rng)
    add(grow, growing[:count])
    steps = []
    for _ in range(args.steps):
        more = int(count * 1.02)
        seconds, _ = clock(lambda: (add(grow, growing[count:more], count), grow.light()))
        steps.append(seconds)
        count = more
    print(f"growth loop: {args.steps} steps from {args.leaves // 4} to {count} leaves, "
          f"{sum(steps):.2f} s, {sum(steps) / len(steps) * 1000:.0f} ms a step "
          f"(last {steps[-1] * 1000:.0f} ms)")


if __name__ == "__main__":
    main()
