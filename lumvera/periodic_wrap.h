// Triangles in a periodic canopy: rays leaving the domain sideways come back
// in on the opposite side, so a leaf that crosses an x or z side is cut at
// the sides and its pieces are moved by whole periods into the domain, where
// they shade and are lit as the leaf would be in an endless canopy.
#pragma once

#include <cstddef>
#include <vector>

#include "lumvera/lumvera.h"
#include "lumvera/scene_organs.h"
#include "specification/scene_domain.h"

namespace lumvera {

// Triangles after the wrap, 9 floats each, and for each the triangle it came
// from: a triangle inside the domain's x and z sides stays as it is, one
// across or beyond them gives its pieces, one after another, in its place.
struct WrappedTriangles {
  std::vector<float> triangles;
  std::vector<std::size_t> source;
  std::size_t moved = 0;  // triangles that were cut or shifted
};

// Cuts each triangle at the planes x = x0 + kX and z = z0 + kZ it spans,
// shifts each piece by whole periods into [x0, x0 + X] x [z0, z0 + Z] and
// fans it into triangles. Pieces of no area are left out, so the pieces of a
// triangle add up to its area. The y coordinates stay as they are.
WrappedTriangles WrapTriangles(const std::vector<float>& triangles, const Domain& domain);

// The organs over the wrapped triangles: each organ's pieces follow one
// another as its triangles did; names, materials and areas stay the organs'.
std::vector<SceneOrgan> WrappedOrgans(const std::vector<SceneOrgan>& organs,
                                      const std::vector<std::size_t>& source);

// Each triangle's light from its pieces' light, so that a result lists the
// triangles the organs were made of. `organs` are the organs as added.
void FoldPieceLight(const std::vector<std::size_t>& source, const std::vector<SceneOrgan>& organs,
                    LightResult& result);

}  // namespace lumvera
