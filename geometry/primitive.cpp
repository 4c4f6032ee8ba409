// Primitives, their block lists, the builders from modules and the bounding
// box and sphere of each primitive.
#include "geometry/primitive.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

#include "geometry/grid.h"
#include "geometry/vector.h"
#include "model/message.h"

namespace lumvera {

namespace {

constexpr const char* NO_MEMORY_FOR_PRIMITIVES = "Not enough memory for array of primitives!";

// Null when memory runs out.
PrimitiveBlock* NewBlock(std::int32_t index) {
  PrimitiveBlock* block = static_cast<PrimitiveBlock*>(std::malloc(sizeof(PrimitiveBlock)));
  if (block == nullptr) return nullptr;
  block->count = 0;
  block->index = index;
  block->next = nullptr;
  return block;
}

}  // namespace

void FreePrimitiveList(PrimitiveList& list) {
  PrimitiveBlock* block = list.first;
  while (block != nullptr) {
    PrimitiveBlock* next = block->next;
    std::free(block);
    block = next;
  }
  list.first = nullptr;
  list.current = nullptr;
}

void RewindPrimitiveList(PrimitiveList& list) {
  for (PrimitiveBlock* block = list.first; block != nullptr; block = block->next) block->count = 0;
  list.current = list.first;
}

bool ResetPrimitiveList(PrimitiveList& list) {
  FreePrimitiveList(list);
  list.first = NewBlock(0);
  list.current = list.first;
  return list.first != nullptr;
}

Status AddPrimitive(const FieldSettings& settings, const MessageSink& messages, std::uint8_t type,
                    int n, PrimitiveList& list, const float* values) {
  // A list never reset gets its first block.
  if (list.current == nullptr && !ResetPrimitiveList(list))
    return Failure(StatusCode::OUT_OF_MEMORY, NO_MEMORY_FOR_PRIMITIVES);
  if (list.current->count == PRIMITIVES_PER_BLOCK) {
    // A rewound list fills the blocks it kept before it makes new ones.
    PrimitiveBlock* block = list.current->next;
    if (block == nullptr) {
      block = NewBlock(list.current->index + 1);
      if (block == nullptr) return Failure(StatusCode::OUT_OF_MEMORY, NO_MEMORY_FOR_PRIMITIVES);
      list.current->next = block;
    }
    list.current = block;
  }
  if (n > MAX_PRIMITIVE_FLOATS)
    return Failure(StatusCode::OUT_OF_MEMORY,
                   "Not enough memory for " + std::to_string(n) + " floats!");
  Primitive& prim = list.current->prims[list.current->count];
  std::memset(&prim, 0, sizeof prim);
  if (n > 0) std::memcpy(prim.vertices, values, static_cast<std::size_t>(n) * sizeof(float));

  const float* p = prim.vertices;
  const float edge1[3] = {p[3] - p[0], p[4] - p[1], p[5] - p[2]};
  const float edge2[3] = {p[6] - p[0], p[7] - p[1], p[8] - p[2]};
  CrossProduct(edge1, edge2, prim.normal);
  Normalize(prim.normal);
  // The inside test drops the coordinate in which the primitive is widest
  // across; a zero normal picks none and is never hit anyway.
  prim.axis = 2;
  for (int c = 2; c >= 0; c--) {
    if (std::fabs(prim.normal[c]) > 0.5f) {
      prim.axis = static_cast<std::uint8_t>(c);
      break;
    }
  }
  prim.type = type;
  prim.materials[0] = &settings.material_table[0];
  prim.materials[1] = &settings.material_table[0];

  if (settings.verbose) {
    // One message for the whole line, as it was printed in pieces.
    std::string line = " " + std::to_string(n) + " parameter(s) read:";
    char number[32];
    for (int i = 0; i < n; i++) {
      std::snprintf(number, sizeof number, " %g", values[i]);
      line += number;
    }
    Tell(messages, MessageLevel::PROGRESS, "%s\n", line.c_str());
  }
  list.current->count++;
  return {};
}

Primitive* LastPrimitive(const PrimitiveList& list) {
  if (list.current == nullptr || list.current->count == 0) return nullptr;
  return &list.current->prims[list.current->count - 1];
}

int PrimitiveCorners(const Primitive& prim) {
  if (prim.type == PRIM_POLYGON) return 4;
  if (prim.type == PRIM_TRIANGLE) return 3;
  return 0;
}

namespace {

// The lowest corner and the size on each axis of a primitive with `corners`
// vertices.
void LowestAndSize(const Primitive& prim, int corners, float lowest[3], float size[3]) {
  const float* v = prim.vertices;
  for (int c = 0; c < 3; c++) {
    float lo = v[c];
    float hi = v[c];
    for (int k = 1; k < corners; k++) {
      if (v[3 * k + c] < lo) lo = v[3 * k + c];
      if (v[3 * k + c] > hi) hi = v[3 * k + c];
    }
    lowest[c] = lo;
    size[c] = hi - lo;
  }
}

}  // namespace

bool PrimitiveBounds(const Primitive& prim, float box[6]) {
  const int corners = PrimitiveCorners(prim);
  if (corners == 0) {
    // An inverted, infinite box enters no cell and grows neither the scene's
    // box nor its sphere.
    for (int c = 0; c < 3; c++) {
      box[c] = std::numeric_limits<float>::infinity();
      box[c + 3] = -std::numeric_limits<float>::infinity();
    }
    return false;
  }
  float lowest[3];
  float size[3];
  LowestAndSize(prim, corners, lowest, size);
  // The highest corner is the lowest plus the size: in single precision that
  // need not be the highest vertex itself, and the grid has always used it.
  for (int c = 0; c < 3; c++) {
    box[c] = lowest[c];
    box[c + 3] = lowest[c] + size[c];
  }
  return true;
}

void PrimitiveBox(const FieldSettings& settings, const MessageSink& messages, const Primitive& prim,
                  float box[6], Grid& grid) {
  if (!PrimitiveBounds(prim, box)) {
    // No builder makes another type.
    Tell(messages, MessageLevel::WARNING,
         "Cannot determine the bounding box of primitive of type %d\n", prim.type);
    return;
  }
  const int num_vertices = PrimitiveCorners(prim);
  const float* v = prim.vertices;

  for (int k = 0; k < num_vertices; k++) {
    for (int c = 0; c < 3; c++) {
      if (v[3 * k + c] < grid.position[c])
        Tell(messages, MessageLevel::WARNING,
             "WARNING! %d-th coordinate of %d-th vertex is  below the grid interval!\n", c + 1,
             k + 1);
      if (v[3 * k + c] > grid.position[c] + grid.domain_size[c])
        Tell(messages, MessageLevel::WARNING,
             "WARNING! %d-th coordinate of %d-th vertex is  above the grid interval!\n", c + 1,
             k + 1);
    }
  }

  const bool verbose = settings.verbose != 0;
  for (int k = 0; k < num_vertices; k++) {
    const float* p = v + 3 * k;
    if (grid.sphere_radius < 0.0f) {
      for (int c = 0; c < 3; c++) grid.sphere_center[c] = p[c];
      grid.sphere_radius = 0.0f;
    } else {
      float d[3] = {p[0] - grid.sphere_center[0], p[1] - grid.sphere_center[1],
                    p[2] - grid.sphere_center[2]};
      if (verbose) Tell(messages, MessageLevel::PROGRESS, "vec= (%g,%g,%g)\n", d[0], d[1], d[2]);
      const float length_sq = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
      if (!(length_sq > grid.sphere_radius * grid.sphere_radius)) {
        if (verbose) Tell(messages, MessageLevel::PROGRESS, "The same bounding sphere\n");
        continue;
      }
      // The new sphere encloses the old one and touches the vertex.
      const float length = std::sqrt(length_sq);
      const float delta = (length - grid.sphere_radius) * 0.5f;
      grid.sphere_radius += delta;
      for (int c = 0; c < 3; c++) grid.sphere_center[c] += d[c] / length * delta;
    }
    if (verbose)
      Tell(messages, MessageLevel::PROGRESS, "New bounding sphere: (%g,%g,%g) rad %g\n",
           grid.sphere_center[0], grid.sphere_center[1], grid.sphere_center[2], grid.sphere_radius);
  }

  if (verbose) {
    float lowest[3];
    float size[3];
    LowestAndSize(prim, num_vertices, lowest, size);
    Tell(messages, MessageLevel::PROGRESS,
         "Primitive's bbox in primitive's space: (%g,%g,%g) %gx%gx%g\n", lowest[0], lowest[1],
         lowest[2], size[0], size[1], size[2]);
  }
}

}  // namespace lumvera
