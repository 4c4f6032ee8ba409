// The tracing structure: the grid's cells as one offsets array over one index
// array, and per primitive an intersection record. It is built from the grid
// once the scene of a step is complete; the ray walk only reads it.
#pragma once

#include <cstdint>
#include <vector>

#include "geometry/intersect.h"

struct Grid;
struct Primitive;

struct TraceGrid {
  // The grid's geometry, copied so that a walk needs nothing else.
  std::int32_t size[3];
  float position[3];
  float domain_size[3];
  double cell_size[3];
  float half_cell[3];
  std::int32_t strides[3];
  float max_length;
  bool has_cells;  // false while the grid has no cell array: no ray is in it
  // Cell c lists items[offsets[c]] .. items[offsets[c + 1] - 1]: record
  // indices, the primitive entered last first, as in the grid's chains.
  std::vector<std::uint32_t> offsets;
  std::vector<std::uint32_t> items;
  std::vector<IntersectionRecord> records;
  std::vector<Primitive*> primitives;  // record r describes primitives[r]
};

// Builds the tracing structure of the grid: every primitive entered since its
// cells were last emptied, each listed in exactly the cells that its box,
// widened by GRID_MARGIN, touches.
void BuildTraceGrid(const Grid& grid, TraceGrid& out);

// The process's tracing structure for the grid, built anew only when the grid
// or its primitives changed since it was last built.
const TraceGrid& CurrentTraceGrid(const Grid& grid);

// Frees the process's tracing structure.
void FreeTraceGrid();
