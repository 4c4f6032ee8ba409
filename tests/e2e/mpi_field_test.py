#!/usr/bin/env python3
"""Lumvera-mpi under mpirun, driven by lumvera_master over the files transport.

Driver:  mpi_field_test.py CASE BIN_DIR SOURCE_DIR
CASE is a scene of SCENES (answers against one Lumvera process, bit for bit,
for 1, 2 and 3 ranks x 1 and 2 threads, over two steps whose scenes differ),
or one of the faults. Exits 77 (skipped) with a note when mpirun is missing.
"""

import glob
import os
import shutil
import signal
import subprocess
import sys
import tempfile

HANG_GUARD_SECONDS = 300  # a hang guard only: a case takes a few seconds
SKIPPED = 77

BASE = """domain size: 10x6x10
position: -5 -1 -5
grid size: 10x6x10
seed: 2024
ray density: 300
maximum depth: 30
verbose: 1
leaf material (top): 0.1 0 0.4 0 1.4
leaf material (bottom): 0.1 0 0.4 0 1.4
"""

SCENES = {
    "roulette": "Russian roulette: 0.1 0.5\n",
    "sky_file": "sky file: {source}/examples/sky.txt\n",
    "two_sources": "light source: -0.5 1 0 1\nlight source: 0.3 1 0.4 0.5\n",
    "from_objects": "rays from objects: yes 1\n",
    "periodic": "periodic canopy: on\n",
    "two_samples": "spectrum samples: 2\nsource spectrum: 660 1 730 0.5\n",
    "three_runs": "number of runs: 3\n",
}

ENVIRONMENT = """communication type: files
turtle position: %f %f %f
turtle heading: %f %f %f
turtle left: %f %f %f
turtle up: %f %f %f
interpreted modules: F
"""


def leaf(x, y, z, size):
    return (f"E(0,0,0,0,0,0)F(1,3)\nposition {x} {y} {z}\ndata\npolygon\n"
            f"{x - size} {y} {z - size}\n{x + size} {y + 0.1} {z - size}\n"
            f"{x + size} {y} {z + size}\n{x - size} {y - 0.1} {z + size}\nend\n")


def modules():
    """Two steps of different canopies: 49 leaves, then 25 others, higher."""
    first = [leaf(x * 0.9, 1 + ((x * 7 + z * 3) % 5) * 0.6, z * 0.9, 0.4)
             for x in range(-3, 4) for z in range(-3, 4)]
    second = [leaf(x * 1.1 + 0.2, 2 + ((x + z) % 3) * 0.7, z * 1.1, 0.5)
              for x in range(-2, 3) for z in range(-2, 3)]
    return "".join(first) + "step\n" + "".join(second) + "step\n"


class Run:
    def __init__(self, directory, bin_dir, source):
        self.directory = directory
        self.bin_dir = bin_dir
        self.source = source
        with open(os.path.join(directory, "modules.txt"), "w") as f:
            f.write(modules())

    def write(self, name, text):
        path = os.path.join(self.directory, name)
        with open(path, "w") as f:
            f.write(text)
        return path

    def field(self, executable, specification, tag, env=None):
        """Runs lumvera_master with a field; its answers, Lumvera lines, all stderr, status."""
        env_path = self.write(f"env_{tag}.txt", ENVIRONMENT + f"executable: {executable} "
                              f"{specification}\n")
        run = subprocess.run(
            [os.path.join(self.bin_dir, "lumvera_master"), env_path,
             os.path.join(self.directory, "modules.txt")],
            cwd=self.directory, capture_output=True, text=True, timeout=HANG_GUARD_SECONDS,
            env=env)
        lines = [l for l in run.stderr.splitlines() if l.startswith("Lumvera - ")]
        return run.stdout, lines, run.stderr, run.returncode

    def mpi(self, ranks, program="Lumvera-mpi"):
        return (f"{self.source}/tests/e2e/mpi_launch.sh {ranks} "
                f"{os.path.join(self.bin_dir, program)}")


def fail(text):
    print(text)
    sys.exit(1)


def identical(run, scene):
    """Every rank count and thread count gives one process's answers."""
    for threads in (1, 2):
        spec = run.write(f"spec_{threads}.txt", BASE + SCENES[scene].format(source=run.source)
                         + f"threads: {threads}\n")
        answers, lines, _, _ = run.field(os.path.join(run.bin_dir, "Lumvera"), spec, "one")
        if answers.count("step 2:") == 0 or not any("rays hit" in l for l in lines):
            fail(f"one process gave no answers for {scene}:\n{answers}\n{lines}")
        for ranks in (1, 2, 3):
            got, got_lines, stderr, _ = run.field(run.mpi(ranks), spec, f"r{ranks}")
            if got != answers or got_lines != lines:
                fail(f"{scene}, {ranks} ranks x {threads} threads differ from one process:\n"
                     f"{got}\n{got_lines}\n{stderr}")
            print(f"{scene}: {ranks} ranks x {threads} threads: same answers "
                  f"({answers.count('E(')} answers, {len(lines)} lines)")


def no_threads(run):
    """Without the threads directive rank 0 traces alone, says so once, and answers as Lumvera."""
    spec = run.write("spec.txt", BASE)
    answers, lines, _, _ = run.field(os.path.join(run.bin_dir, "Lumvera"), spec, "one")
    got, got_lines, stderr, _ = run.field(run.mpi(2), spec, "two")
    note = ("Lumvera - 2 ranks, but without the threads directive the rays are one stream: "
            "rank 0 traces them alone.")
    if got != answers or [l for l in got_lines if l != note] != lines:
        fail(f"two ranks without threads differ from one process:\n{stderr}")
    if got_lines.count(note) != 1:
        fail(f"the note is not said once:\n{stderr}")


def leftovers(run, stderr):
    """Semaphores and transfer files that a run left behind."""
    keys = [l.split("-k ")[1].split()[0] for l in stderr.splitlines() if "-k " in l]
    left = [f for k in keys for f in glob.glob(f"/dev/shm/sem.[ab]{k}")]
    left += glob.glob(os.path.join(run.directory, "*.to_field*"))
    left += glob.glob(os.path.join(run.directory, "*.from_field*"))
    return left


def dying_rank(run):
    """Rank 1 dies in the middle of the first step: the field ends, naming it."""
    spec = run.write("spec.txt", BASE + "threads: 1\n")
    env = dict(os.environ, SECOND_PROGRAM=os.path.join(run.bin_dir, "mpi_dying_rank"))
    answers, _, stderr, status = run.field(run.mpi("1:1"), spec, "dying", env)
    # Open MPI's launcher names the lost rank as it ends the others; the master then
    # sees its field end.
    if "process rank 1" not in stderr or "has ended" not in stderr or "step 1:" in answers:
        fail(f"the lost rank is not named, or the step was answered:\n{answers}\n{stderr}")
    left = leftovers(run, stderr)
    if left:
        fail(f"left behind: {left}")
    print(f"master ended with status {status}; stderr names rank 1")


def other_build(run):
    """A rank of another build is refused before the field starts."""
    spec = run.write("spec.txt", BASE + "threads: 1\n")
    env = dict(os.environ, SECOND_PROGRAM=os.path.join(run.bin_dir, "mpi_other_build"))
    answers, lines, stderr, _ = run.field(run.mpi("1:1"), spec, "other", env)
    refusals = [l for l in lines if "rank 1 runs build" in l and "the ranks are refused" in l]
    if len(refusals) != 1 or "step 1:" in answers or "initialized" in stderr:
        fail(f"a rank of another build was not refused:\n{stderr}")
    print(refusals[0])


def master_dies(run):
    """The master is killed while the field waits for its turn: every rank ends."""
    spec = run.write("spec.txt", BASE + "threads: 1\n")
    env_path = run.write("env.txt", ENVIRONMENT)
    # A stand-in master: a process whose id names it in the extension, and the
    # two semaphores, which the field only opens.
    import ctypes
    libc = ctypes.CDLL(None, use_errno=True)
    libc.sem_open.restype = ctypes.c_void_p
    libc.sem_open.argtypes = [ctypes.c_char_p, ctypes.c_int, ctypes.c_uint, ctypes.c_uint]
    libc.sem_unlink.argtypes = [ctypes.c_char_p]
    master = subprocess.Popen(["sleep", str(HANG_GUARD_SECONDS)])
    key = 40000 + os.getpid() % 20000
    names = [f"/a{key}".encode(), f"/b{key}".encode()]
    for name in names:
        libc.sem_unlink(name)
        libc.sem_open(name, os.O_CREAT | os.O_EXCL, 0o600, 0)
    try:
        field = subprocess.Popen(
            [f"{run.source}/tests/e2e/mpi_launch.sh", "-e", env_path, "-k", str(key), "-ext",
             f"{master.pid}.0", "2", os.path.join(run.bin_dir, "Lumvera-mpi"), spec],
            cwd=run.directory, stderr=subprocess.PIPE, text=True)
        # The field says it is up once every rank has started; then it waits for its turn.
        for line in field.stderr:
            if "initialized" in line:
                break
        master.kill()
        master.wait()
        _, stderr = field.communicate(timeout=HANG_GUARD_SECONDS)
    finally:
        for name in names:
            libc.sem_unlink(name)
    left = subprocess.run(["pgrep", "-f", spec], capture_output=True, text=True).stdout
    if left.strip():
        fail(f"ranks are left after the master died: {left}\n{stderr}")
    print(f"every rank ended; mpirun's status {field.returncode}")


def lumvera_run(run, *options):
    """lumvera-run on the example canopy: its table, its stderr and status."""
    csv = os.path.join(run.directory, "light.csv")
    if os.path.exists(csv):
        os.remove(csv)
    result = subprocess.run(
        [os.path.join(run.bin_dir, "lumvera-run"), "--threads", "1", "--csv", csv, *options,
         "canopy.txt", "canopy.obj"],
        cwd=os.path.join(run.source, "examples"), capture_output=True, text=True,
        timeout=HANG_GUARD_SECONDS)
    table = open(csv).read() if os.path.exists(csv) else ""
    return table, result.stderr, result.returncode


def run_through_mpi(run):
    """lumvera-run --mpi gives the table of a field started alone."""
    alone, _, status = lumvera_run(run)
    env_ok = "OMPI_ALLOW_RUN_AS_ROOT" in os.environ
    two, stderr, mpi_status = lumvera_run(run, "--mpi", "mpirun -n 2 --oversubscribe")
    if status != 0 or mpi_status != 0 or not alone or two != alone:
        fail(f"lumvera-run --mpi differs (status {status}, {mpi_status}, {env_ok}):\n{stderr}")
    print(f"lumvera-run --mpi: the same {alone.count(chr(10))} lines")


def launcher_missing(run):
    """A launcher that cannot start: a clear error, status 1."""
    _, stderr, status = lumvera_run(run, "--mpi", "no-such-launcher -n 2")
    expected = "lumvera-run: cannot start the MPI launcher 'no-such-launcher': no such program\n"
    if status != 1 or stderr != expected:
        fail(f"status {status}, stderr {stderr!r}")


def main():
    case, bin_dir, source = sys.argv[1:4]
    if case == "launcher_missing":
        with tempfile.TemporaryDirectory() as directory:
            launcher_missing(Run(directory, bin_dir, source))
        return 0
    # CI runs as root; Open MPI refuses that unless told.
    os.environ.update(OMPI_ALLOW_RUN_AS_ROOT="1", OMPI_ALLOW_RUN_AS_ROOT_CONFIRM="1")
    if shutil.which("mpirun") is None:
        print("Open MPI's mpirun is not installed: the MPI field tests are skipped.")
        return SKIPPED
    with tempfile.TemporaryDirectory() as directory:
        run = Run(directory, bin_dir, source)
        if case in SCENES:
            identical(run, case)
        else:
            {"no_threads": no_threads, "dying_rank": dying_rank, "other_build": other_build,
             "master_dies": master_dies, "run_through_mpi": run_through_mpi}[case](run)
    return 0


if __name__ == "__main__":
    sys.exit(main())
