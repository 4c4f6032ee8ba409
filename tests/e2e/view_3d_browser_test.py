#!/usr/bin/env python3
"""lumvera-run's 3-D page of the example canopy, opened in a real headless Chromium:
the leaves' colours fill the canopy's place on the screen, the page reports no script
error, and a mouse moved onto a known leaf shows that organ's name and values.

Usage: view_3d_browser_test.py LUMVERA_RUN EXAMPLES_DIR OUTPUT_DIR
Exits 77 (skipped) with a note when Chromium is missing or lumvera-run was built
without three.js. OUTPUT_DIR keeps the page, the table and the screenshot.
"""
import base64
import csv
import json
import os
import re
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from chromium_page import Chromium, find_chromium  # noqa: E402

SKIPPED = 77


def read_obj_faces(path):
    """Each face's corners and organ name, in the file's order."""
    vertices, faces, organ = [], [], "default"
    with open(path) as obj:
        for line in obj:
            words = line.split()
            if not words:
                continue
            if words[0] == "v":
                vertices.append(tuple(float(w) for w in words[1:4]))
            elif words[0] in ("o", "g"):
                organ = words[1]
            elif words[0] == "f":
                indices = [int(w.split("/")[0]) for w in words[1:]]
                corners = [vertices[i - 1 if i > 0 else len(vertices) + i] for i in indices]
                faces.append((corners, organ))
    return faces


def height_above(corners, x, z):
    """The height of the face's plane above (x, z) when (x, z) lies inside its outline
    seen from above, else None."""
    inside = False
    for (ax, _, az), (bx, _, bz) in zip(corners, corners[1:] + corners[:1]):
        if (az > z) != (bz > z) and x < ax + (z - az) * (bx - ax) / (bz - az):
            inside = not inside
    if not inside:
        return None
    (px, py, pz), (qx, qy, qz), (rx, ry, rz) = corners[:3]
    u, v = (qx - px, qy - py, qz - pz), (rx - px, ry - py, rz - pz)
    n = (u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0])
    if abs(n[1]) < 1e-12:
        return None
    return py - (n[0] * (x - px) + n[2] * (z - pz)) / n[1]


def leaf_seen_from_above(faces):
    """A face and a point of it that no other face hides from straight above: the
    centre of its first triangle, of the highest such face."""
    best = None
    for index, (corners, organ) in enumerate(faces):
        centre = [sum(c[k] for c in corners[:3]) / 3 for k in range(3)]
        heights = [(height_above(c, centre[0], centre[2]), i) for i, (c, _) in enumerate(faces)]
        top = max(((h, i) for h, i in heights if h is not None), default=None)
        if top and top[1] == index and (best is None or centre[1] > best[1][1]):
            best = (index, centre, organ)
    return best


def page_organ_colours(page_path):
    """The organs' colours as the page carries them, three bytes each."""
    text = open(page_path, encoding="utf-8").read()
    found = re.search(r'<script type="text/plain" id="lumvera-organColours">(.*?)</script>', text)
    return base64.b64decode(found.group(1))


def near(a, b, tolerance=6):
    return all(abs(x - y) <= tolerance for x, y in zip(a, b))


def main():
    lumvera_run, examples, out = (os.path.abspath(a) for a in sys.argv[1:4])
    chromium = find_chromium()
    if chromium is None:
        print("SKIPPED: Chromium (Debian's chromium) is needed to open the 3-D page")
        return SKIPPED
    os.makedirs(out, exist_ok=True)
    page = os.path.join(out, "canopy.html")
    table = os.path.join(out, "canopy.csv")
    run = subprocess.run([lumvera_run, "--quiet", "--view-3d", page, "--csv", table, "canopy.txt",
                          "canopy.obj"], cwd=examples, capture_output=True, text=True)
    if "--view-3d is not available" in run.stderr:
        print("SKIPPED: " + run.stderr.strip())
        return SKIPPED
    assert run.returncode == 0, run.stderr
    rows = {row["organ"]: row for row in csv.DictReader(open(table, encoding="utf-8"))}
    colours = page_organ_colours(page)
    organ_colours = {tuple(colours[i:i + 3]) for i in range(0, len(colours), 3)}

    faces = read_obj_faces(os.path.join(examples, "canopy.obj"))
    face, point, organ = leaf_seen_from_above(faces)
    organ_index = list(rows).index(organ)
    organ_colour = tuple(colours[organ_index * 3:organ_index * 3 + 3])

    browser = Chromium(chromium)
    failures = []
    try:
        browser.open("file://" + os.path.abspath(page))
        state = browser.evaluate("""new Promise((done) => {
            const html = document.documentElement;
            const check = () => {
              if (html.dataset.lumveraReady) done('ready');
              else if (html.dataset.lumveraProblem) done(html.dataset.lumveraProblem);
            };
            new MutationObserver(check).observe(html, { attributes: true });
            check();
          })""", stop_on_error=True)
        if state != "ready":
            failures.append(f"the page did not get ready: {state}")
        box = browser.evaluate("lumveraView.canopyScreenBox()")
        (width, height, pixels), png = browser.screenshot()
        open(os.path.join(out, "canopy_top.png"), "wb").write(png)

        # Leaves' colours fill much of the canopy's box; the leaf at the test point has its
        # organ's colour.
        x0, y0, x1, y1 = (int(round(v)) for v in box)
        inside = [pixels[y][x] for y in range(max(y0, 0), min(y1, height))
                  for x in range(max(x0, 0), min(x1, width))]
        leafy = sum(1 for p in inside if p in organ_colours)
        if not inside or leafy < 0.2 * len(inside):
            failures.append(f"{leafy} of {len(inside)} pixels of the canopy's box {box} "
                            "have a leaf's colour")
        x, y = browser.evaluate(f"lumveraView.screenPoint({json.dumps(point)})")
        seen = pixels[int(y)][int(x)]
        if not near(seen, organ_colour):
            failures.append(f"the pixel at {organ}'s leaf ({x:.0f}, {y:.0f}) is {seen}, "
                            f"not its colour {organ_colour}")

        # A mouse moved onto the leaf shows its organ's row of the table.
        browser.move_mouse(x, y)
        shown = browser.evaluate("""new Promise((done) => {
            const html = document.documentElement;
            if (html.dataset.lumveraOrgan) done();
            new MutationObserver(() => { if (html.dataset.lumveraOrgan) done(); })
              .observe(html, { attributes: true });
          }).then(() => document.getElementById('organ').innerText)""")
        row = rows[organ]
        for column in ("organ", "area", "light 1", "relative", "noise %"):
            if not re.search(re.escape(column) + r"\s+" + re.escape(row[column]) + r"(\s|$)",
                             shown):
                failures.append(f"the hover shows no '{column}' of {row[column]!r}: {shown!r}")
        failures += [f"the page reported {error}" for error in browser.errors]
    finally:
        browser.close()
    for failure in failures:
        print("FAILED:", failure)
    if not failures:
        print(f"ok: the page of {len(faces)} leaves, hover on face {face + 1} ({organ})")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
