// The tracing structure: a uniform grid of its own over the domain, each cell
// a run of candidate packets that hold the intersection data of the
// primitives listed there. It is built from the grid once the scene of a step
// is complete; the ray walk only reads it.
#pragma once

#include <cstdint>
#include <vector>

#include "geometry/candidate_packet.h"

struct Grid;
struct Primitive;

// The primitives are grouped four to a packet by where they lie, so that a
// ray tests four neighbours at once; each primitive is stored once.
struct TraceGrid {
  // The cells the walk steps through. The domain is the grid's; the number
  // of cells along each axis is chosen from the scene (see TraceResolution).
  std::int32_t size[3];
  std::int32_t grid_size[3];  // the grid's own cells, which messages count in
  float position[3];
  float domain_size[3];
  double cell_size[3];
  float half_cell[3];
  std::int32_t strides[3];
  float max_length;
  bool has_cells;  // false while the grid has no cell array: no ray is in it
  // Cell c lists packets items[offsets[c]] .. items[offsets[c + 1] - 1]: every
  // packet holding a primitive whose box, widened by GRID_MARGIN, touches it.
  std::vector<std::uint32_t> offsets;
  std::vector<std::uint32_t> items;
  // Packet k is bounds[k], planes[k] and outlines[k].
  std::vector<PacketBounds> bounds;
  std::vector<PacketPlanes> planes;
  std::vector<PacketOutlines> outlines;
  // Record r is the primitive primitives[r], the r-th entered into the grid;
  // lanes name records by index.
  std::vector<Primitive*> primitives;
};

// The number of cells along each axis the walk uses for `count` primitives
// whose boxes, within the domain, average `mean_extent` on each axis: cells
// about as large as the primitives, at most a few per primitive.
void TraceResolution(const Grid& grid, std::size_t count, const double mean_extent[3],
                     std::int32_t size[3]);

// Builds the tracing structure of the grid: every primitive entered since its
// cells were last emptied, its packet listed in exactly the cells that its
// box, widened by GRID_MARGIN, touches. With `size` null the cells are chosen
// by TraceResolution, otherwise `size` gives them.
void BuildTraceGrid(const Grid& grid, TraceGrid& out, const std::int32_t* size = nullptr);

// The process's tracing structure for the grid, built anew only when the grid
// or its primitives changed since it was last built.
const TraceGrid& CurrentTraceGrid(const Grid& grid);

// Frees the process's tracing structure.
void FreeTraceGrid();
