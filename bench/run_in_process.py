"""lumvera-run in-process beside lumvera-run --field, timed from the shell (wall time,
median of a few rounds taken in turns, so that the machine's load falls on both alike):

- a whole run at ray density 1 on a canopy of square leaves (OBJ read, build, trace, table);
- the README's day at a place (Wageningen, 21 June, every 30 minutes, the example bed),
  beside one moment of it.

    python3 bench/run_in_process.py [--lumvera-run PATH] [--leaves N] [--rounds R]
"""
import argparse
import math
import os
import random
import statistics
import subprocess
import tempfile
import time

SPEC = ("domain size: 2x1x2\nposition: -1 0 -1\ngrid size: 100x50x100\nseed: 1\n"
        "ray density: 1\nmaximum depth: 1\n")

DAY = ["--site", "51.97,5.66", "--day", "2024-06-21", "--tz", "+02:00"]
MOMENT = ["--site", "51.97,5.66", "--time", "2024-06-21 13:00", "--tz", "+02:00"]


def write_canopy(path, count, side=0.02, seed=7):
    """count square leaves of the side, tilted up to 35 degrees, in the 2 x 1 x 2 box."""
    rng = random.Random(seed)
    with open(path, "w") as out:
        for i in range(count):
            c = [rng.uniform(-0.98, 0.98), rng.uniform(0.05, 0.95), rng.uniform(-0.98, 0.98)]
            tilt, turn = rng.uniform(0, math.radians(35)), rng.uniform(0, 2 * math.pi)
            u = [math.cos(turn) * side / 2, 0.0, math.sin(turn) * side / 2]
            v = [-math.sin(turn) * math.cos(tilt) * side / 2, math.sin(tilt) * side / 2,
                 math.cos(turn) * math.cos(tilt) * side / 2]
            out.write(f"o leaf{i}\n")
            for su, sv in ((-1, -1), (-1, 1), (1, 1), (1, -1)):
                x, y, z = (c[k] + su * u[k] + sv * v[k] for k in range(3))
                out.write(f"v {x:.9g} {y:.9g} {z:.9g}\n")
            out.write("f -4 -3 -2 -1\n")


def seconds(command, directory):
    start = time.perf_counter()
    subprocess.run(command, cwd=directory, check=True, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL)
    return time.perf_counter() - start


def timed(cases, rounds):
    """Median seconds per case; the cases take turns in every round."""
    times = {name: [] for name, _, _ in cases}
    for _ in range(rounds):
        for name, command, directory in cases:
            times[name].append(seconds(command, directory))
    return {name: statistics.median(values) for name, values in times.items()}


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawTextHelpFormatter)
    parser.add_argument("--lumvera-run", default=os.path.join("build", "bin", "lumvera-run"))
    parser.add_argument("--leaves", type=int, default=100000)
    parser.add_argument("--rounds", type=int, default=3)
    args = parser.parse_args()
    program = os.path.abspath(args.lumvera_run)
    examples = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "examples")
    directory = tempfile.mkdtemp()
    write_canopy(os.path.join(directory, "canopy.obj"), args.leaves)
    with open(os.path.join(directory, "spec.txt"), "w") as out:
        out.write(SPEC)
    quiet = [program, "--quiet"]
    bed = ["canopy_site.txt", "canopy.obj"]
    cases = [
        ("leaves, in-process", quiet + ["spec.txt", "canopy.obj"], directory),
        ("leaves, --field", quiet + ["--field", "spec.txt", "canopy.obj"], directory),
        ("day, in-process", quiet + DAY + bed, examples),
        ("day, --field", quiet + ["--field"] + DAY + bed, examples),
        ("one moment, in-process", quiet + MOMENT + bed, examples),
        ("one moment, --field", quiet + ["--field"] + MOMENT + bed, examples),
    ]
    medians = timed(cases, args.rounds)
    print(f"{'case':<26} {'seconds':>8}")
    for name, _, _ in cases:
        print(f"{name:<26} {medians[name]:8.2f}")
    print(f"{args.leaves} leaves at ray density 1: --field / in-process = "
          f"{medians['leaves, --field'] / medians['leaves, in-process']:.2f}")
    print(f"the day in-process / one moment in-process = "
          f"{medians['day, in-process'] / medians['one moment, in-process']:.1f}; "
          f"the day --field / in-process = "
          f"{medians['day, --field'] / medians['day, in-process']:.2f}")


if __name__ == "__main__":
    main()
