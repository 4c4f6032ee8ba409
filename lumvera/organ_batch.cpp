// Many organs in one call: one pass to check, one to group the faces by organ
// and give each organ the vertices it names.
#include "lumvera/organ_batch.h"

#include <algorithm>
#include <cmath>

#include "specification/material.h"

namespace lumvera {

namespace {

bool Finite(const float* vertex) {
  return std::isfinite(vertex[0]) && std::isfinite(vertex[1]) && std::isfinite(vertex[2]);
}

template <typename T>
void ReserveAtLeast(std::vector<T>& items, std::size_t size) {
  // Grows to at least double the old capacity, so a run of calls copies the array only a
  // logarithmic number of times.
  if (size > items.capacity()) items.reserve(std::max(size, 2 * items.capacity()));
}

// The faces of each organ, grouped in the order of the organs and keeping
// their order within each: first[o] to first[o + 1] into the returned list.
std::vector<std::size_t> GroupFaces(const OrganBatch& batch, std::vector<std::size_t>& first) {
  // Counting sort: count each organ's faces one slot ahead, then prefix-sum, so that first[o] is
  // where organ o starts. For example, organ_of_face {1, 0, 1} with two organs gives first {0, 1,
  // 3} and grouped {1, 0, 2}. Each organ number must be below organ_count, as OrganBatchProblem
  // checks.
  first.assign(batch.organ_count + 1, 0);
  for (std::size_t f = 0; f < batch.face_count; ++f) ++first[batch.organ_of_face[f] + 1];
  for (std::size_t o = 0; o < batch.organ_count; ++o) first[o + 1] += first[o];
  std::vector<std::size_t> next(first.begin(), first.end() - 1);
  std::vector<std::size_t> grouped(batch.face_count);
  for (std::size_t f = 0; f < batch.face_count; ++f) grouped[next[batch.organ_of_face[f]]++] = f;
  return grouped;
}

}  // namespace

std::string BatchOrganName(const OrganBatch& batch, std::size_t o, std::size_t first_index) {
  return batch.names != nullptr ? batch.names[o] : "organ" + std::to_string(first_index + o);
}

std::string OrganBatchProblem(const OrganBatch& batch, std::size_t first_index,
                              int material_count) {
  const int corners = batch.corners_per_face;
  if (corners != 3 && corners != 4)
    return "faces must have 3 or 4 corners, not " + std::to_string(corners);
  const auto organ_problem = [&](std::size_t o, const std::string& problem) {
    return "organ '" + BatchOrganName(batch, o, first_index) + "': " + problem;
  };
  for (std::size_t f = 0; f < batch.face_count; ++f) {
    const std::int32_t organ = batch.organ_of_face[f];
    const std::string of_organ =
        "face " + std::to_string(f) + " is of organ " + std::to_string(organ);
    // The sign is tested first so that a negative number never reaches the size_t cast below,
    // where it would look large.
    if (organ < 0) return of_organ + ": the organs are numbered from 0";
    if (static_cast<std::size_t>(organ) >= batch.organ_count)
      return of_organ + (batch.organ_count == 0 ? ", but there are no organs"
                                                : "; the organs are numbered 0 to " +
                                                      std::to_string(batch.organ_count - 1));
    // A bad vertex is reported here with the organ that names it; the later loop over all vertices
    // only catches vertices that no face names.
    for (int k = 0; k < corners; ++k) {
      const std::int32_t index = batch.faces[f * corners + k];
      if (index < 0 || static_cast<std::size_t>(index) >= batch.vertex_count)
        return organ_problem(organ, "face " + std::to_string(f) + " names vertex " +
                                        std::to_string(index) + " of " +
                                        std::to_string(batch.vertex_count));
      if (!Finite(batch.vertices + 3 * static_cast<std::size_t>(index)))
        return organ_problem(
            organ, "vertex " + std::to_string(index) + " has a coordinate that is not finite");
    }
  }
  // A vertex no face names is no organ's, but is refused as AddOrgan refuses it.
  for (std::size_t v = 0; v < batch.vertex_count; ++v) {
    if (!Finite(batch.vertices + 3 * v))
      return "vertex " + std::to_string(v) + " has a coordinate that is not finite";
  }
  for (std::size_t o = 0; o < batch.organ_count; ++o) {
    // Tops are checked before bottoms, and the first organ with a problem is the one reported.
    std::string problem = MaterialNumberProblem("top", batch.tops[o], material_count);
    if (problem.empty())
      problem = MaterialNumberProblem("bottom", batch.bottoms[o], material_count);
    if (!problem.empty()) return organ_problem(o, problem);
  }
  return "";
}

// Expects a batch that OrganBatchProblem passed, because GroupFaces and the vertex lookups index
// by the given numbers without checking them.
void AddOrganBatch(const OrganBatch& batch, std::vector<SceneOrgan>& organs,
                   std::vector<float>& triangles) {
  const std::size_t corners = static_cast<std::size_t>(batch.corners_per_face);
  std::vector<std::size_t> first;
  const std::vector<std::size_t> grouped = GroupFaces(batch, first);
  // Room for the batch, growing as push_back would, so that a loop of
  // batches copies the scene's arrays only now and then.
  ReserveAtLeast(organs, organs.size() + batch.organ_count);
  // Each face fans into corners - 2 triangles of 9 floats each, so a quad takes 18 floats.
  ReserveAtLeast(triangles, triangles.size() + batch.face_count * (corners - 2) * 9);
  // Every face has the same corner count, so one shared array sized for the whole batch covers any
  // organ's faces.
  const std::vector<std::uint32_t> counts(batch.face_count, static_cast<std::uint32_t>(corners));
  std::vector<std::int32_t> used;
  std::vector<std::int32_t> local;
  std::vector<float> own;
  // Taken before any push_back, so default names number organs by the index each one gets in
  // organs.
  const std::size_t first_index = organs.size();
  for (std::size_t o = 0; o < batch.organ_count; ++o) {
    const std::size_t face_count = first[o + 1] - first[o];
    used.clear();
    for (std::size_t g = first[o]; g < first[o + 1]; ++g) {
      const std::int32_t* face = batch.faces + grouped[g] * corners;
      used.insert(used.end(), face, face + corners);
    }
    // local keeps the corners in face order; used becomes the organ's sorted, distinct vertex
    // indices.
    local = used;
    std::sort(used.begin(), used.end());
    used.erase(std::unique(used.begin(), used.end()), used.end());
    // Renumbers each corner to its position in used. For example, corners {7, 3, 7, 9} give used
    // {3, 7, 9} and local {1, 0, 1, 2}.
    for (std::int32_t& index : local)
      index = static_cast<std::int32_t>(std::lower_bound(used.begin(), used.end(), index) -
                                        used.begin());
    own.clear();
    // Copies the organ's vertices in ascending original index, matching the numbering in local.
    for (const std::int32_t index : used) {
      const float* p = batch.vertices + 3 * static_cast<std::size_t>(index);
      own.insert(own.end(), p, p + 3);
    }
    const std::string name = BatchOrganName(batch, o, first_index);
    // The input points into name, own, local and counts, which are reused on the next pass, so it
    // is consumed by AddOrganTriangles before the loop goes on.
    const OrganInput input = {&name,         own.data(), used.size(),   local.data(),
                              counts.data(), face_count, batch.tops[o], batch.bottoms[o]};
    organs.push_back(AddOrganTriangles(input, triangles));
  }
}

}  // namespace lumvera
