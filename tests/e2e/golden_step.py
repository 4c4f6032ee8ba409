#!/usr/bin/env python3
"""The golden steps: every transfer file that lumvera-run, lumvera_master and Lumvera
write for two small scenes, compared byte for byte with the recorded ones.

Driver:  golden_step.py LUMVERA LUMVERA_RUN LUMVERA_MASTER GOLDEN_DIR [--record]
Each master starts this same script as its field program. It then stands between the
master and the real Lumvera: it takes each chunk the master hands over, keeps a copy,
hands the same bytes to Lumvera under a key of its own, keeps a copy of Lumvera's
chunk and hands that back. Neither side can tell, and the copies are the whole
conversation of the link in order.
"""

import ctypes
import difflib
import fcntl
import os
import shutil
import subprocess
import sys
import tempfile
import time

libc = ctypes.CDLL(None, use_errno=True)
libc.sem_open.restype = ctypes.c_void_p
for name in ("sem_post", "sem_trywait", "sem_close"):
    getattr(libc, name).argtypes = [ctypes.c_void_p]
libc.sem_timedwait.argtypes = [ctypes.c_void_p, ctypes.c_void_p]
libc.sem_unlink.argtypes = [ctypes.c_char_p]
SEM_FAILED = ctypes.c_void_p(-1).value
RUN_TIMEOUT_SECONDS = 300  # a hang guard only: a run takes well under a second


class Timespec(ctypes.Structure):
    _fields_ = [("tv_sec", ctypes.c_long), ("tv_nsec", ctypes.c_long)]


def open_semaphore(name, create_count=None):
    if create_count is None:
        handle = libc.sem_open(name, 0)
    else:
        libc.sem_unlink(name)
        handle = libc.sem_open(name, os.O_CREAT | os.O_EXCL, ctypes.c_uint(0o600),
                               ctypes.c_uint(create_count))
    if handle in (None, SEM_FAILED):
        sys.exit(f"golden proxy: cannot open semaphore {name!r}")
    return handle


def wait(handle, still_there):
    """Waits for a count; ends the proxy when the other side has gone."""
    while True:
        now = time.time() + 0.2
        ts = Timespec(int(now), int((now % 1) * 1e9))
        if libc.sem_timedwait(handle, ctypes.byref(ts)) == 0:
            return
        if not still_there():
            sys.exit("golden proxy: the other side has gone")


def read_file(path):
    with open(path, "rb") as f:
        return f.read()


def write_locked(path, data):
    fd = os.open(path, os.O_WRONLY | os.O_CREAT, 0o666)
    fcntl.flock(fd, fcntl.LOCK_EX)  # held until closed, as every writer of the link does
    os.ftruncate(fd, 0)
    os.write(fd, data)
    os.close(fd)


def control_flags(chunk):
    for line in reversed(chunk.decode("latin-1").splitlines()):
        if line.startswith("Control"):
            return int(line[8:].split()[0])
    return 0


def proxy(argv):
    """Plays the field for the master and the master for the real Lumvera."""
    options = {}
    rest = list(argv)
    while len(rest) >= 2 and rest[0].startswith("-"):
        options[rest[0]] = rest[1]
        rest = rest[2:]
    key = int(options["-k"])
    extension = options["-ext"]
    lumvera = os.environ["GOLDEN_LUMVERA"]
    record = os.environ["GOLDEN_RECORD"]
    parent = os.getppid()

    master_a = open_semaphore(f"/a{key}".encode())
    master_b = open_semaphore(f"/b{key}".encode())
    libc.sem_trywait(master_b)
    # Master keys are multiples of 4, so key + 2 is no other master's.
    own_key = (key + 2) & 0xFFFF
    own_a = open_semaphore(f"/a{own_key}".encode(), 0)
    own_b = open_semaphore(f"/b{own_key}".encode(), 0)  # no first count to take
    own_extension = f"{os.getpid()}.0"
    field = subprocess.Popen([lumvera, "-e", options["-e"], "-k", str(own_key),
                              "-ext", own_extension] + rest)
    turn = 0
    try:
        while True:
            wait(master_a, lambda: os.getppid() == parent)
            turn += 1
            chunk = read_file(".to_field" + extension)
            with open(os.path.join(record, f"{turn:02d}.to_field"), "wb") as f:
                f.write(chunk)
            write_locked(".to_field" + own_extension, chunk)
            libc.sem_post(own_a)
            wait(own_b, lambda: field.poll() is None)
            answer = read_file(".from_field" + own_extension)
            with open(os.path.join(record, f"{turn:02d}.from_field"), "wb") as f:
                f.write(answer)
            write_locked(".from_field" + extension, answer)
            libc.sem_post(master_b)
            if control_flags(chunk) & 8:
                return field.wait()
    finally:
        for handle in (master_a, master_b, own_a, own_b):
            libc.sem_close(handle)
        for name in (f"/a{own_key}", f"/b{own_key}"):
            libc.sem_unlink(name.encode())
        for name in (".to_field", ".from_field"):
            try:
                os.remove(name + own_extension)
            except OSError:
                pass


# ---- The scenes ----------------------------------------------------------------------

RUN_SPECIFICATION = """domain size: 4x4x4
position: -2 -2 0
grid size: 3x3x2
seed: 5
ray density: 40
spectrum samples: 2
number of runs: 2
material parameter: 1
material: 0.1 0.2 0.1 0.2 1.0
band 2: 0.2 0 0.3 0 1.4
"""

# Square leaves, a 24-corner disc (two polygons of a data block) and materials by number.
RUN_SCENE_HEAD = """o leaf_a
v -1 -1 1
v 0.5 -1 1
v 0.5 0.5 1
v -1 0.5 1
f 1 2 3 4
o leaf_b
usemtl 3/2
v 0.1 0.2 2.3
v 1.3 0.2 2.3
v 1.3 1.4 2.5
f 5 6 7
"""


def run_scene():
    import math
    lines = [RUN_SCENE_HEAD, "o disc\nusemtl 1\n"]
    for i in range(24):
        angle = 2 * math.pi * i / 24
        lines.append("v %.6f %.6f 3.125\n" % (0.9 * math.cos(angle), 0.9 * math.sin(angle)))
    lines.append("f " + " ".join(str(8 + i) for i in range(24)) + "\n")
    return "".join(lines)


MASTER_SPECIFICATION = """domain size: 10x10x10
position: -5 -5 -5
grid size: 4x4x4
seed: 3
ray density: 20
spectrum samples: 2
"""

# Chunks of two items: every third module and every third answer breaks a chunk.
MASTER_ENVIRONMENT = """executable: {proxy} spec.txt
communication type: files 2
turtle position: pos %f %f %f
turtle heading: %g %g %g
turtle left: %.3e %.3e %.3e
turtle up: %f %f %f
turtle line width: %g
turtle scale factor: %5.2f
interpreted modules: F
"""

MASTER_MODULES = """E(1,2)T(1.5,2.25)
position 0.1 0.2 -0.3
heading 0 0 1
left 1 0 0
up 0 -1 0
line width 0.000123456
scale factor 12345.678
E(1e-05,-0,1e+20)F(1)
position 0 0 0
heading 0 1 0
left 1 0 0
up 0 0 -1
data
polygon
-1 -1 0.5
1 -1 0.5
1 1 0.75
-1 1 0.5
polygon
0 0 2
0.5 0 2
0.5 0.5 2
end
E(123456789,100000,1000000)P(2,1)
position -1.25 2.5 1e-7
heading 0 0.70710678 0.70710678
left 1 0 0
up 0 -0.70710678 0.70710678
E(,3)F
position 1 1 1
heading 0 1 0
left 1 0 0
up 0 0 -1
data
polygon
-4 -4 -2
4 -4 -2
4 4 -2
-4 4 -2
end
E(inf,nan,-nan)T(0.5,0.5)
position 2 2 2
heading 0 0 1
left 1 0 0
up 0 1 0
E(2)L(0.75,1.5)
position 0 0 0
heading 0 0 1
left 1 0 0
up 0 1 0
step
E(7)T(3,1)
position 0.5 -0.5 1
heading 0 0 1
left 1 0 0
up 0 1 0
scale factor -0.004
E(8)F
position 0 0 0
heading 0 1 0
left 1 0 0
up 0 0 -1
data
polygon
-2 -2 1
2 -2 1
0 2 1
end
"""


def run_case(name, work, record, command, lumvera):
    os.makedirs(record)
    environment = dict(os.environ, GOLDEN_LUMVERA=lumvera, GOLDEN_RECORD=record)
    result = subprocess.run(command, cwd=work, env=environment, stdout=subprocess.PIPE,
                            stderr=subprocess.PIPE, timeout=RUN_TIMEOUT_SECONDS)
    if result.returncode != 0:
        sys.stderr.write(result.stderr.decode(errors="replace"))
        sys.exit(f"{name}: {command[0]} ended with status {result.returncode}")


def record_all(lumvera, lumvera_run, lumvera_master, into):
    proxy_path = os.path.abspath(__file__)
    work = tempfile.mkdtemp(prefix="golden_step_")
    try:
        with open(os.path.join(work, "run_spec.txt"), "w") as f:
            f.write(RUN_SPECIFICATION)
        with open(os.path.join(work, "scene.obj"), "w") as f:
            f.write(run_scene())
        run_case("lumvera-run", work, os.path.join(into, "lumvera_run"),
                 [lumvera_run, "--steps", "2", "--quiet", "--lumvera", proxy_path,
                  "run_spec.txt", "scene.obj"], lumvera)

        with open(os.path.join(work, "spec.txt"), "w") as f:
            f.write(MASTER_SPECIFICATION)
        with open(os.path.join(work, "master.e"), "w") as f:
            quoted = f'"{proxy_path}"' if " " in proxy_path else proxy_path
            f.write(MASTER_ENVIRONMENT.format(proxy=quoted))
        with open(os.path.join(work, "modules.txt"), "w") as f:
            f.write(MASTER_MODULES)
        run_case("lumvera_master", work, os.path.join(into, "lumvera_master"),
                 [lumvera_master, "master.e", "modules.txt"], lumvera)
    finally:
        shutil.rmtree(work, ignore_errors=True)


def compare(recorded, golden):
    failures = 0
    for case in sorted(os.listdir(golden)):
        want = sorted(os.listdir(os.path.join(golden, case)))
        got = sorted(os.listdir(os.path.join(recorded, case)))
        if want != got:
            print(f"{case}: transfer files {got}, expected {want}")
            failures += 1
        for name in sorted(set(want) & set(got)):
            a = read_file(os.path.join(golden, case, name))
            b = read_file(os.path.join(recorded, case, name))
            if a != b:
                failures += 1
                print(f"{case}/{name} differs from the golden file:")
                diff = difflib.unified_diff(a.decode("latin-1").splitlines(),
                                            b.decode("latin-1").splitlines(),
                                            "golden", "now", lineterm="")
                for line in list(diff)[:40]:
                    print(line)
    return failures


def main():
    if len(sys.argv) > 1 and sys.argv[1].startswith("-") and "GOLDEN_RECORD" in os.environ:
        sys.exit(proxy(sys.argv[1:]))
    if len(sys.argv) not in (5, 6):
        sys.exit(__doc__)
    lumvera, lumvera_run, lumvera_master, golden = (os.path.abspath(p) for p in sys.argv[1:5])
    if len(sys.argv) == 6 and sys.argv[5] == "--record":
        shutil.rmtree(golden, ignore_errors=True)
        record_all(lumvera, lumvera_run, lumvera_master, golden)
        print(f"recorded into {golden}")
        return
    recorded = tempfile.mkdtemp(prefix="golden_record_")
    try:
        record_all(lumvera, lumvera_run, lumvera_master, recorded)
        failures = compare(recorded, golden)
    finally:
        shutil.rmtree(recorded, ignore_errors=True)
    if failures:
        sys.exit(f"{failures} difference(s) from the golden step")
    print("every transfer file matches the golden step")


if __name__ == "__main__":
    main()
