// Primitives: the flat triangles and four-sided polygons of the scene, and the
// block lists that hold them.
#pragma once

#include <cstdint>

#include "lumvera/message.h"
#include "lumvera/status.h"
#include "model/settings.h"

namespace lumvera {

struct Grid;

constexpr std::uint8_t PRIM_POLYGON = 1;    // four vertices
constexpr std::uint8_t PRIM_TRIANGLE = 15;  // three vertices
constexpr int MAX_PRIMITIVE_FLOATS = 12;
constexpr int PRIMITIVES_PER_BLOCK = 500;

struct Primitive {
  std::uint8_t type;
  float intensity[MAX_SPECTRUM_SAMPLES];  // light absorbed per spectrum sample
  float vertices[MAX_PRIMITIVE_FLOATS];   // vertex k at 3k..3k+2, world coordinates
  float normal[3];                        // unit; zero for a degenerate primitive
  std::uint8_t axis;                      // coordinate dropped by the inside test
  // Entries of the settings' material_table: [0] top side, [1] bottom side.
  const Material* materials[2];
};

// Records never move once stored, so leaf items and queries may point at them.
struct PrimitiveBlock {
  Primitive prims[PRIMITIVES_PER_BLOCK];
  std::int32_t count;
  std::int32_t index;  // number of the block in its chain, 0 for the first
  PrimitiveBlock* next;
};

// Empty (no blocks) until it is reset; new primitives go to the current block.
struct PrimitiveList {
  PrimitiveBlock* first;
  PrimitiveBlock* current;
};

// Frees every block of the list and gives it one empty block; false when
// memory runs out (the list is then empty).
bool ResetPrimitiveList(PrimitiveList& list);
// Frees every block of the list and leaves it empty.
void FreePrimitiveList(PrimitiveList& list);

// Empties the list but keeps its blocks, which new primitives fill again in
// order: a scene rebuilt step after step about as big touches no new memory.
void RewindPrimitiveList(PrimitiveList& list);

// Appends one primitive made of n floats (9 or 12) to a list; computes its
// normal and axis, and gives both sides the settings' first material. Fails,
// storing nothing, with more than 12 floats or when memory runs out.
Status AddPrimitive(const FieldSettings& settings, const MessageSink& messages, std::uint8_t type,
                    int n, PrimitiveList& list, const float* values);

// The primitive stored last in the list, or null when the list holds none.
Primitive* LastPrimitive(const PrimitiveList& list);

// box = lowest corner x, y, z then highest corner. Warns about vertices
// outside the domain and grows the grid's bounding sphere by every vertex.
void PrimitiveBox(const FieldSettings& settings, const MessageSink& messages, const Primitive& prim,
                  float box[6], Grid& grid);

// The number of vertices of the primitive's type: 4, 3, or 0 for a type no
// builder makes.
int PrimitiveCorners(const Primitive& prim);

// The box of PrimitiveBox without its messages and without touching the
// grid; false (and an inverted, infinite box) for a type of 0 corners.
bool PrimitiveBounds(const Primitive& prim, float box[6]);

}  // namespace lumvera
