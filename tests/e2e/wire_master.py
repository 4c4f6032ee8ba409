#!/usr/bin/env python3
"""A master written from the wire format alone: it drives Lumvera over the files
transport with POSIX named semaphores (through libc) and advisory locks, and
checks the answers of two steps and the finishing flag."""

import ctypes
import fcntl
import os
import shutil
import subprocess
import sys
import tempfile
import time

libc = ctypes.CDLL(None, use_errno=True)
libc.sem_open.restype = ctypes.c_void_p
libc.sem_open.argtypes = [ctypes.c_char_p, ctypes.c_int, ctypes.c_uint, ctypes.c_uint]
libc.sem_post.argtypes = [ctypes.c_void_p]
libc.sem_timedwait.argtypes = [ctypes.c_void_p, ctypes.c_void_p]
libc.sem_close.argtypes = [ctypes.c_void_p]
libc.sem_unlink.argtypes = [ctypes.c_char_p]
SEM_FAILED = ctypes.c_void_p(-1).value


class Timespec(ctypes.Structure):
    _fields_ = [("tv_sec", ctypes.c_long), ("tv_nsec", ctypes.c_long)]


def create_semaphore(name, count):
    libc.sem_unlink(name)  # a crashed earlier run must not leave a count behind
    handle = libc.sem_open(name, os.O_CREAT | os.O_EXCL, 0o600, count)
    if handle in (None, SEM_FAILED):
        sys.exit(f"cannot create semaphore {name!r}: errno {ctypes.get_errno()}")
    return handle


def wait(handle, field, seconds=60):
    """Waits for the field's turn; fails when the field ends or takes too long."""
    deadline = time.time() + seconds
    while True:
        now = time.time() + 0.2
        ts = Timespec(int(now), int((now % 1) * 1e9))
        if libc.sem_timedwait(handle, ctypes.byref(ts)) == 0:
            return
        if field.poll() is not None or time.time() > deadline:
            sys.exit(f"field ended or hung (status {field.poll()}) while the master waited")


def write_chunk(path, lines):
    with open(path, "w") as f:
        fcntl.flock(f, fcntl.LOCK_EX)  # held until closed: the field reads a complete file
        f.write("".join(line + "\n" for line in lines))


def read_answers(path):
    with open(path) as f:
        fcntl.flock(f, fcntl.LOCK_SH)
        lines = [line.rstrip("\n") for line in f if line.strip()]
    assert lines and lines[-1].startswith("Control: "), lines
    answers = {}
    for line in lines[:-1]:
        index, module = line.split(" ", 1)
        assert module.startswith("E(") and module.endswith(")"), line
        answers[int(index)] = [float(v) if v else None for v in module[2:-1].split(",")]
    return answers, int(lines[-1].split()[1])


def turtle(position, heading, left, up):
    return ["%f %f %f" % tuple(v) for v in (position, heading, left, up)]


def main():
    lumvera = os.path.abspath(sys.argv[1])
    work = tempfile.mkdtemp(prefix="wire_master_")
    os.chdir(work)
    with open("env.txt", "w") as f:
        f.write("communication type: files\n"
                "turtle position: %f %f %f\nturtle heading: %f %f %f\n"
                "turtle left: %f %f %f\nturtle up: %f %f %f\n"
                "interpreted modules: F\n")
    with open("spec.txt", "w") as f:
        f.write("domain size: 4x4x4\nposition: -2 -2 -2\ngrid size: 4x4x4\n"
                "seed: 5\nray density: 2000\n"
                "leaf material (top): 0 0 0 0 1\nleaf material (bottom): 0 0 0 0 1\n")

    key = 300000 + os.getpid()  # beyond the keys masters of the library compute
    ext = "%d.0" % os.getpid()
    sem_a = create_semaphore(b"/a%d" % key, 0)
    sem_b = create_semaphore(b"/b%d" % key, 1)
    to_field, from_field = ".to_field" + ext, ".from_field" + ext
    field = subprocess.Popen([lumvera, "-e", "env.txt", "-k", str(key), "-ext", ext, "spec.txt"])
    try:
        time.sleep(1.0)  # the field takes semaphore b's count

        # Step 1: a horizontal black square from a data block (two triangles, one
        # answer) and a 'P' rhombus lying flat elsewhere.
        up = turtle((0, 0, 0), (0, 0, 1), (1, 0, 0), (0, 1, 0))
        write_chunk(to_field, [
            "0 E(1)F",
            *up,
            "Dbegin",
            "polygon",
            "-1.5 0.5 -1.5",
            "-1.5 0.5 -0.5",
            "-0.5 0.5 -0.5",
            "-0.5 0.5 -1.5",
            "Dend",
            "1 ?E(1)P(0.5,1)",
            *turtle((1, 0, 0), (0, 0, 1), (1, 0, 0), (0, 1, 0)),
            "Control: 5 0",
        ])
        libc.sem_post(sem_a)
        wait(sem_b, field)
        answers, flags = read_answers(from_field)
        assert flags == 5, flags
        assert sorted(answers) == [0, 1], answers
        # Light from above on black surfaces: each object absorbs its own area
        # (1 and 0.5), within five standard deviations of 2000 rays per unit area.
        square, rhombus = answers[0][0], answers[1][0]
        assert abs(square - 1.0) < 0.1, square
        assert abs(rhombus - 0.5) < 0.08, rhombus

        # Step 2: no modules at all; the field answers nothing and ends its turn.
        write_chunk(to_field, ["Control: 5 0"])
        libc.sem_post(sem_a)
        wait(sem_b, field)
        answers, flags = read_answers(from_field)
        assert answers == {} and flags == 5, (answers, flags)

        # The finishing flag ends the field with its normal exit status.
        write_chunk(to_field, ["Control: 8 0"])
        libc.sem_post(sem_a)
        status = field.wait(timeout=30)
        assert status == 1, status
    finally:
        if field.poll() is None:
            field.kill()
        for name in (b"/a%d" % key, b"/b%d" % key):
            libc.sem_unlink(name)
        for handle in (sem_a, sem_b):
            libc.sem_close(handle)
        os.chdir("/")
        shutil.rmtree(work, ignore_errors=True)
    print("1 passed, 0 failed")


if __name__ == "__main__":
    main()
