// A library scene's organs: their triangles as the field makes them of a
// data block (a fan from each face's first corner), and the queries of a step
// over them, one per triangle, each organ's triangles one group.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "geometry/primitive.h"
#include "light/light_scene.h"
#include "lumvera/status.h"

namespace lumvera {

struct SceneOrgan {
  std::string name;
  std::size_t first_triangle;  // into the scene's triangles, 9 floats each
  std::size_t triangle_count;
  int top;  // zero-based material numbers, -1 for none
  int bottom;
  double area;  // one-sided
  // Its faces as given, so that its vertices can be moved later: corner
  // indices into its own vertex_count vertices, face after face.
  std::size_t vertex_count;
  std::vector<std::int32_t> corners;
  std::vector<std::uint32_t> corner_counts;
};

// What an organ is made of, as a caller gives it.
struct OrganInput {
  const std::string* name;
  const float* vertices;
  std::size_t vertex_count;
  const std::int32_t* corners;
  const std::uint32_t* corner_counts;
  std::size_t face_count;
  int top;  // material numbers from 1, 0 for the field's rule
  int bottom;
};

// Why the organ cannot be added ("" when it can): indices out of range,
// coordinates that are not finite, faces of fewer than 3 corners, or
// materials the light model does not have (it has material_count).
std::string OrganProblem(const OrganInput& input, int material_count);

// Appends the organ's triangles, 9 floats each, and returns its record.
SceneOrgan AddOrganTriangles(const OrganInput& input, std::vector<float>& triangles);

// Why an organ cannot take these vertex_count vertices in place of its own
// ("" when it can): another count, or a coordinate that is not finite.
std::string MovedVerticesProblem(const SceneOrgan& organ, const float* vertices,
                                 std::size_t vertex_count);

// Makes the organ's triangles anew from its faces over new vertices, as
// many as it was given, in their place in `triangles`, with its area.
void MoveOrganTriangles(const float* vertices, SceneOrgan& organ, std::vector<float>& triangles);

// Takes the organ out: its triangles go, the triangles of the organs after
// it move down.
void RemoveOrganTriangles(std::size_t index, std::vector<SceneOrgan>& organs,
                          std::vector<float>& triangles);

// The queries of a step over the organs, answered with `parameters` values
// each. Without primitives yet, the grid is opened, the organs' triangles are
// made into the scene's step primitives and entered into it (after its
// obstacles), and `primitives` gets them in the order of the queries; with
// them, only the queries are made anew on the grid as it is. Fails when
// memory runs out.
Status MakeOrganQueries(const std::vector<SceneOrgan>& organs, const std::vector<float>& triangles,
                        int parameters, LightScene& scene, std::vector<Primitive*>& primitives);

}  // namespace lumvera
