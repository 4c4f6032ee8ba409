// Primitives: the flat triangles and four-sided polygons of the scene, the
// block lists that hold them, and the builders that make them from modules.
#pragma once

#include <cstdint>

#include "comm/comm_module.h"
#include "geometry/matrix.h"
#include "model/settings.h"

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
  // Entries of field_settings.material_table: [0] top side, [1] bottom side.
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

// Obstacles of the primitive file, kept for the whole run.
extern PrimitiveList file_primitives;
// Primitives built from the master's modules, dropped at every rebuild.
extern PrimitiveList field_primitives;

// Frees every block of field_primitives and gives it one empty block.
void ResetFieldPrimitives();
// The same for file_primitives, then for field_primitives.
void ResetAllPrimitives();
// Frees every block of both lists and leaves them empty (shut-down).
void FreeAllPrimitives();

// Appends one primitive made of n floats (9 or 12) to a list that has been
// reset; computes its normal and axis. Returns 1. More than 12 floats end the
// process.
int AddPrimitive(std::uint8_t type, int n, PrimitiveList& list, const float* values);

// The primitive stored last in the list, or null when the list holds none.
Primitive* LastPrimitive(const PrimitiveList& list);

// Rows: up, heading, heading x up, position; places a module's primitive.
void TurtleMatrix(const TurtleState& turtle, Matrix4 out);

// The triangle ('T') or rhombus ('P') that the module stands for at the
// turtle, stored in field_primitives and entered into the grid; null for any
// other symbol, fewer than two parameters or a zero size (top and bottom are
// then left alone). top and bottom get the zero-based material numbers of the
// third and fourth parameters, -1 when absent.
Primitive* AddModulePrimitive(Grid& grid, const TurtleState& turtle, const CommModule& module,
                              int* top, int* bottom);

// A triangle given by nine world coordinates, stored in field_primitives and
// entered into the grid. top and bottom get the zero-based material numbers
// from parameters k and k + 1 of the following module, -1 when absent.
Primitive* AddTriangleByVertices(Grid& grid, const float vertices[9], const CommModule& following,
                                 int k, int* top, int* bottom);

// box = lowest corner x, y, z then highest corner. Warns about vertices
// outside the domain and grows the grid's bounding sphere by every vertex.
void PrimitiveBox(const Primitive& prim, float box[6], Grid& grid);

// The number of vertices of the primitive's type: 4, 3, or 0 for a type no
// builder makes.
int PrimitiveCorners(const Primitive& prim);

// The box of PrimitiveBox without its messages and without touching the
// grid; false (and an inverted, infinite box) for a type of 0 corners.
bool PrimitiveBounds(const Primitive& prim, float box[6]);
