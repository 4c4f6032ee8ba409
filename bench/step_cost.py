#!/usr/bin/env python3
"""What a step of a big scene costs besides its rays.

Drives the real Lumvera through lumvera-run (an OBJ scene) and through lumvera_master
(a module file) with canopies of one square leaf per organ, sent as data blocks. For
each organ count and ray density it runs several steps and takes the time between the
reports of consecutive steps, so start-up and the first step are left out. The lowest
density gives the fixed cost of a step, a second density the cost per ray, and the
peak resident sizes of the master and of Lumvera are sampled from /proc while they run.

    bench/step_cost.py [--bin build/bin] [--organs 2000,20000,100000] [--densities 1,10]

Python standard library only; Linux (/proc) for the resident sizes.
"""

import argparse
import os
import random
import shutil
import statistics
import subprocess
import sys
import tempfile
import threading
import time

HEIGHT = 10.0  # the canopy lies between 0.5 and 9.5 above the ground
LEAF = 0.5     # side of a square leaf; leaves stand on a lattice of spacing 1


def lattice_side(organs):
    side = 1
    while side * side < organs:
        side += 1
    return side


def leaves(organs, seed=7):
    """Corners of each organ's leaf: horizontal squares at random heights."""
    rng = random.Random(seed)
    side = lattice_side(organs)
    for i in range(organs):
        x = i % side + rng.uniform(0.0, 1.0 - LEAF)
        y = i // side + rng.uniform(0.0, 1.0 - LEAF)
        z = rng.uniform(0.5, HEIGHT - 0.5)
        yield [(x, y, z), (x + LEAF, y, z), (x + LEAF, y + LEAF, z), (x, y + LEAF, z)]


def specification(organs, density):
    side = lattice_side(organs)
    cells = max(1, side // 2)
    return (f"domain size: {side}x{side}x{HEIGHT:g}\n"
            f"position: 0 0 0\n"
            f"grid size: {cells}x{cells}x5\n"
            f"seed: 11\n"
            f"ray density: {density:g}\n")


def write_obj(path, organs):
    with open(path, "w") as f:
        v = 1
        for i, corners in enumerate(leaves(organs)):
            f.write(f"o leaf{i}\n")
            for c in corners:
                f.write("v %.7g %.7g %.7g\n" % c)
            f.write(f"f {v} {v + 1} {v + 2} {v + 3}\n")
            v += 4


def write_module_file(path, organs, steps):
    block = []
    for corners in leaves(organs):
        block.append("E(0)F\nposition 0 0 0\nheading 0 1 0\nleft 1 0 0\nup 0 0 -1\n"
                     "data\npolygon\n")
        block.extend("%.7g %.7g %.7g\n" % c for c in corners)
        block.append("end\n")
    text = "".join(block)
    with open(path, "w") as f:
        for step in range(steps):
            if step:
                f.write("step\n")
            f.write(text)


def master_environment(lumvera):
    return (f"executable: {lumvera} spec.txt\n"
            "communication type: files 100000\n"
            "turtle position: %f %f %f\nturtle heading: %f %f %f\n"
            "turtle left: %f %f %f\nturtle up: %f %f %f\n"
            "interpreted modules: F\n")


def children(pid):
    found = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat") as f:
                stat = f.read()
        except OSError:
            continue
        if int(stat[stat.rfind(")") + 2:].split()[1]) == pid:
            found.append(int(entry))
    return found


def high_water_kib(pid):
    try:
        with open(f"/proc/{pid}/status") as f:
            for line in f:
                if line.startswith("VmHWM:"):
                    return int(line.split()[1])
    except OSError:
        pass
    return 0


class PeakSampler(threading.Thread):
    """Samples the high-water resident size of a master and of its field process."""

    def __init__(self, master_pid):
        super().__init__(daemon=True)
        self.master_pid = master_pid
        self.master_kib = 0
        self.field_kib = 0
        self.field_pid = None
        self.done = threading.Event()

    def run(self):
        while not self.done.wait(0.1):
            self.master_kib = max(self.master_kib, high_water_kib(self.master_pid))
            if self.field_pid is None:
                for child in children(self.master_pid):
                    self.field_pid = child
            if self.field_pid is not None:
                self.field_kib = max(self.field_kib, high_water_kib(self.field_pid))


def cpu_seconds(pid):
    """Processor time of a process so far and the time it was ready but waited for a
    processor, all its threads: nanoseconds from schedstat, else the clock ticks of
    /proc/PID/stat without the waiting. (Threads that have ended are not counted.)"""
    if pid is None:
        return 0.0, 0.0
    try:
        ran = queued = 0
        for task in os.listdir(f"/proc/{pid}/task"):
            with open(f"/proc/{pid}/task/{task}/schedstat") as f:
                numbers = f.read().split()
            ran += int(numbers[0])
            queued += int(numbers[1])
        return ran / 1e9, queued / 1e9
    except (OSError, ValueError, IndexError):
        pass
    try:
        with open(f"/proc/{pid}/stat") as f:
            stat = f.read()
    except OSError:
        return 0.0, 0.0
    fields = stat[stat.rfind(")") + 2:].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK"), 0.0


def timed_steps(command, cwd, marker, stream_name):
    """Runs a master; returns, for the line that reports each step, its arrival time and
    the processor time of master and field by then."""
    out = subprocess.PIPE if stream_name == "stdout" else subprocess.DEVNULL
    err = subprocess.PIPE if stream_name == "stderr" else subprocess.DEVNULL
    process = subprocess.Popen(command, cwd=cwd, stdout=out, stderr=err)
    sampler = PeakSampler(process.pid)
    sampler.start()
    stream = process.stdout if stream_name == "stdout" else process.stderr
    arrivals = []
    seen = set()
    for line in stream:
        now = time.perf_counter()
        text = line.decode(errors="replace")
        step = marker(text)
        if step is not None and step not in seen:
            seen.add(step)
            field = sampler.field_pid if sampler.field_pid else (children(process.pid) or [None])[0]
            arrivals.append((now, cpu_seconds(process.pid), cpu_seconds(field)))
    status = process.wait()
    sampler.done.set()
    sampler.join()
    if status != 0:
        sys.exit(f"{command[0]} failed with status {status}")
    return arrivals, sampler.master_kib, sampler.field_kib


def run_marker(text):
    # "lumvera-run: step 3: 2000 organs, 0.10 s"
    parts = text.split(":")
    if len(parts) >= 3 and parts[1].strip().startswith("step "):
        return int(parts[1].split()[1])
    return None


def master_marker(text):
    # "step 3: 17 E(...)"
    if text.startswith("step "):
        return int(text.split()[1].rstrip(":"))
    return None


def per_step(arrivals):
    """Per step, the median of: wall time between step reports, processor time of master
    and of field, and the time either was ready to run but queued for a processor; and
    the least wall time."""
    pairs = list(zip(arrivals, arrivals[1:]))
    wall = [b[0] - a[0] for a, b in pairs]
    master = [b[1][0] - a[1][0] for a, b in pairs]
    field = [b[2][0] - a[2][0] for a, b in pairs]
    queued = [b[1][1] - a[1][1] + b[2][1] - a[2][1] for a, b in pairs]
    return (statistics.median(wall), min(wall), statistics.median(master),
            statistics.median(field), statistics.median(queued))


def measure(args, work, organs, density, tool):
    with open(os.path.join(work, "spec.txt"), "w") as f:
        f.write(specification(organs, density))
    steps = args.steps if args.steps else max(4, min(11, 400000 // organs + 3))
    if tool == "lumvera-run":
        command = [os.path.join(args.bin, "lumvera-run"), "--steps", str(steps),
                   "--lumvera", os.path.join(args.bin, "Lumvera"), "spec.txt", "scene.obj"]
        arrivals, master, field = timed_steps(command, work, run_marker, "stderr")
    else:
        write_module_file(os.path.join(work, "modules.txt"), organs, steps)
        command = [os.path.join(args.bin, "lumvera_master"), "master.e", "modules.txt"]
        arrivals, master, field = timed_steps(command, work, master_marker, "stdout")
    if len(arrivals) != steps:
        sys.exit(f"{tool}: {len(arrivals)} of {steps} steps reported")
    median, best, master_cpu, field_cpu, queued = per_step(arrivals)
    return {"median": median, "best": best, "master_cpu": master_cpu, "field_cpu": field_cpu,
            "queued": queued, "master_kib": master, "field_kib": field, "steps": steps}


def rays(organs, density):
    side = lattice_side(organs)
    return density * side * side


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    parser.add_argument("--bin", default=os.path.join(root, "build", "bin"))
    parser.add_argument("--organs", default="2000,20000,100000")
    parser.add_argument("--densities", default="1,10")
    parser.add_argument("--tools", default="lumvera-run,lumvera_master")
    parser.add_argument("--steps", type=int, default=0, help="steps per run (default: by size)")
    args = parser.parse_args()
    args.bin = os.path.abspath(args.bin)
    organ_counts = [int(n) for n in args.organs.split(",")]
    densities = [float(d) for d in args.densities.split(",")]
    tools = args.tools.split(",")

    print("Per step (medians): step s wall time, best s the least wall time, master and field "
          "cpu their\nprocessor seconds, queued s the time either waited for a processor "
          "(a loaded machine),\nidle s what is left: neither ran nor waited to run. "
          "MB: peak resident size.")
    print(f"{'tool':15} {'organs':>7} {'density':>7} {'rays':>8} {'step s':>8} {'best s':>8} "
          f"{'master cpu':>10} {'field cpu':>9} {'queued s':>8} {'idle s':>8} "
          f"{'master MB':>9} {'field MB':>9}")
    results = {}
    for organs in organ_counts:
        work = tempfile.mkdtemp(prefix="step_cost_")
        try:
            write_obj(os.path.join(work, "scene.obj"), organs)
            with open(os.path.join(work, "master.e"), "w") as f:
                f.write(master_environment(os.path.join(args.bin, "Lumvera")))
            for tool in tools:
                for density in densities:
                    r = measure(args, work, organs, density, tool)
                    results[(tool, organs, density)] = r
                    print(f"{tool:15} {organs:7d} {density:7g} {rays(organs, density):8.0f} "
                          f"{r['median']:8.4f} {r['best']:8.4f} {r['master_cpu']:10.4f} "
                          f"{r['field_cpu']:9.4f} {r['queued']:8.4f} "
                          f"{r['median'] - r['master_cpu'] - r['field_cpu'] - r['queued']:8.4f} "
                          f"{r['master_kib'] / 1024:9.1f} "
                          f"{r['field_kib'] / 1024:9.1f}", flush=True)
        finally:
            shutil.rmtree(work, ignore_errors=True)

    if len(densities) >= 2:
        low, high = densities[0], densities[-1]
        print("\nfixed cost: the step at the lowest density less its rays at the per-ray slope, "
              "from the wall\ntime and from the processor time of master and field together")
        print(f"{'tool':15} {'organs':>7} {'us/ray':>8} {'fixed s':>8} {'us/organ':>9} "
              f"{'cpu us/ray':>10} {'cpu fixed s':>11} {'cpu us/organ':>12}")
        for tool in tools:
            for organs in organ_counts:
                a = results[(tool, organs, low)]
                b = results[(tool, organs, high)]
                extra_rays = rays(organs, high) - rays(organs, low)
                slope = (b["median"] - a["median"]) / extra_rays
                fixed = a["median"] - slope * rays(organs, low)
                cpu_a = a["master_cpu"] + a["field_cpu"]
                cpu_slope = (b["master_cpu"] + b["field_cpu"] - cpu_a) / extra_rays
                cpu_fixed = cpu_a - cpu_slope * rays(organs, low)
                print(f"{tool:15} {organs:7d} {slope * 1e6:8.3f} {fixed:8.4f} "
                      f"{fixed / organs * 1e6:9.2f} {cpu_slope * 1e6:10.3f} {cpu_fixed:11.4f} "
                      f"{cpu_fixed / organs * 1e6:12.2f}")

if __name__ == "__main__":
    main()
