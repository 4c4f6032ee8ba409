#!/usr/bin/env python3
"""What lumvera-run's 3-D page of a big canopy costs: its size, the time headless Chromium
takes to open it (from navigation to the first frame drawn), a redraw after turning the
view, and the time from a mouse move onto a leaf to its row of the table.

    bench/view_3d_page.py [--bin build/bin] [--leaves 100000] [--keep DIR]

A canopy of square leaves, one organ each, at random heights on a square lattice (y up),
lit by vertical rays at a low ray density: the light is not what is measured here.
Needs Chromium (Debian's chromium) and a lumvera-run built with three.js. Python standard
library only. Chromium draws WebGL in software (SwiftShader) here, as in the test.
"""

import argparse
import os
import random
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))
from chromium_page import Chromium, find_chromium  # noqa: E402

HEIGHT = 2.0
LEAF = 0.5


def write_scene(directory, leaves):
    side = 1
    while side * side < leaves:
        side += 1
    rng = random.Random(7)
    top = None  # the centre of the highest leaf, which nothing hides from above
    with open(os.path.join(directory, "canopy.obj"), "w") as obj:
        for i in range(leaves):
            x = i % side + rng.uniform(0, 1 - LEAF)
            z = i // side + rng.uniform(0, 1 - LEAF)
            y = rng.uniform(0.1, HEIGHT - 0.1)
            obj.write(f"o leaf{i}\n")
            for dx, dz in ((0, 0), (0, LEAF), (LEAF, LEAF), (LEAF, 0)):
                obj.write("v %.6g %.6g %.6g\n" % (x + dx, y, z + dz))
            obj.write("f -4 -3 -2 -1\n")
            if top is None or y > top[1]:
                top = [x + LEAF / 2, y, z + LEAF / 2]
    with open(os.path.join(directory, "light.txt"), "w") as spec:
        spec.write(f"domain size: {side}x{HEIGHT:g}x{side}\nposition: 0 0 0\n"
                   f"grid size: {max(1, side // 4)}x4x{max(1, side // 4)}\nseed: 3\n"
                   "ray density: 4\n")
    return top


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--bin", default="build/bin")
    parser.add_argument("--leaves", type=int, default=100000)
    parser.add_argument("--keep", help="write the scene and the page here and keep them")
    args = parser.parse_args()
    chromium = find_chromium()
    if chromium is None:
        sys.exit("Chromium is needed (Debian's chromium)")
    work = args.keep or tempfile.mkdtemp(prefix="lumvera-view-3d-")
    os.makedirs(work, exist_ok=True)
    try:
        top = write_scene(work, args.leaves)
        page = os.path.join(work, "canopy.html")
        start = time.monotonic()
        subprocess.run([os.path.abspath(os.path.join(args.bin, "lumvera-run")), "--quiet",
                        "--view-3d", page, "light.txt", "canopy.obj"], cwd=work, check=True,
                       stdout=subprocess.DEVNULL)
        run_seconds = time.monotonic() - start
        browser = Chromium(chromium)
        try:
            start = time.monotonic()
            browser.open("file://" + page)
            ready = browser.evaluate("""new Promise((done) => {
                const html = document.documentElement;
                const check = () => { if (html.dataset.lumveraReady) done(performance.now()); };
                new MutationObserver(check).observe(html, { attributes: true });
                check();
              })""", stop_on_error=True)
            open_seconds = time.monotonic() - start
            redraw = browser.evaluate("""new Promise((done) => {
                const start = performance.now();
                lumveraView.viewFrom(30, 40);
                requestAnimationFrame(() => requestAnimationFrame(() => done(performance.now() - start)));
              })""")
            # Leaves of a big canopy may be smaller than a pixel: zoomed in onto the highest.
            browser.evaluate("lumveraView.zoomTo(%s, 50)" % top)
            x, y = browser.evaluate("lumveraView.screenPoint(%s)" % top)
            browser.evaluate("""window.benchPick = new Promise((done) => {
                const html = document.documentElement;
                setTimeout(() => done('nothing within 20 s'), 20000);
                new MutationObserver(() => done(html.dataset.lumveraOrgan || 'no leaf'))
                  .observe(html, { attributes: true, attributeFilter: ['data-lumvera-organ'] });
              }); 0""")
            start = time.monotonic()
            browser.move_mouse(x, y)
            shown = browser.evaluate("window.benchPick")
            hover = time.monotonic() - start
            errors = list(browser.errors)
        finally:
            browser.close()
        size = os.path.getsize(page)
        print(f"leaves: {args.leaves}")
        print(f"page: {size / 1e6:.1f} MB ({size} bytes)")
        print(f"lumvera-run with the light step and the page: {run_seconds:.1f} s")
        print(f"opening in Chromium, navigation to the first frame: {open_seconds:.2f} s "
              f"(the page's own clock: {ready / 1000:.2f} s)")
        print(f"redraw after turning the view: {redraw:.0f} ms")
        print(f"mouse move to the organ's row ({shown}): {hover * 1000:.0f} ms")
        for error in errors:
            print("page error:", error)
    finally:
        if not args.keep:
            shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
