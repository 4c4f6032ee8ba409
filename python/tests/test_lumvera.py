"""The Python module: the same answers as lumvera-run, the light a black leaf
absorbs, results that pickle and go to a DataFrame, numpy input, refusals with lumvera-run's words, the sun and sky
helpers, and a step that stops at Ctrl-C."""
import csv
import math
import os
import pickle
import subprocess
import sys
import tempfile
import textwrap

import numpy as np
import pytest

import lumvera

SOURCE = os.environ.get("LUMVERA_SOURCE_DIR", os.path.join(os.path.dirname(__file__), "..", ".."))
EXAMPLES = os.path.join(SOURCE, "examples")
LUMVERA_RUN = os.environ.get("LUMVERA_RUN", "")

# The example bed's light models, each a few lines over the common ones; the
# rays are few so that each case takes a moment.
BED = """domain size: 3x1x2.6
position: -1.5 -0.05 -1.3
grid size: 30x10x26
seed: 11
ray density: 6000
material parameter: 1
obstacles: obstacles.txt
"""
GREEN = "leaf material (top): 0.08 0 0.06 0 1.4\nleaf material (bottom): 0.12 0 0.06 0 1.4\n"
CASES = {
    "vertical rays": GREEN + "maximum depth: 1\n",
    "vertical rays, scattering and roulette, threads": (
        "maximum depth: -1\nleaf material (top): 0.35 0 0.55 0 1.4\nRussian roulette: 0.1 0.5\n"
        "threads: 2\n"),
    "two light sources, two samples": (
        "spectrum samples: 2\nsource spectrum: 500 1 600 0.5\n"
        "leaf material (top): 0.08 0 0.06 0 1.4\n  2: 0.4 0 0.4 0 1.4\n"
        "maximum depth: 3\nlight source: 0.3 0.8 -0.7 1\nlight source: -0.2 0.9 0.1 0.5\n"),
    "the sky file, three runs": GREEN + "maximum depth: 3\nsky file: sky.txt\nnumber of runs: 3\n",
    "a periodic canopy under a sky": GREEN + "maximum depth: 3\nsky file: sky.txt\nperiodic canopy: on\n",
}


def lumvera_run_table(spec_path, obj_path, csv_path):
    subprocess.run([LUMVERA_RUN, "--quiet", "--csv", csv_path, spec_path, obj_path],
                   cwd=EXAMPLES, check=True, stdout=subprocess.DEVNULL)
    with open(csv_path, newline="") as table:
        rows = list(csv.reader(table))
    return rows[0], rows[1:]


@pytest.mark.skipif(not LUMVERA_RUN, reason="lumvera-run was not named (LUMVERA_RUN)")
@pytest.mark.parametrize("case", list(CASES))
def test_organ_light_and_noise_are_lumvera_runs_table(case, tmp_path):
    spec_path = tmp_path / "spec.txt"
    spec_path.write_text(CASES[case] + BED)
    header, rows = lumvera_run_table(str(spec_path), os.path.join(EXAMPLES, "canopy.obj"),
                                     str(tmp_path / "table.csv"))
    # The light model names its files from where lumvera-run's user ran it.
    spec = lumvera.Specification.from_text(CASES[case] + BED, base_directory=EXAMPLES)
    result = lumvera.read_obj(os.path.join(EXAMPLES, "canopy.obj"), spec).light()
    samples = spec.spectrum_samples
    runs = spec.number_of_runs
    assert result.organ_names == [row[0] for row in rows]
    for o, row in enumerate(rows):
        cells = dict(zip(header, row))
        for k in range(samples):
            # The table prints what the field sends: the module's light in single
            # precision, six digits; the module gives it at full precision.
            column = f"light {k + 1}" if runs == 1 else f"mean {k + 1}"
            assert "%g" % np.float32(result.organ_light[o, k]) == cells[column], (row[0], k)
            if runs > 1:
                assert "%g" % np.float32(result.organ_light_sd[o, k]) == cells[f"sd {k + 1}"]
        # The noise is the one lumvera-run prints, there in % with two digits.
        noise = result.organ_noise[o]
        assert ("" if math.isnan(noise) else "%.2g" % (100 * noise)) == cells["noise %"], row[0]


# Square black leaves under vertical rays of intensity 1: an unshaded leaf
# absorbs its area, a leaf half in the shadow of another half of it.
SQUARE = np.array([[0, 0, 0], [0, 0, 1], [1, 0, 1], [1, 0, 0]], dtype=np.float32)
OPEN = dict(domain_size="2x1x2", position="-1 0 -1", ray_density=20000, seed=3,
            leaf_material_top="0 0 0 0 1.4", leaf_material_bottom="0 0 0 0 1.4")


def square(x, y, z, side):
    return SQUARE * np.float32(side) + np.array([x, y, z], dtype=np.float32)


def test_black_leaves_absorb_their_unshaded_area():
    scene = lumvera.Scene(lumvera.Specification(**OPEN))
    scene.add_organ("top", square(-0.5, 0.8, -0.25, 0.5), np.array([[0, 1, 2, 3]]))
    scene.add_organ("below", square(-0.25, 0.4, -0.25, 0.5), np.array([[0, 1, 2], [0, 2, 3]]))
    result = scene.light(threads=2)
    sigma = math.sqrt(0.25 * 20000) / 20000
    assert result.organ_light.shape == (2, 1)
    assert result.organ_light[0, 0] == pytest.approx(0.25, abs=4 * sigma)
    assert result.organ_light[1, 0] == pytest.approx(0.125, abs=4 * sigma)
    assert result.organ_area.tolist() == [0.25, 0.25]
    assert result.primitive_light.shape == (4, 1)
    assert result.primitive_organ.tolist() == [0, 0, 1, 1]
    assert result.rays > 0 and result.interactions > 0
    # Black leaves under vertical rays: the top one whole in the beam, the one
    # below half in its shadow; what entered is the domain's top face.
    assert result.organ_sunlit[0] == pytest.approx(1.0, abs=4 * math.sqrt(1 / 5000))
    assert result.organ_sunlit[1] == pytest.approx(0.5, abs=4 * math.sqrt(0.25 / 5000))
    assert result.entered_light.shape == (1,)
    assert result.escaped_up_light[0] == 0


def two_leaves(**directives):
    # Given first, as "spectrum samples" must come before the materials.
    directives.update((key, value) for key, value in OPEN.items() if key not in directives)
    scene = lumvera.Scene(lumvera.Specification(**directives))
    scene.add_organ("top", square(-0.5, 0.8, -0.25, 0.5), np.array([[0, 1, 2, 3]]))
    scene.add_organ("below", square(-0.25, 0.4, -0.25, 0.5), np.array([[0, 1, 2], [0, 2, 3]]))
    return scene.light()


def result_fields(result):
    return {name: getattr(result, name) for name in dir(lumvera.LightResult)
            if isinstance(getattr(lumvera.LightResult, name), property)}


@pytest.mark.parametrize("runs", [1, 3])
def test_a_result_pickles_with_every_field(runs):
    result = two_leaves(number_of_runs=runs)
    back = pickle.loads(pickle.dumps(result))
    fields = result_fields(result)
    assert "organ_noise" in fields and "primitive_light" in fields
    assert (fields["organ_light_sd"] is None) == (runs == 1)
    for name, value in fields.items():
        again = getattr(back, name)
        if isinstance(value, np.ndarray):
            assert again.dtype == value.dtype, name
            np.testing.assert_array_equal(again, value, err_msg=name)
        else:
            assert again == value, name
    assert repr(back) == repr(result)
    # A pickle of another format is refused by its number, not misread.
    state = list(result.__getstate__())
    state[0] = 2
    other = lumvera.LightResult.__new__(lumvera.LightResult)
    with pytest.raises(lumvera.LumveraValueError, match="format 2 .*reads format 1"):
        other.__setstate__(tuple(state))


@pytest.mark.parametrize("runs", [1, 3])
def test_an_organs_light_is_its_triangles_light_with_one_run_or_several(runs):
    # Both are per unit of the density of rays and, with several runs, means
    # over them; the last run alone would be a percent or so away.
    result = two_leaves(number_of_runs=runs, leaf_material_top="0.3 0 0.2 0 1.4",
                        maximum_depth=-1)
    sums = np.zeros_like(result.organ_light)
    np.add.at(sums, result.primitive_organ, result.primitive_light)
    np.testing.assert_allclose(sums, result.organ_light, rtol=1e-6)


def test_the_noise_falls_with_the_rays_as_lumvera_run_estimates_it():
    # Black leaves with one run: light L from about L x density rays, so a
    # relative error of 1 / sqrt(L x density).
    result = two_leaves()
    expected = 1 / np.sqrt(result.organ_light[:, 0] * OPEN["ray_density"])
    np.testing.assert_allclose(result.organ_noise, expected, rtol=1e-12)


class FakeFrame:
    """Enough of pandas.DataFrame to see the columns to_dataframe gives it."""

    def __init__(self, columns):
        self.data = dict(columns)
        self.columns = list(columns)
        self.attrs = {}


def test_a_dataframe_has_a_row_per_organ_and_needs_pandas(monkeypatch):
    result = two_leaves(spectrum_samples=2, number_of_runs=3)
    monkeypatch.setitem(sys.modules, "pandas", None)  # as if not installed
    with pytest.raises(lumvera.LumveraModuleNotFoundError, match="install pandas") as refused:
        result.to_dataframe()
    assert isinstance(refused.value, ImportError) and isinstance(refused.value, lumvera.LumveraError)
    monkeypatch.setitem(sys.modules, "pandas", type(sys)("pandas"))
    sys.modules["pandas"].DataFrame = FakeFrame
    frame = result.to_dataframe()
    assert frame.columns == ["organ", "area", "light 1", "light 2", "light per area 1",
                             "light per area 2", "noise %", "sunlit share"]
    assert frame.data["organ"] == ["top", "below"]
    np.testing.assert_array_equal(frame.data["light 2"], result.organ_light[:, 1])
    np.testing.assert_array_equal(frame.data["light per area 1"],
                                  result.organ_light_per_area[:, 0])
    np.testing.assert_array_equal(frame.data["noise %"], 100 * result.organ_noise)
    np.testing.assert_array_equal(frame.data["sunlit share"], result.organ_sunlit)
    assert set(frame.attrs["units"]) == set(frame.columns)
    assert all(frame.attrs["units"].values())


def test_each_class_says_what_it_holds():
    spec = lumvera.Specification(**OPEN)
    scene = lumvera.Scene(spec)
    assert repr(scene) == "<lumvera.Scene: 0 organs, 0 triangles>"
    scene.add_organ("top", square(-0.5, 0.8, -0.25, 0.5), np.array([[0, 1, 2], [0, 2, 3]]))
    assert repr(scene) == "<lumvera.Scene: 1 organ, 2 triangles>"
    result = scene.light()
    assert repr(result) == "<lumvera.LightResult: 1 organ, 1 spectrum sample, %d rays>" % (
        result.rays)
    assert repr(spec) == "<lumvera.Specification: 1 spectrum sample, ray density %g, %d run%s>" % (
        spec.ray_density, spec.number_of_runs, "" if spec.number_of_runs == 1 else "s")


def test_thread_counts_give_the_same_answers():
    spec = lumvera.Specification(**dict(OPEN, leaf_material_top="0.4 0 0.4 0 1.4"), maximum_depth=-1)
    scene = lumvera.Scene(spec)
    for i in range(5):
        scene.add_organ(f"leaf{i}", square(-0.8 + 0.3 * i, 0.2 + 0.15 * i, -0.3, 0.4),
                        np.array([[0, 1, 2, 3]], dtype=np.int32))
    one, two = scene.light(threads=1), scene.light(threads=2)
    assert np.array_equal(one.organ_light, two.organ_light)
    assert one.interactions == two.interactions


@pytest.mark.parametrize("keywords, words", [
    (dict(ray_densty=5), "unknown directive 'ray_densty'; did you mean 'ray density'?"),
    (dict(ray_density="100,000"), "line 1: "),
    (dict(grid_size="0x1x1"), "line 1: "),
])
def test_bad_specifications_raise_value_error_with_the_lines(keywords, words):
    with pytest.raises(ValueError, match=words.replace("?", r"\?")):
        lumvera.Specification(**keywords)


@pytest.mark.parametrize("vertices, faces, words", [
    (SQUARE, np.array([[0, 1, 4]]), "organ 'x': face 0 names vertex 4 of 4"),
    (SQUARE, np.array([[0, 1, 2**33]]), "organ 'x': face 0 names vertex -1 of 4"),
    (SQUARE, np.array([[0, 1, 2, 3, 0]]), r"faces must be an \(m, 3\) array"),
    (SQUARE[:, :2], np.array([[0, 1, 2]]), r"vertices must be an \(n, 3\) array"),
    (np.array([[0, 0, np.nan], [1, 0, 0], [0, 0, 1]]), np.array([[0, 1, 2]]),
     "vertex 0 has a coordinate that is not finite"),
    (SQUARE, np.array([[0.5, 1, 2]]), "faces must hold whole numbers"),
])
def test_bad_geometry_raises_value_error(vertices, faces, words):
    scene = lumvera.Scene(lumvera.Specification(**OPEN))
    with pytest.raises(ValueError, match=words):
        scene.add_organ("x", vertices, faces)
    assert scene.organ_count == 0


def test_a_canopy_outside_the_domain_is_refused_with_lumvera_runs_words():
    scene = lumvera.Scene(lumvera.Specification(**OPEN))
    scene.add_organ("far", square(2, 0.5, 0, 1), np.array([[0, 1, 2, 3]]))
    with pytest.raises(ValueError, match=r"organ 'far' sticks out of the domain at \(2, 0.5, 0\)"):
        scene.light()


def test_vertices_as_other_types_are_read_all_the_same():
    spec = lumvera.Specification(**OPEN)
    results = []
    for vertices in (square(-0.5, 0.5, -0.5, 1), square(-0.5, 0.5, -0.5, 1).astype(np.float64),
                     np.asfortranarray(square(-0.5, 0.5, -0.5, 1))):
        scene = lumvera.Scene(spec)
        scene.add_organ("leaf", vertices, np.array([[0, 1, 2, 3]], dtype=np.int64))
        results.append(scene.light().organ_light)
    assert all(np.array_equal(results[0], r) for r in results)


def test_sun_position_and_a_sky_file(tmp_path):
    elevation, azimuth = lumvera.sun_position(51.97, 5.66, "2024-06-21 13:40", tz="+02:00")
    # Solar noon at Wageningen is near 13:40 in summer time: the sun stands in the south,
    # 90 - 51.97 + 23.44 degrees high.
    assert elevation == pytest.approx(90 - 51.97 + 23.44, abs=0.3)
    assert azimuth == pytest.approx(180, abs=3)
    path = tmp_path / "sky.txt"
    text = lumvera.sky_file(model="cie:12", sun=(30, 135), path=str(path))
    assert path.read_text() == text
    spec = lumvera.Specification(**OPEN, sky_file=str(path))
    scene = lumvera.Scene(spec)
    scene.add_organ("leaf", square(-0.5, 0.5, -0.5, 1), np.array([[0, 1, 2, 3]]))
    assert scene.light().organ_light[0, 0] > 0
    with pytest.raises(ValueError):
        lumvera.sun_position(95, 0, "2024-06-21 12:00")


def test_a_light_set_between_steps_is_that_of_a_scene_made_under_it():
    # An unshaded black leaf of area A under a sun h high absorbs A sin h; a sky given as
    # text lights the scene as the same sky file named in the light model.
    leaf = square(-0.25, 0.5, -0.25, 0.5)
    scene = lumvera.Scene(lumvera.Specification(**OPEN))
    scene.add_organ("leaf", leaf, np.array([[0, 1, 2, 3]]))
    scene.light()
    h = math.radians(30)
    scene.set_light(light_sources=[(math.cos(h), math.sin(h), 0, 1)])
    expected = 0.25 * math.sin(h)
    assert scene.light().organ_light[0, 0] == pytest.approx(expected, abs=4 * math.sqrt(expected * 20000) / 20000)
    sky = lumvera.sky_file(model="cie:12", sun=(30, 135))
    scene.set_light(sky=sky)
    path = os.path.join(tempfile.mkdtemp(), "sky.txt")
    with open(path, "w") as out:
        out.write(sky)
    made = lumvera.Scene(lumvera.Specification(**OPEN, sky_file=path))
    made.add_organ("leaf", leaf, np.array([[0, 1, 2, 3]]))
    assert np.array_equal(scene.light().organ_light, made.light().organ_light)
    with pytest.raises(ValueError, match="cannot be read"):
        scene.set_light(sky="not a sky\n")
        scene.light()


def test_help_says_what_arguments_mean():
    assert "(n, 3)" in lumvera.Scene.add_organ.__doc__
    assert "scene units" in lumvera.Scene.add_organ.__doc__
    assert "Ctrl-C" in lumvera.Scene.light.__doc__
    assert "azimuth" in lumvera.sun_position.__doc__


def test_ctrl_c_stops_a_long_step():
    # A step of some minutes in a child; the child says when it starts, is sent
    # SIGINT, and must end with KeyboardInterrupt rather than an answer.
    script = textwrap.dedent("""
        import sys, numpy as np, lumvera
        spec = lumvera.Specification(domain_size="1x1x1", position="0 0 0", ray_density=1e9,
                                     maximum_depth=-1, leaf_material_top="0.45 0 0.45 0 1.4")
        scene = lumvera.Scene(spec)
        scene.add_organ("leaf", np.array([[0, .5, 0], [0, .5, 1], [1, .5, 1], [1, .5, 0]]),
                        np.array([[0, 1, 2, 3]]))
        try:
            print("started", flush=True)
            scene.light(threads=1)
            print("finished")
        except KeyboardInterrupt:
            print("interrupted")
    """)
    child = subprocess.Popen([sys.executable, "-c", script], stdout=subprocess.PIPE, text=True,
                             env=dict(os.environ))
    assert child.stdout.readline().strip() == "started"
    child.send_signal(2)
    out, _ = child.communicate(timeout=600)
    assert out.strip() == "interrupted"
