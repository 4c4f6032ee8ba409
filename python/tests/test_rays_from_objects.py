"""Rays from objects: an organ answers the sky its surface sees, whatever its shape."""
import numpy as np
import pytest

import lumvera

BED = {
    "domain_size": "2x1x2",
    "position": "-1 0 -1",
    "grid_size": "8x4x8",
    "ray_density": 20000,
    "seed": 3,
    "leaf_material_top": "0 0 0 0 1.4",
    "leaf_material_bottom": "0 0 0 0 1.4",
}

# Horizontal organs at one height, facing up, so that none shades another.
SHAPES = [
    ("triangle", [[-0.9, 0.5, -0.9], [-0.9, 0.5, -0.5], [-0.5, 0.5, -0.5]], [[0, 1, 2]]),
    ("quad", [[0, 0.5, 0], [0, 0.5, 0.3], [0.3, 0.5, 0.3], [0.3, 0.5, 0]], [[0, 1, 2, 3]]),
    ("strip of two quads",
     [[-0.8, 0.5, 0.4], [-0.8, 0.5, 0.6], [-0.6, 0.5, 0.6], [-0.6, 0.5, 0.4],
      [-0.2, 0.5, 0.6], [-0.2, 0.5, 0.4]],
     [[0, 1, 2, 3], [3, 2, 4, 5]]),
]


@pytest.mark.parametrize("version", [1, 2])
def test_an_unshaded_organ_of_any_shape_answers_the_open_sky(version):
    # Without a sky file every ray that leaves upwards sees a sky of 1.
    spec = lumvera.Specification(rays_from_objects="yes", version=version, **BED)
    scene = lumvera.Scene(spec)
    for name, vertices, faces in SHAPES:
        scene.add_organ(name, np.array(vertices, dtype=np.float32), np.array(faces, dtype=np.int32))
    with pytest.warns(lumvera.LumveraWarning, match="no sky table was read"):
        result = scene.light()
    # Version 2 counts the rays from the area: its answer is the total, one ray
    # count's rounding away from the area, which the density of 20000 makes small.
    np.testing.assert_allclose(result.organ_light_per_area[:, 0], 1.0,
                               rtol=1e-6 if version == 1 else 1e-2)
