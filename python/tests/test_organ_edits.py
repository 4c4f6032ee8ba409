"""Organs added many at a time, moved and removed: each lights bit for bit as a
scene built afresh with add_organ, and a refusal changes nothing."""
import numpy as np
import pytest

import lumvera

SPEC = dict(domain_size="2x1x2", position="-1 0 -1", grid_size="20x10x20", seed=5,
            ray_density=4000, maximum_depth=3, light_source="0.3 0.9 -0.2 1",
            leaf_material_top="0.2 0 0.3 0 1.4", leaf_material_bottom="0.1 0 0.4 0 1.4",
            material=["0.05 0 0.1 0 1.4"])
TRIANGLE = np.array([[0, 1, 2]])
QUAD = np.array([[0, 1, 2, 3]])
SPLIT = np.array([[0, 1, 2], [0, 2, 3]])


def leaves(count, seed=1, side=0.15):
    """count square leaves, each its own 4 vertices, tilted at random."""
    rng = np.random.default_rng(seed)
    centres = rng.uniform([-0.8, 0.1, -0.8], [0.8, 0.9, 0.8], size=(count, 3))
    turn = rng.uniform(0, 2 * np.pi, count)
    tilt = rng.uniform(0, 0.6, count)
    u = np.stack([np.cos(turn), np.zeros(count), np.sin(turn)], axis=1) * side / 2
    v = np.stack([-np.sin(turn) * np.cos(tilt), np.sin(tilt), np.cos(turn) * np.cos(tilt)],
                 axis=1) * side / 2
    return np.stack([centres - u - v, centres - u + v, centres + u + v, centres + u - v],
                    axis=1).astype(np.float32)


def light(scene):
    return scene.light(threads=-1)


def same_light(one, other):
    assert one.organ_names == other.organ_names
    for field in ("organ_light", "organ_area", "primitive_light", "primitive_organ"):
        assert np.array_equal(getattr(one, field), getattr(other, field), equal_nan=True), field


def one_by_one(quads, faces_of, names, tops, bottoms):
    scene = lumvera.Scene(lumvera.Specification(**SPEC))
    for quad, faces, name, top, bottom in zip(quads, faces_of, names, tops, bottoms):
        scene.add_organ(name, quad, faces, top=top, bottom=bottom)
    return scene


def test_organs_added_at_once_light_as_added_one_by_one():
    quads = leaves(40)
    tops = [k % 4 for k in range(40)]
    bottoms = [(k + 1) % 4 for k in range(40)]
    # Every leaf's first triangle, leaves in a shuffled order, then every
    # leaf's second: an organ's faces are apart and still in their order.
    shuffled = np.random.default_rng(2).permutation(40)
    organ_of_face = np.concatenate([shuffled, shuffled])
    faces = np.concatenate([SPLIT[0] + 4 * shuffled[:, None], SPLIT[1] + 4 * shuffled[:, None]])
    bulk = lumvera.Scene(lumvera.Specification(**SPEC))
    bulk.add_organ("first", quads[0], QUAD)
    indices = bulk.add_organs(quads.reshape(-1, 3), faces, organ_of_face, top=np.array(tops),
                              bottom=bottoms)
    assert indices.tolist() == list(range(1, 41))
    single = lumvera.Scene(lumvera.Specification(**SPEC))
    single.add_organ("first", quads[0], QUAD)
    for k in range(40):
        single.add_organ(f"organ{k + 1}", quads[k], SPLIT, top=tops[k], bottom=bottoms[k])
    same_light(light(bulk), light(single))


def test_quads_and_names_at_once_light_as_one_by_one_and_move_back_together():
    quads = leaves(30, seed=3)
    names = [f"leaf{k}" for k in range(30)]
    bulk = lumvera.Scene(lumvera.Specification(**SPEC))
    # Leaves given last to first in the face array: organ k is still leaf k.
    faces = (np.arange(30)[::-1, None] * 4 + np.arange(4)).astype(np.int64)
    bulk.add_organs(quads.reshape(-1, 3), faces, np.arange(30)[::-1], names=names, top=1,
                    bottom=2)
    single = one_by_one(quads, [QUAD] * 30, names, [1] * 30, [2] * 30)
    same_light(light(bulk), light(single))
    # Each leaf's own vertices are its four: the array it was given.
    moved = quads + np.float32(0.01)
    bulk.update_organs(moved.reshape(-1, 3))
    same_light(light(bulk), light(one_by_one(moved, [QUAD] * 30, names, [1] * 30, [2] * 30)))


def test_a_moved_organ_lights_as_a_scene_built_with_it_moved():
    quads = leaves(20, seed=4)
    names = [f"leaf{k}" for k in range(20)]
    scene = one_by_one(quads, [QUAD] * 20, names, [0] * 20, [0] * 20)
    light(scene)
    moved = quads.copy()
    moved[3] += np.float32([0.05, -0.02, 0.1])
    moved[7] = moved[7][[1, 2, 3, 0]]
    scene.update_organ("leaf3", moved[3])
    scene.update_organ(7, moved[7])
    same_light(light(scene), light(one_by_one(moved, [QUAD] * 20, names, [0] * 20, [0] * 20)))


def test_organs_added_at_once_move_by_the_vertices_their_faces_name():
    # Two leaves share an edge: each has the vertices its faces name, its own copy.
    vertices = np.array([[0, .5, 0], [0, .5, .3], [.3, .5, .3], [.3, .5, 0], [.6, .5, .3],
                         [.6, .5, 0]], dtype=np.float32)
    faces = np.array([[0, 1, 2, 3], [3, 2, 4, 5]])
    scene = lumvera.Scene(lumvera.Specification(**SPEC))
    scene.add_organs(vertices, faces, np.array([0, 1]), names=["a", "b"])
    lifted = vertices[[2, 3, 4, 5]] + np.float32([0, 0.1, 0])
    scene.update_organ("b", lifted)
    fresh = lumvera.Scene(lumvera.Specification(**SPEC))
    fresh.add_organ("a", vertices[:4], QUAD)
    fresh.add_organ("b", lifted, np.array([[1, 0, 2, 3]]))
    same_light(light(scene), light(fresh))


def test_a_removed_organ_leaves_the_light_of_a_scene_without_it():
    quads = leaves(12, seed=5)
    names = [f"leaf{k}" for k in range(12)]
    scene = one_by_one(quads, [QUAD] * 12, names, [1] * 12, [3] * 12)
    light(scene)
    scene.remove_organ("leaf4")
    assert scene.remove_organ(0) is None
    keep = [k for k in range(12) if k not in (0, 4)]
    fresh = one_by_one(quads[keep], [QUAD] * 10, [names[k] for k in keep], [1] * 10, [3] * 10)
    result = light(scene)
    assert result.organ_names[0] == "leaf1" and scene.organ_count == 10
    same_light(result, light(fresh))


def test_many_leaves_go_in_with_one_call():
    quads = leaves(20000, seed=6, side=0.01)
    scene = lumvera.Scene(lumvera.Specification(**SPEC))
    faces = (np.arange(20000)[:, None, None] * 4 + SPLIT[None]).reshape(-1, 3)
    indices = scene.add_organs(quads.reshape(-1, 3), faces, np.repeat(np.arange(20000), 2))
    assert indices.dtype == np.int64 and indices[-1] == 19999
    assert scene.organ_count == 20000 and scene.triangle_count == 40000


def two_leaf_scene():
    scene = lumvera.Scene(lumvera.Specification(**SPEC))
    scene.add_organ("a", leaves(1, seed=7)[0], QUAD)
    scene.add_organ("b", leaves(1, seed=8)[0], QUAD)
    scene.add_organ("b", leaves(1, seed=9)[0], TRIANGLE)
    return scene


FOUR = leaves(1)[0]
INF = np.array([[np.inf, 0, 0]] * 4, dtype=np.float32)
# Each call is refused with its words and leaves the scene as it was.
REFUSED = {
    "a face naming a vertex beyond them": (
        lambda s: s.add_organs(FOUR, np.array([[0, 1, 2], [0, 2, 4]]), np.array([0, 1]),
                               names=["x", "y"]),
        "organ 'y': face 1 names vertex 4 of 4"),
    "an organ number out of range": (
        lambda s: s.add_organs(FOUR, np.array([[0, 1, 2], [0, 2, 3]]), np.array([0, 2]),
                               names=["x", "y"]),
        "face 1 is of organ 2; the organs are numbered 0 to 1"),
    "a negative organ number": (
        lambda s: s.add_organs(FOUR, QUAD, np.array([-1])),
        "face 0 is of organ -1: the organs are numbered from 0"),
    "names and top of other lengths": (
        lambda s: s.add_organs(FOUR, QUAD, np.array([0]), names=["x"], top=[1, 2]),
        "top gives 2 organs, but names gives 1"),
    "a material the light model lacks": (
        lambda s: s.add_organs(FOUR, SPLIT, np.array([0, 1]), top=np.array([1, 9])),
        "organ 'organ4': "),
    "a vertex that is not finite": (
        lambda s: s.add_organs(INF, QUAD, np.array([0])),
        "organ 'organ3': vertex 0 has a coordinate that is not finite"),
    "organ_of_face of another length": (
        lambda s: s.add_organs(FOUR, SPLIT, np.array([0])),
        "organ_of_face must be an (m,) array of the organ of each of the 2 faces"),
    "moving an organ by another count": (
        lambda s: s.update_organ("a", FOUR[:3]), "organ 'a': it has 4 vertices, not 3"),
    "moving an organ to a coordinate that is not finite": (
        lambda s: s.update_organ(0, INF), "organ 'a': vertex 0 has a coordinate that is not finite"),
    "an unknown name": (lambda s: s.update_organ("z", FOUR), "no organ is named 'z'"),
    "a name two organs have": (lambda s: s.remove_organ("b"), "2 organs are named 'b'"),
    "an index out of range": (
        lambda s: s.remove_organ(3), "there is no organ 3: the scene has 3 organs, 0 to 2"),
    "a negative index": (lambda s: s.update_organ(-1, FOUR), "there is no organ -1"),
    "all organs' vertices of another count": (
        lambda s: s.update_organs(np.zeros((10, 3))), "the organs have 12 vertices in all, not 10"),
}


@pytest.mark.parametrize("call, words", REFUSED.values(), ids=REFUSED.keys())
def test_a_refusal_says_why_and_changes_nothing(call, words):
    scene = two_leaf_scene()
    before = light(scene)
    with pytest.raises(lumvera.LumveraValueError) as refused:
        call(scene)
    assert str(refused.value).startswith(words)
    same_light(light(scene), before)


def test_a_name_or_index_of_another_type_is_a_type_error():
    with pytest.raises(lumvera.LumveraTypeError, match="name_or_index must be"):
        two_leaf_scene().remove_organ(1.0)
