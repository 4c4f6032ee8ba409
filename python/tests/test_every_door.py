"""The same bad inputs through every door to the engine: the field program Lumvera (driven
over the files transport by a master written from the wire format), lumvera-run, and this
module. The field keeps what its master relies on (its messages, its corrections and its
fallbacks); lumvera-run refuses with a message; the module raises the error a Python user
expects. A light source whose vector is not of unit length is no error: every door traces,
and reports, its unit vector."""
import ctypes
import os
import subprocess
import sys
import time

import numpy as np
import pytest

import lumvera

SOURCE = os.environ.get("LUMVERA_SOURCE_DIR", "")
LUMVERA = os.environ.get("LUMVERA_FIELD", "")
LUMVERA_RUN = os.environ.get("LUMVERA_RUN", "")
sys.path.insert(0, os.path.join(SOURCE, "tests", "e2e"))
wire = pytest.importorskip("wire_master") if SOURCE else None

BASE = ("domain size: 2x1x2\nposition: -1 0 -1\ngrid size: 2x1x2\nseed: 5\nray density: 2000\n"
        "leaf material (top): 0 0 0 0 1\nleaf material (bottom): 0 0 0 0 1\n"
        "material parameter: 1\nthreads: 1\n")
# One black square leaf of area 1 at half the domain's height, facing up.
CORNERS = [(-0.5, 0.5, -0.5), (-0.5, 0.5, 0.5), (0.5, 0.5, 0.5), (0.5, 0.5, -0.5)]

# name: (specification lines, the leaf's top material (0: none),
#        the field's message ("" for none) and whether it still answers,
#        lumvera-run's message ("" when it lights the leaf),
#        the module's error class (None when it lights the leaf), and the call that raises it)
CASES = {
    "a light source not of unit length": (
        "light source: 0.3 0.8 -0.7 1\n", 0, "", True, "", None, None),
    "a light source of no direction": (
        "light source: 0 0 0 1\n", 0, "", True,
        "light source: the direction 0 0 0 points nowhere", ValueError, "spec"),
    "a light source below the horizon": (
        "light source: 0 -1 0 1\n", 0, "", True,
        "light source: the direction 0 -1 0 (from the scene towards the light) points below "
        "the horizon", ValueError, "spec"),
    "a light source of intensity 0": (
        "light source: 0 1 0 0\n", 0,
        "Lumvera - light source intensities add up to 0. All sources get equal shares.\n", True,
        "light source: the intensity '0' is out of range (more than 0)", ValueError, "spec"),
    "a decimal comma": (
        "ray density: 2000,5\n", 0, "", True,
        "ray density: Lumvera reads '2000,5' as 2000 and ignores '5'", ValueError, "spec"),
    "an obstacle file that is not there": (
        "obstacles: not_there.txt\n", 0, "Cannot open primitive file not_there.txt.\n", True,
        "not_there.txt", FileNotFoundError, "light"),
    "a sky file that is not there": (
        "sky file: not_there.txt\n", 0, "Cannot open sky file not_there.txt.\n", True,
        "the sky file not_there.txt cannot be read", FileNotFoundError, "light"),
    "a material that is not defined": (
        "", 99, "", True, "material 99 is not defined", ValueError, "organ"),
}


def run_field(directory, spec, top):
    """Lumvera over the files transport for one step with the leaf as a data block; its
    standard error stream and its answer to the leaf (None when it sent none)."""
    with open(os.path.join(directory, "env.txt"), "w") as f:
        f.write("communication type: files\n"
                "turtle position: %f %f %f\nturtle heading: %f %f %f\n"
                "turtle left: %f %f %f\nturtle up: %f %f %f\n"
                "interpreted modules: F\n")
    with open(os.path.join(directory, "spec.txt"), "w") as f:
        f.write(spec)
    key = 310000 + os.getpid()
    ext = "%d.0" % os.getpid()
    sem_a = wire.create_semaphore(b"/a%d" % key, 0)
    sem_b = wire.create_semaphore(b"/b%d" % key, 1)
    errors = open(os.path.join(directory, "field.err"), "w")
    field = subprocess.Popen([LUMVERA, "-e", "env.txt", "-k", str(key), "-ext", ext, "spec.txt"],
                             cwd=directory, stderr=errors)
    try:
        # The field's turn begins once it has taken semaphore b's count.
        value = ctypes.c_int(1)
        while value.value > 0:
            assert field.poll() is None, "the field ended before its first step"
            wire.libc.sem_getvalue(ctypes.c_void_p(sem_b), ctypes.byref(value))
            time.sleep(0.01)
        following = "F(%d)" % top if top else "F"
        block = ["0 E(1)" + following, *wire.turtle((0, 0, 0), (0, 0, 1), (1, 0, 0), (0, 1, 0)),
                 "Dbegin", "polygon", *["%g %g %g" % c for c in CORNERS], "Dend", "Control: 5 0"]
        wire.write_chunk(os.path.join(directory, ".to_field" + ext), block)
        wire.libc.sem_post(sem_a)
        wire.wait(sem_b, field)
        answers, _ = wire.read_answers(os.path.join(directory, ".from_field" + ext))
        wire.write_chunk(os.path.join(directory, ".to_field" + ext), ["Control: 8 0"])
        wire.libc.sem_post(sem_a)
        assert field.wait(timeout=60) == 1
    finally:
        if field.poll() is None:
            field.kill()
        errors.close()
        for name in (b"/a%d" % key, b"/b%d" % key):
            wire.libc.sem_unlink(name)
        for handle in (sem_a, sem_b):
            wire.libc.sem_close(handle)
    with open(os.path.join(directory, "field.err")) as f:
        messages = "".join(line for line in f if not line.startswith("Field process "))
    return messages, (answers[0][0] if 0 in answers else None)


def run_lumvera_run(directory, spec, top, through=()):
    """lumvera-run on the same leaf as an OBJ canopy, in process or through the field
    program: its status, its messages and its table's light."""
    with open(os.path.join(directory, "run_spec.txt"), "w") as f:
        f.write(spec)
    with open(os.path.join(directory, "leaf.obj"), "w") as f:
        f.write("o leaf\n" + ("usemtl %d\n" % top if top else ""))
        f.write("".join("v %g %g %g\n" % c for c in CORNERS) + "f 1 2 3 4\n")
    run = subprocess.run([LUMVERA_RUN, "--quiet", *through, "--csv", "table.csv",
                          "run_spec.txt", "leaf.obj"], cwd=directory, capture_output=True, text=True)
    light = None
    if run.returncode == 0:
        with open(os.path.join(directory, "table.csv")) as f:
            light = f.read().splitlines()[1].split(",")[2]
    return run.returncode, run.stderr, light


@pytest.mark.skipif(not (LUMVERA and LUMVERA_RUN and wire),
                    reason="the field program or lumvera-run was not named")
@pytest.mark.parametrize("case", list(CASES))
def test_every_door_answers_a_bad_input_its_own_way(case, tmp_path):
    lines, top, field_message, field_answers, run_message, error, raised_by = CASES[case]
    spec = BASE + lines
    directory = str(tmp_path)

    field_messages, field_light = run_field(directory, spec, top)
    assert field_messages == field_message
    assert (field_light is not None) == field_answers

    # lumvera-run checks its inputs the same way whether it lights them itself or
    # through the field program.
    for through in ((), ("--field", "--lumvera", LUMVERA)):
        status, run_errors, run_light = run_lumvera_run(directory, spec, top, through)
        if run_message:
            assert status == 1 and run_message in run_errors, (through, run_errors)
        else:
            assert status == 0, (through, run_errors)
            assert run_light == "%g" % field_light  # the same six digits the field sent

    corners = np.array(CORNERS, dtype=np.float32)
    quad = np.array([[0, 1, 2, 3]])
    if error is None:
        spec_value = lumvera.Specification.from_text(spec, base_directory=directory)
        scene = lumvera.Scene(spec_value)
        scene.add_organ("leaf", corners, quad, top=top)
        light = scene.light().organ_light[0, 0]
        assert "%g" % np.float32(light) == "%g" % field_light
        return
    with pytest.raises(error) as caught:
        spec_value = lumvera.Specification.from_text(spec, base_directory=directory)
        scene = lumvera.Scene(spec_value)
        assert raised_by != "spec"
        scene.add_organ("leaf", corners, quad, top=top)
        assert raised_by != "organ"
        with pytest.warns(lumvera.LumveraWarning):
            scene.light()
    assert isinstance(caught.value, lumvera.LumveraError)


@pytest.mark.skipif(not LUMVERA_RUN, reason="lumvera-run was not named")
def test_a_light_source_reports_its_unit_vectors_height(tmp_path):
    """lumvera-run's summary names the height of the light the field traces."""
    directory = str(tmp_path)
    _, _, _ = run_lumvera_run(directory, BASE + "light source: 0.3 0.8 -0.7 1\n", 0)
    run = subprocess.run([LUMVERA_RUN, "run_spec.txt", "leaf.obj"], cwd=directory,
                         capture_output=True, text=True)
    assert run.returncode == 0, run.stderr
    assert "a light source 46\u00b0 above the horizon" in run.stdout, run.stdout


def test_set_light_refuses_a_sun_below_the_horizon_as_the_specification_does():
    scene = lumvera.Scene(lumvera.Specification.from_text(BASE))
    scene.add_organ("leaf", np.array(CORNERS, dtype=np.float32), np.array([[0, 1, 2, 3]]))
    below = (np.cos(np.radians(10)), -np.sin(np.radians(10)), 0, 1)
    with pytest.raises(ValueError, match="points below the horizon"):
        scene.set_light(light_sources=[below])
    with pytest.raises(ValueError, match="more than 0"):
        scene.set_light(light_sources=[(0, 1, 0, 0)])
