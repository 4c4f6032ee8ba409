// Many organs given in one call over one array of vertices: checked all
// together, then each organ's faces gathered and added as AddOrgan adds one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "lumvera/scene_organs.h"

namespace lumvera {

// What the caller gives: face f is of organ organ_of_face[f]; names, tops
// and bottoms hold organ_count values each (names may be null).
struct OrganBatch {
  const float* vertices;
  std::size_t vertex_count;
  const std::int32_t* faces;
  std::size_t face_count;
  int corners_per_face;
  const std::int32_t* organ_of_face;
  std::size_t organ_count;
  const std::string* names;
  const int* tops;
  const int* bottoms;
};

// Organ o's name: its given one, or "organ<index>" with the index it gets
// after first_index.
std::string BatchOrganName(const OrganBatch& batch, std::size_t o, std::size_t first_index);

// Why the batch cannot be added ("" when it can), in AddOrgan's words with the
// faces and vertices numbered as given in the batch.
std::string OrganBatchProblem(const OrganBatch& batch, std::size_t first_index, int material_count);

// Appends the organs, in the order of their numbers: each with its faces in
// their given order, over its own vertices (those its faces name, in the
// order of their indices).
void AddOrganBatch(const OrganBatch& batch, std::vector<SceneOrgan>& organs,
                   std::vector<float>& triangles);

}  // namespace lumvera
