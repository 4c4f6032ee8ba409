// Organs into triangles, and triangles into primitives and queries.
#include "lumvera/scene_organs.h"

#include <algorithm>
#include <cmath>

#include "geometry/grid.h"
#include "geometry/vector.h"
#include "light/query_list.h"
#include "light/shoot_from_query.h"
#include "model/message.h"
#include "specification/material.h"

namespace lumvera {

namespace {

// The most corners of one polygon the field takes; bigger faces go as several
// polygons sharing the first corner, as lumvera-run sends them.
constexpr std::uint32_t POLYGON_CORNERS = 20;

// Halves what ParallelogramArea gives for the same 9 floats, the three x y z corners of one
// triangle.
double TriangleArea(const float* v) { return ParallelogramArea(v) / 2; }

// Enters the organs' triangles into the grid, with the obstacles first, as
// the field enters a step's primitives.
Status EnterTriangles(const std::vector<SceneOrgan>& organs, const std::vector<float>& triangles,
                      LightScene& scene, std::vector<Primitive*>& primitives) {
  // Cleared first so that it ends up holding exactly the triangles entered here, in organ order
  // and then triangle order, which is the order MakeOrganQueries walks it in.
  primitives.clear();
  const FieldSettings& settings = scene.settings;
  // The list is made on the first call and only rewound on later ones; making it is the one step
  // here that can run out of memory.
  if (scene.field_primitives.first == nullptr) {
    if (!ResetPrimitiveList(scene.field_primitives))
      return Failure(StatusCode::OUT_OF_MEMORY, "Not enough memory for array of primitives!");
  } else {
    RewindPrimitiveList(scene.field_primitives);
  }
  FillGrid(settings, scene.messages, scene.grid, scene.file_primitives);
  for (const SceneOrgan& organ : organs) {
    for (std::size_t t = 0; t < organ.triangle_count; ++t) {
      // Triangle t of the organ starts at float (first_triangle + t) * 9; for example,
      // first_triangle 2 and t = 1 read floats 27 to 35.
      const float* v = &triangles[(organ.first_triangle + t) * 9];
      if (settings.verbose)
        Tell(scene.messages, MessageLevel::PROGRESS,
             "Field - adding triangle specified by vertices\n");
      Status status =
          AddPrimitive(settings, scene.messages, PRIM_TRIANGLE, 9, scene.field_primitives, v);
      // A failure returns at once, so `primitives` then holds only the triangles entered before
      // it.
      if (!status.ok()) return status;
      Primitive* prim = LastPrimitive(scene.field_primitives);
      primitives.push_back(prim);
      AddToGrid(settings, scene.messages, scene.grid, prim);
      // The organ's materials are the zero-based numbers, where -1 stands for none.
      AssignMaterials(settings, *prim, organ.top, organ.bottom);
    }
  }
  return {};
}

// Reports the first coordinate that is not finite by its vertex: coordinate 7 is vertex 7 / 3 = 2.
// Gives "" when all are finite or when vertex_count is 0.
std::string NotFiniteProblem(const float* vertices, std::size_t vertex_count) {
  for (std::size_t v = 0; v < vertex_count * 3; ++v) {
    if (!std::isfinite(vertices[v]))
      return "vertex " + std::to_string(v / 3) + " has a coordinate that is not finite";
  }
  return "";
}

}  // namespace

// The checks run in this order: coordinates, then each face's corner count and indices, then the
// top material and then the bottom one. Only the first problem found is returned. `corner` walks
// the faces' corners as one flat array.
std::string OrganProblem(const OrganInput& input, int material_count) {
  const std::string vertex = NotFiniteProblem(input.vertices, input.vertex_count);
  if (!vertex.empty()) return vertex;
  std::size_t corner = 0;
  for (std::size_t f = 0; f < input.face_count; ++f) {
    if (input.corner_counts[f] < 3)
      return "face " + std::to_string(f) + " has fewer than 3 corners";
    for (std::uint32_t k = 0; k < input.corner_counts[f]; ++k, ++corner) {
      const std::int32_t index = input.corners[corner];
      // With 3 vertices, index 3 gives "face 0 names vertex 3 of 3", and so does any negative
      // index.
      if (index < 0 || static_cast<std::size_t>(index) >= input.vertex_count)
        return "face " + std::to_string(f) + " names vertex " + std::to_string(index) + " of " +
               std::to_string(input.vertex_count);
    }
  }
  const std::string top = MaterialNumberProblem("top", input.top, material_count);
  // The bottom material is checked only when the top one passes.
  return top.empty() ? MaterialNumberProblem("bottom", input.bottom, material_count) : top;
}

// Expects input that OrganProblem accepts. The record starts at the triangles already in `out`,
// and top and bottom go from 1-based to zero-based, so 0 becomes -1.
SceneOrgan AddOrganTriangles(const OrganInput& input, std::vector<float>& out) {
  SceneOrgan record = {
      *input.name, out.size() / 9, 0, input.top - 1, input.bottom - 1, 0.0, input.vertex_count, {},
      {}};
  std::size_t corner = 0;
  for (std::size_t f = 0; f < input.face_count; ++f) {
    const std::int32_t* face = input.corners + corner;
    const std::uint32_t corners = input.corner_counts[f];
    corner += corners;
    // The fans of polygons of at most 20 corners, each after the first
    // opening at corner 0 and the last corner of the one before: together
    // the fan of the whole face, from its first corner.
    std::uint32_t next = 1;
    while (next + 1 < corners) {
      std::uint32_t polygon[POLYGON_CORNERS];
      std::uint32_t count = 0;
      polygon[count++] = 0;
      while (count < POLYGON_CORNERS && next < corners) polygon[count++] = next++;
      for (std::uint32_t d = 0; d + 2 < count; ++d) {
        for (const std::uint32_t k : {polygon[0], polygon[d + 1], polygon[d + 2]}) {
          // face[k] indexes the organ's own vertices; the three coordinates are copied into the
          // triangle.
          const float* p = input.vertices + 3 * static_cast<std::size_t>(face[k]);
          out.insert(out.end(), p, p + 3);
        }
        // The area is taken from the 9 floats just appended.
        record.area += TriangleArea(out.data() + out.size() - 9);
        ++record.triangle_count;
      }
      // Stepping back makes the next polygon open at this one's last corner, so the fans share the
      // edge from corner 0 and leave no gap.
      if (next < corners) --next;
    }
  }
  // By now `corner` is the sum of all corner counts, so exactly the faces' corners are kept.
  record.corners.assign(input.corners, input.corners + corner);
  record.corner_counts.assign(input.corner_counts, input.corner_counts + input.face_count);
  return record;
}

std::string MovedVerticesProblem(const SceneOrgan& organ, const float* vertices,
                                 std::size_t vertex_count) {
  // The count must match the one the organ was added with, because its faces index that many
  // vertices.
  if (vertex_count != organ.vertex_count)
    return "it has " + std::to_string(organ.vertex_count) + " vertices, not " +
           std::to_string(vertex_count);
  return NotFiniteProblem(vertices, vertex_count);
}

// Expects MovedVerticesProblem to have passed. Adding 1 back to top and bottom undoes the
// zero-basing that AddOrganTriangles applies.
void MoveOrganTriangles(const float* vertices, SceneOrgan& organ, std::vector<float>& triangles) {
  // The fans are made as when the organ was added, so that a moved organ
  // lights as one added with these vertices.
  const OrganInput input = {&organ.name,
                            vertices,
                            organ.vertex_count,
                            organ.corners.data(),
                            organ.corner_counts.data(),
                            organ.corner_counts.size(),
                            organ.top + 1,
                            organ.bottom + 1};
  // `made` starts empty, so it receives only this organ's triangles. With the same faces there are
  // as many of them as before.
  std::vector<float> made;
  made.reserve(organ.triangle_count * 9);
  const SceneOrgan moved = AddOrganTriangles(input, made);
  // Overwrites the organ's own triangle_count * 9 floats in place. first_triangle, triangle_count
  // and every other organ stay as they were; only the area changes.
  std::copy(made.begin(), made.end(), triangles.begin() + organ.first_triangle * 9);
  organ.area = moved.area;
}

void RemoveOrganTriangles(std::size_t index, std::vector<SceneOrgan>& organs,
                          std::vector<float>& triangles) {
  const SceneOrgan& organ = organs[index];
  const auto first = triangles.begin() + organ.first_triangle * 9;
  // Removing an organ of 3 triangles at first_triangle 2 erases floats 18 to 44.
  triangles.erase(first, first + organ.triangle_count * 9);
  // With organs of 2, 3 and 4 triangles at 0, 2 and 5, removing the second one moves the third to
  // 5 - 3 = 2.
  for (std::size_t o = index + 1; o < organs.size(); ++o)
    organs[o].first_triangle -= organ.triangle_count;
  // The organ is erased last because `organ` refers into `organs` until this point.
  organs.erase(organs.begin() + index);
}

Status MakeOrganQueries(const std::vector<SceneOrgan>& organs, const std::vector<float>& triangles,
                        int parameters, LightScene& scene, std::vector<Primitive*>& primitives) {
  if (primitives.empty()) {
    // Each step runs only if the one before succeeded, so the first failure is the one returned.
    // Capacity is one query per triangle.
    Status status = AllocateGridAndQueries(scene);
    if (status.ok()) status = EnsureQueryCapacity(scene, static_cast<int>(triangles.size() / 9));
    if (status.ok()) status = EnterTriangles(organs, triangles, scene, primitives);
    if (!status.ok()) return status;
  } else {
    // The grid and its trace structure stay; the last step's list has the room.
    scene.queries.count = 0;
  }
  // `next` pairs query i with primitives[i]. This relies on the organs and their triangles being
  // unchanged since `primitives` was filled, in the same organ-then-triangle order.
  std::size_t next = 0;
  for (std::size_t o = 0; o < organs.size(); ++o) {
    for (std::size_t t = 0; t < organs[o].triangle_count; ++t) {
      // The group is the organ's index; TakeOrganAnswer and Balance read it back through
      // module_id.
      Query& query = StartQuery(scene, 0, static_cast<int>(o), parameters);
      query.primitive = primitives[next++];
      // Emission is set only when rays come from objects.
      if (scene.settings.rays_from_objects)
        SetTriangleEmission(scene.settings, *query.primitive, query);
      CommitQuery(scene);
    }
  }
  return {};
}

}  // namespace lumvera
