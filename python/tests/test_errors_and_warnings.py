"""Bad input raises the module's errors, each also the Python error a user
expects; what the engine corrects or skips comes as a warning at the user's
line; nothing reaches the process's streams."""
import os
import pathlib
import subprocess
import sys
import textwrap
import warnings

import numpy as np
import pytest

import lumvera

SQUARE = np.array([[-0.25, 0.5, -0.25], [-0.25, 0.5, 0.25], [0.25, 0.5, 0.25], [0.25, 0.5, -0.25]],
                  dtype=np.float32)
QUAD = np.array([[0, 1, 2, 3]])
OPEN = dict(domain_size="2x1x2", position="-1 0 -1", ray_density=2000, seed=3,
            leaf_material_top="0 0 0 0 1.4", leaf_material_bottom="0 0 0 0 1.4")


def leaf_scene(**directives):
    return leaf_scene_of(lumvera.Specification(**OPEN, **directives))


def leaf_scene_of(spec):
    scene = lumvera.Scene(spec)
    scene.add_organ("leaf", SQUARE, QUAD)
    return scene


def write(path, text):
    path.write_text(text)
    return path


# Each case: what is called (given a folder of its own), the class it raises and
# the start of its message, the library's text.
BAD_INPUTS = {
    "missing obstacles file at light()": (
        lambda d: leaf_scene(obstacles=str(d / "none.txt")).light(),
        FileNotFoundError, "the obstacle file "),
    "missing sky file at light()": (
        lambda d: leaf_scene(sky_file=str(d / "none.txt")).light(),
        FileNotFoundError, "the sky file "),
    "a material the light model does not define": (
        lambda d: leaf_scene().add_organ("x", SQUARE, QUAD, top=99),
        ValueError, "organ 'x': "),
    "a sun 10 degrees below the horizon": (
        lambda d: leaf_scene().set_light(light_sources=[(0.985, -0.174, 0, 1)]),
        ValueError, "light source 1: the direction 0.985 -0.174 0 "),
    "a light source of intensity 0": (
        lambda d: leaf_scene().set_light(light_sources=[(0, 1, 0, 0)]),
        ValueError, "light source 1: the intensity '0' is out of range"),
    "a light source towards nowhere": (
        lambda d: leaf_scene().set_light(light_sources=[(0, 0, 0, 1)]),
        ValueError, "light source 1: the direction 0 0 0 points nowhere"),
    "a light source that is not finite": (
        lambda d: leaf_scene().set_light(light_sources=[(0, float("nan"), 0, 1)]),
        ValueError, "light source 1: a number is not finite"),
    "a sky path that is not there": (
        lambda d: leaf_scene().set_light(sky=d / "none.txt"),
        FileNotFoundError, "the sky file "),
    "a sky text that cannot be read": (
        lambda d: leaf_scene().set_light(sky="not a sky\n"),
        ValueError, "the sky table given to set_light cannot be read"),
    "a missing specification file": (
        lambda d: lumvera.Specification.from_file(d / "none.txt"),
        FileNotFoundError, "cannot open the specification file "),
    "a missing OBJ file": (
        lambda d: lumvera.read_obj(d / "none.obj", lumvera.Specification(**OPEN)),
        FileNotFoundError, ""),
    "an OBJ file that does not read": (
        lambda d: lumvera.read_obj(write(d / "bad.obj", "f 1 2 3\n"), lumvera.Specification()),
        ValueError, ""),
    "a misread number in a specification": (
        lambda d: lumvera.Specification(ray_density="100,000"),
        ValueError, "line 1: "),
    "a light source below the horizon in a specification": (
        lambda d: lumvera.Specification(light_source="1 -0.2 0 1"),
        ValueError, "line 1: "),
    "threads as a float": (
        lambda d: leaf_scene().light(threads=2.5),
        TypeError, "threads must be a whole number (int), not float"),
    "threads below -1": (
        lambda d: leaf_scene().light(threads=-2),
        ValueError, "threads must be -1 (one sequential stream), 0 (every core) or "),
    "a seed as text": (
        lambda d: leaf_scene().light(seed="7"),
        TypeError, "seed must be a whole number (int), not str"),
    "vertices as text": (
        lambda d: leaf_scene().add_organ("x", "0 0 0", QUAD),
        TypeError, "vertices must be an (n, 3) array of numbers, not str"),
    "faces of words": (
        lambda d: leaf_scene().add_organ("x", SQUARE, np.array([["a", "b", "c"]])),
        TypeError, "faces must be an (m, 3) or (m, 4) array of numbers, not of <U1"),
    "light sources as text": (
        lambda d: leaf_scene().set_light(light_sources="0 1 0 1"),
        TypeError, "light_sources must be a list of (x, y, z, intensity), not str"),
    "a scene of no specification": (
        lambda d: lumvera.Scene("ray density: 5"),
        TypeError, "spec must be a lumvera.Specification, not str"),
    "a path that is a number": (
        lambda d: lumvera.Specification.from_file(3),
        TypeError, "path must be a path (str or os.PathLike), not int"),
}


@pytest.mark.parametrize("case", list(BAD_INPUTS))
def test_bad_input_raises_the_python_error_of_its_kind(case, tmp_path):
    call, error, words = BAD_INPUTS[case]
    with warnings.catch_warnings():
        # A missing obstacle file is also said as a warning; here only the error counts.
        warnings.simplefilter("ignore", lumvera.LumveraWarning)
        with pytest.raises(error) as raised:
            call(tmp_path)
    assert isinstance(raised.value, lumvera.LumveraError)
    message = str(raised.value)
    assert message.startswith(words), message
    assert not message.endswith("\n")


def test_the_error_classes_derive_from_the_python_errors():
    kinds = [(lumvera.LumveraValueError, ValueError), (lumvera.LumveraTypeError, TypeError),
             (lumvera.LumveraFileNotFoundError, FileNotFoundError),
             (lumvera.LumveraMemoryError, MemoryError),
             (lumvera.LumveraInternalError, RuntimeError)]
    for kind, builtin in kinds:
        assert issubclass(kind, lumvera.LumveraError) and issubclass(kind, builtin)
    assert issubclass(lumvera.LumveraError, Exception)
    assert issubclass(lumvera.LumveraProgress, lumvera.LumveraWarning)
    assert issubclass(lumvera.LumveraWarning, UserWarning)


def test_a_light_that_is_refused_leaves_the_scene_lit_as_it_was(tmp_path):
    scene = leaf_scene()
    scene.set_light(light_sources=[(0.5, 0.8, 0.1, 1)])
    before = scene.light(seed=5).organ_light
    for light in (dict(light_sources=[(0.985, -0.174, 0, 1)]), dict(light_sources=[(0, 1, 0, 0)]),
                  dict(light_sources=[(0, 0, 0, 1)]), dict(sky=tmp_path / "none.txt")):
        with pytest.raises(lumvera.LumveraError):
            scene.set_light(**light)
        assert np.array_equal(scene.light(seed=5).organ_light, before), light


def test_unknown_words_in_an_obstacle_file_warn_at_the_users_line(tmp_path, capfd):
    obstacles = write(tmp_path / "obstacles.txt",
                      "wibble\ntriangle -1 0.9 -1 -1 0.9 -0.9 -0.9 0.9 -1\n")
    scene = leaf_scene(obstacles=str(obstacles))
    with pytest.warns(lumvera.LumveraWarning) as seen:
        scene.light()
    assert [str(w.message) for w in seen] == ["Uknown keyword: wibble."]
    assert seen[0].filename == __file__
    assert capfd.readouterr() == ("", "")


def test_a_sky_that_cannot_be_sampled_warns_and_the_step_goes_on(capfd):
    scene = leaf_scene()
    scene.set_light(sky="1 1\n1\n")
    with pytest.warns(lumvera.LumveraWarning, match="the sky table cannot be sampled"):
        result = scene.light()
    assert result.rays > 0
    assert capfd.readouterr() == ("", "")


def test_what_the_preprocessor_says_is_a_warning_not_our_stderr(tmp_path, capfd):
    obstacles = write(tmp_path / "obstacles.txt", '#include "not_there.h"\n')
    scene = leaf_scene(obstacles=str(obstacles))
    with pytest.warns(lumvera.LumveraWarning, match="not_there.h"):
        with pytest.raises(FileNotFoundError):
            scene.light()
    assert capfd.readouterr() == ("", "")


def test_a_warning_made_an_error_becomes_the_failures_cause(tmp_path):
    scene = leaf_scene(obstacles=str(tmp_path / "none.txt"))
    with warnings.catch_warnings():
        warnings.simplefilter("error", lumvera.LumveraWarning)
        with pytest.raises(FileNotFoundError) as raised:
            scene.light()
    assert isinstance(raised.value.__cause__, lumvera.LumveraWarning)
    assert "Cannot open primitive file" in str(raised.value.__cause__)


def test_progress_is_ignored_unless_asked_for():
    # In a fresh interpreter: the filter that ignores progress is set at import,
    # and pytest gives back the filters it found after importing a test file.
    script = textwrap.dedent("""
        import warnings, numpy as np, lumvera
        spec = lumvera.Specification(domain_size="2x1x2", position="-1 0 -1", ray_density=200,
                                     verbose=1)
        scene = lumvera.Scene(spec)
        scene.add_organ("leaf", np.array([[0, .5, 0], [0, .5, .5], [.5, .5, .5], [.5, .5, 0]]),
                        np.array([[0, 1, 2, 3]]))
        scene.light()
        with warnings.catch_warnings(record=True) as seen:
            warnings.simplefilter("always")
            scene.light()
        print(sum(issubclass(w.category, lumvera.LumveraProgress) for w in seen) > 0)
    """)
    child = subprocess.run([sys.executable, "-c", script], capture_output=True, text=True,
                           env=dict(os.environ), check=True)
    assert (child.stdout, child.stderr) == ("True\n", "")


def test_paths_may_be_path_objects_and_name_files_from_their_folder(tmp_path, monkeypatch):
    sky = lumvera.sky_file(model="uniform", path=tmp_path / "sky.txt")
    text = "sky file: sky.txt\n" + lumvera.Specification(**OPEN).text
    from_file = leaf_scene_of(lumvera.Specification.from_file(write(tmp_path / "spec.txt", text)))
    from_text = leaf_scene_of(lumvera.Specification.from_text(text, base_directory=tmp_path))
    # Keywords name files from the working directory.
    monkeypatch.chdir(tmp_path)
    from_keywords = leaf_scene(sky_file="sky.txt")
    from_path = leaf_scene(sky_file=pathlib.Path("sky.txt"))
    given = leaf_scene()
    given.set_light(sky=tmp_path / "sky.txt")
    as_text = leaf_scene()
    as_text.set_light(sky=sky)
    expected = from_keywords.light().organ_light
    for scene in (from_file, from_text, from_path, given, as_text):
        assert np.array_equal(scene.light().organ_light, expected)
