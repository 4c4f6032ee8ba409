"""The inputs a Python user writes: tuples and arrays as one directive line,
every kind of time for the sun, a sky as a path or a text, and wrong types and
ranges refused with the module's errors."""
import datetime
import math
import pathlib

import numpy as np
import pytest

import lumvera

OPEN = dict(ray_density=2000, seed=3, leaf_material_top="0 0 0 0 1.4",
            leaf_material_bottom="0 0 0 0 1.4")
SQUARE = np.array([[-0.25, 0.5, -0.25], [-0.25, 0.5, 0.25], [0.25, 0.5, 0.25], [0.25, 0.5, -0.25]],
                  dtype=np.float32)
QUAD = np.array([[0, 1, 2, 3]])


# A keyword's value and the lines it gives: numbers of one line joined as the
# directive's reference writes them, a list as the directive given several times.
DIRECTIVE_FORMS = {
    "domain size as a str": (dict(domain_size="2x1x2"), "domain size: 2x1x2\n"),
    "domain size as a tuple": (dict(domain_size=(2, 1, 2)), "domain size: 2x1x2\n"),
    "domain size as an int array": (dict(domain_size=np.array([2, 1, 2])), "domain size: 2x1x2\n"),
    "domain size as a float array": (dict(domain_size=np.array([2.5, 1, 2])),
                                     "domain size: 2.5x1.0x2.0\n"),
    "grid size as a tuple": (dict(grid_size=(30, 10, 26)), "grid size: 30x10x26\n"),
    "grid size as an int32 array": (dict(grid_size=np.array([3, 1, 2], dtype=np.int32)),
                                    "grid size: 3x1x2\n"),
    "position as a tuple": (dict(position=(-1, 0, -1)), "position: -1 0 -1\n"),
    "position as an array": (dict(position=np.array([-1.5, 0, -1.25])),
                             "position: -1.5 0.0 -1.25\n"),
    "a material as a tuple": (dict(leaf_material_top=(0.08, 0, 0.06, 0, 1.4)),
                              "leaf material (top): 0.08 0 0.06 0 1.4\n"),
    "a light source as a tuple": (dict(light_source=(0, 1, 0, 1)), "light source: 0 1 0 1\n"),
    "light sources as a list of str": (dict(light_source=["0 1 0 1", "1 1 0 0.5"]),
                                       "light source: 0 1 0 1\nlight source: 1 1 0 0.5\n"),
    "light sources as a list of tuples": (dict(light_source=[(0, 1, 0, 1), (1, 1, 0, 0.5)]),
                                          "light source: 0 1 0 1\nlight source: 1 1 0 0.5\n"),
    "light sources as a list of arrays": (
        dict(light_source=[np.array([0, 1, 0, 1]), np.array([1, 1, 0, 2])]),
        "light source: 0 1 0 1\nlight source: 1 1 0 2\n"),
    "light sources as the rows of an array": (
        dict(light_source=np.array([[0, 1, 0, 1], [1, 1, 0, 0.5]])),
        "light source: 0.0 1.0 0.0 1.0\nlight source: 1.0 1.0 0.0 0.5\n"),
    "numpy numbers in a tuple": (dict(domain_size=(np.float32(2.5), np.int64(1), 2)),
                                 "domain size: 2.5x1x2\n"),
    "a numpy float": (dict(ray_density=np.float64(2e4)), "ray density: 20000.0\n"),
    "a numpy int": (dict(threads=np.int64(2)), "threads: 2\n"),
    "a 0-d array": (dict(seed=np.array(7)), "seed: 7\n"),
}


@pytest.mark.parametrize("keywords, text", DIRECTIVE_FORMS.values(), ids=DIRECTIVE_FORMS.keys())
def test_a_value_gives_the_lines_a_file_would_hold(keywords, text):
    assert lumvera.Specification(**keywords).text == text


def test_a_tuple_lights_as_the_text_it_stands_for():
    def light(**directives):
        scene = lumvera.Scene(lumvera.Specification(**OPEN, **directives))
        scene.add_organ("leaf", SQUARE, QUAD)
        return scene.light(threads=-1).organ_light

    as_text = light(domain_size="2x1x2", position="-1 0 -1", light_source="1 1 0 1")
    as_numbers = light(domain_size=np.array([2, 1, 2]), position=(-1, 0, -1),
                       light_source=[(1, 1, 0, 1)])
    assert np.array_equal(as_text, as_numbers)


# Wrong types and ranges: the class raised (each also the builtin of its kind)
# and the start of its message, the same wherever the value is given.
REFUSED = {
    "threads as a float to light()": (
        lambda: leaf_scene().light(threads=2.5), lumvera.LumveraTypeError,
        "threads must be a whole number (int), not float"),
    "threads as a float directive": (
        lambda: lumvera.Specification(threads=2.5), lumvera.LumveraTypeError,
        "threads must be a whole number (int), not float"),
    "threads as a str to light()": (
        lambda: leaf_scene().light(threads="2"), lumvera.LumveraTypeError,
        "threads must be a whole number (int), not str"),
    "threads below -1 to light()": (
        lambda: leaf_scene().light(threads=-2), lumvera.LumveraValueError,
        "threads must be -1 (one sequential stream), 0 (every core) or "),
    "threads below 0 as a directive": (
        lambda: lumvera.Specification(threads=-2), lumvera.LumveraValueError,
        "line 1: threads: '-2' is out of range (from 0 to 1024)"),
    "threads above the most": (
        lambda: leaf_scene().light(threads=100000), lumvera.LumveraValueError,
        "threads must be -1 (one sequential stream), 0 (every core) or "),
    "a seed as a float": (
        lambda: leaf_scene().light(seed=1.5), lumvera.LumveraTypeError,
        "seed must be a whole number (int), not float"),
    "a seed directive as a float": (
        lambda: lumvera.Specification(seed=1.0), lumvera.LumveraTypeError,
        "seed must be a whole number (int), not float"),
    "a grid size of floats": (
        lambda: lumvera.Specification(grid_size=(2.5, 1, 1)), lumvera.LumveraTypeError,
        "grid_size must be a whole number (int), not float"),
    "a grid size of numpy floats": (
        lambda: lumvera.Specification(grid_size=(np.float32(2), 1, 1)), lumvera.LumveraTypeError,
        "grid_size must be a whole number (int), not float"),
    "a grid size of a float array": (
        lambda: lumvera.Specification(grid_size=np.array([2.0, 1, 1])), lumvera.LumveraTypeError,
        "grid_size must be a whole number (int), not float"),
    "a nested tuple": (
        lambda: lumvera.Specification(light_source=((0, 1, 0, 1), (1, 1, 0, 1))),
        lumvera.LumveraTypeError, "light_source must be one line's numbers, not a tuple"),
    "a 3-d array": (
        lambda: lumvera.Specification(light_source=np.zeros((1, 1, 4))), lumvera.LumveraValueError,
        "light_source must be a number, one line of numbers or rows of them"),
    "a value of two lines": (
        lambda: lumvera.Specification(ray_density="20\n30"), lumvera.LumveraValueError,
        "ray_density must be one line"),
    "a sky's text as sky_file": (
        lambda: lumvera.Specification(sky_file=lumvera.sky_file(model="uniform")),
        lumvera.LumveraValueError, "sky_file takes the path of a file, not its text: give the "
        "text of a sky to Scene.set_light(sky=...)"),
    "a sky of another type": (
        lambda: leaf_scene().set_light(sky=3), lumvera.LumveraTypeError,
        "sky must be a path (str or os.PathLike), not int"),
    "a top material as a float": (
        lambda: leaf_scene().add_organ("b", SQUARE, QUAD, top=1.0), lumvera.LumveraTypeError,
        "top must be a whole number (int), not float"),
    "a latitude as a str": (
        lambda: lumvera.sun_position("52", 5, "2024-06-21 12:00"), lumvera.LumveraTypeError,
        "latitude must be a number, not str"),
    "a latitude out of range": (
        lambda: lumvera.sun_direction(95, 5, "2024-06-21 12:00"), lumvera.LumveraValueError,
        "the place must have a latitude from -90 to 90"),
    "a time as a number": (
        lambda: lumvera.sun_position(52, 5, 1718964000), lumvera.LumveraTypeError,
        "time must be a str, a datetime.datetime or a numpy.datetime64"),
    "a time as a date": (
        lambda: lumvera.sun_position(52, 5, datetime.date(2024, 6, 21)), lumvera.LumveraTypeError,
        "time must be a str, a datetime.datetime or a numpy.datetime64"),
    "a number among the times": (
        lambda: lumvera.sun_direction(52, 5, ["2024-06-21 12:00", 3]), lumvera.LumveraTypeError,
        "times[1] must be a str, a datetime.datetime or a numpy.datetime64"),
    "a naive datetime without tz": (
        lambda: lumvera.sun_position(52, 5, datetime.datetime(2024, 6, 21, 12)),
        lumvera.LumveraValueError, "time is a datetime without a time zone"),
    "NaT": (
        lambda: lumvera.sun_position(52, 5, np.array(["2024-06-21", "NaT"], dtype="datetime64[s]")),
        lumvera.LumveraValueError, "time[1] is NaT, not a time"),
    "a time that does not read": (
        lambda: lumvera.sun_position(52, 5, "midsummer"), lumvera.LumveraValueError, "time: "),
    "a zone that does not read": (
        lambda: lumvera.sun_position(52, 5, "2024-06-21 12:00", tz="+25:00"),
        lumvera.LumveraValueError, "tz: "),
    "a zone as a number": (
        lambda: lumvera.sun_position(52, 5, "2024-06-21 12:00", tz=2), lumvera.LumveraTypeError,
        "tz must be a str, not int"),
    "an unknown north": (
        lambda: lumvera.sun_direction(52, 5, "2024-06-21 12:00", north="y"),
        lumvera.LumveraValueError, "north: unknown north axis 'y'"),
}


def leaf_scene():
    scene = lumvera.Scene(lumvera.Specification(**OPEN, domain_size="2x1x2", position="-1 0 -1"))
    scene.add_organ("leaf", SQUARE, QUAD)
    return scene


@pytest.mark.parametrize("call, kind, message", REFUSED.values(), ids=REFUSED.keys())
def test_a_wrong_type_or_range_is_refused_in_a_sentence(call, kind, message):
    with pytest.raises(kind) as raised:
        call()
    assert str(raised.value).startswith(message)
    assert isinstance(raised.value, TypeError if kind is lumvera.LumveraTypeError else ValueError)


class Column:
    """What a pandas column gives the module: its values by to_numpy()."""

    def __init__(self, values):
        self.values = values

    def to_numpy(self):
        return self.values


# 2024-06-21 11:40 UTC at Wageningen, in every form a user may give it.
NOON = "2024-06-21 11:40"
UTC = datetime.timezone.utc
ONE_TIME = {
    "a str in UTC": (NOON, None),
    "a str with its zone": ("2024-06-21 13:40+02:00", None),
    "a str in tz": ("2024-06-21 13:40", "+02:00"),
    "an aware datetime": (datetime.datetime(2024, 6, 21, 11, 40, tzinfo=UTC), None),
    "an aware datetime keeps its offset over tz": (
        datetime.datetime(2024, 6, 21, 13, 40, tzinfo=datetime.timezone(datetime.timedelta(hours=2))),
        "-05:00"),
    "a naive datetime in tz": (datetime.datetime(2024, 6, 21, 13, 40), "+02:00"),
    "a datetime64 in UTC": (np.datetime64("2024-06-21T11:40"), None),
    "a datetime64 in ns": (np.datetime64("2024-06-21T11:40:00.000000000"), None),
    "a datetime64 in tz": (np.datetime64("2024-06-21T13:40"), "+02:00"),
    "a 0-d datetime64 array": (np.array("2024-06-21T11:40", dtype="datetime64[m]"), None),
}


@pytest.mark.parametrize("time, tz", ONE_TIME.values(), ids=ONE_TIME.keys())
def test_every_kind_of_time_is_the_same_moment(time, tz):
    assert lumvera.sun_position(51.97, 5.66, time, tz=tz) == lumvera.sun_position(51.97, 5.66, NOON)
    direction = lumvera.sun_direction(51.97, 5.66, time, tz=tz)
    assert direction.shape == (3,)
    assert np.array_equal(direction, lumvera.sun_direction(51.97, 5.66, NOON))


DAY = [f"2024-06-21 {hour:02d}:15" for hour in range(4, 21, 4)]
DAY_64 = np.array([t.replace(" ", "T") for t in DAY], dtype="datetime64[s]")
MANY_TIMES = {
    "a list of str": DAY,
    "a tuple of str": tuple(DAY),
    "a str array": np.array(DAY),
    "a datetime64 array": DAY_64,
    "a list of datetime64": list(DAY_64),
    "a list of aware datetimes": [datetime.datetime.fromisoformat(t).replace(tzinfo=UTC)
                                  for t in DAY],
    "an object array of datetimes": np.array([datetime.datetime.fromisoformat(t).replace(
        tzinfo=UTC) for t in DAY], dtype=object),
    "a generator": (t for t in DAY),
    "a column with to_numpy()": Column(DAY_64),
}


@pytest.mark.parametrize("times", MANY_TIMES.values(), ids=MANY_TIMES.keys())
def test_a_sequence_of_times_gives_arrays_of_each_moment(times):
    elevation, azimuth = lumvera.sun_position(51.97, 5.66, times)
    directions = lumvera.sun_direction(51.97, 5.66, MANY_TIMES["a list of str"])
    assert elevation.shape == azimuth.shape == (len(DAY),)
    assert directions.shape == (len(DAY), 3)
    for k, time in enumerate(DAY):
        assert (elevation[k], azimuth[k]) == lumvera.sun_position(51.97, 5.66, time)
        assert np.array_equal(directions[k], lumvera.sun_direction(51.97, 5.66, time))


def test_an_array_of_times_keeps_its_shape():
    elevation, _ = lumvera.sun_position(0, 0, DAY_64[:4].reshape(2, 2))
    assert elevation.shape == (2, 2)
    assert lumvera.sun_direction(0, 0, DAY_64[:4].reshape(2, 2)).shape == (2, 2, 3)
    assert lumvera.sun_direction(0, 0, []).shape == (0, 3)


def test_at_the_equinox_the_sun_stands_overhead_at_the_equator_at_solar_noon():
    # Solar noon at longitude 0 on 2024-03-20 is near 12:07 UTC (the equation of time).
    towards = lumvera.sun_direction(0, 0, "2024-03-20 12:07")
    assert towards[1] == pytest.approx(1, abs=1e-3)
    assert np.linalg.norm(towards) == pytest.approx(1, abs=1e-12)


# The scene's north and east for lumvera-run's --north: east = north x up, y up.
NORTH = {"+z": ((0, 0, 1), (-1, 0, 0)), "-z": ((0, 0, -1), (1, 0, 0)),
         "+x": ((1, 0, 0), (0, 0, 1)), "-x": ((-1, 0, 0), (0, 0, -1))}


@pytest.mark.parametrize("north", NORTH.keys())
def test_the_direction_is_the_compass_turned_into_the_scene(north):
    # towards = cos h (cos A north + sin A east) + sin h up, at every hour of a day.
    times = [f"2024-06-21 {hour:02d}:00" for hour in range(24)]
    towards = lumvera.sun_direction(51.97, 5.66, times, north=north)
    elevation, azimuth = lumvera.sun_position(51.97, 5.66, times)
    h, a = np.radians(elevation)[:, None], np.radians(azimuth)[:, None]
    to_north, to_east = (np.array(v, dtype=float) for v in NORTH[north])
    expected = np.cos(h) * (np.cos(a) * to_north + np.sin(a) * to_east) + np.sin(h) * [0, 1, 0]
    np.testing.assert_allclose(towards, expected, atol=1e-12)
    np.testing.assert_allclose(np.linalg.norm(towards, axis=1), 1, atol=1e-12)
    # The morning sun is in the east, the evening sun in the west.
    morning, evening = towards[5], towards[18]
    assert morning @ to_east > 0.5 and evening @ to_east < -0.5


def test_a_sun_direction_is_a_light_source_as_written():
    towards = lumvera.sun_direction(51.97, 5.66, "2024-06-21 09:00")
    spec = lumvera.Specification(**dict(OPEN, ray_density=20000), domain_size="2x1x2",
                                 position="-1 0 -1", light_source=np.append(towards, 1))
    scene = lumvera.Scene(spec)
    scene.add_organ("leaf", SQUARE, QUAD)
    # An unshaded black leaf of area A under a sun h high absorbs A sin h, give or take
    # four standard deviations of the count of its rays.
    expected = 0.25 * towards[1]
    assert scene.light().organ_light[0, 0] == pytest.approx(
        expected, abs=4 * math.sqrt(expected * 20000) / 20000)


# A sky given as its path (str or os.PathLike) or, to set_light, as its text.
SKY_FORMS = {
    "set_light with a str path": lambda path, text: ("set_light", str(path)),
    "set_light with a pathlib.Path": lambda path, text: ("set_light", path),
    "set_light with its text": lambda path, text: ("set_light", text),
    "sky_file with a str path": lambda path, text: ("sky_file", str(path)),
    "sky_file with a pathlib.Path": lambda path, text: ("sky_file", path),
}


@pytest.mark.parametrize("form", SKY_FORMS.values(), ids=SKY_FORMS.keys())
def test_a_sky_lights_the_same_in_every_form(tmp_path, form):
    path = tmp_path / "sky.txt"
    text = lumvera.sky_file(model="cie:12", sun=(30, 135), path=path)
    where, sky = form(path, text)
    base = dict(OPEN, domain_size="2x1x2", position="-1 0 -1")
    reference = lumvera.Scene(lumvera.Specification(**base, sky_file=str(path)))
    scene = lumvera.Scene(lumvera.Specification(**base, **({"sky_file": sky} if where == "sky_file"
                                                            else {})))
    for s in (reference, scene):
        s.add_organ("leaf", SQUARE, QUAD)
    if where == "set_light":
        scene.set_light(sky=sky)
    assert np.array_equal(scene.light().organ_light, reference.light().organ_light)
