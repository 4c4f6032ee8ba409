// The uniform voxel grid over the domain: the domain and its cells, which
// decide where a ray may start, every primitive entered in order, and the box
// and sphere of all of them.
#pragma once

#include <cstdint>
#include <vector>

#include "lumvera/message.h"

namespace lumvera {

struct FieldSettings;
struct Primitive;
struct PrimitiveList;

// Widening of a primitive's box before it is mapped to cells.
constexpr double GRID_MARGIN = 0.0001;

struct Grid {
  std::int32_t grid_size[3];  // cells along x, y, z
  float domain_size[3];
  float position[3];  // lowest corner of the domain
  float bbox_min[3];  // box of every primitive entered since PrepareGrid
  float bbox_max[3];
  float sphere_center[3];  // sphere around every vertex entered
  float sphere_radius;     // -1 while no vertex has been entered
  float max_length;        // longer than any path through the domain
  double cell_size[3];
  std::int32_t strides[3];  // 1, nx, nx*ny: cell (x, y, z) is x + y*nx + z*nx*ny
  float half_cell[3];
  // False until the scene's grid is set up for a step: no ray is in it.
  bool ready;
  // Every primitive entered since the grid was last emptied, in the order
  // entered: the tracing structure is built from it.
  std::vector<Primitive*> entries;
  // Raised by every change to the grid's geometry or entries, so that the
  // tracing structure knows when it must be built again.
  std::uint64_t generation;
};

// Derived fields from grid_size, domain_size and position; empties the box
// and the sphere.
void PrepareGrid(Grid& grid);

// The inclusive cell range of a box widened by GRID_MARGIN on each axis, its
// upper end taken to the ceiling so that a primitive also reaches the next
// cell upward; clamped to the grid from the near side only: a box beyond the
// domain gets low > high on that axis.
void CellRange(const Grid& grid, const float box[6], int low[3], int high[3]);

// Grows the box and sphere by the primitive and, once the grid is ready,
// enters it. The settings decide what is said on the way.
void AddToGrid(const FieldSettings& settings, const MessageSink& messages, Grid& grid,
               Primitive* prim);

// Empties the grid's entries and enters every primitive of the obstacles.
void FillGrid(const FieldSettings& settings, const MessageSink& messages, Grid& grid,
              const PrimitiveList& obstacles);

// Opens the grid for a step (ready, no entries) or closes it.
void OpenGrid(Grid& grid);
void CloseGrid(Grid& grid);

// Number of cells, nx*ny*nz.
inline std::int64_t GridCellCount(const Grid& grid) {
  return static_cast<std::int64_t>(grid.grid_size[0]) * grid.grid_size[1] * grid.grid_size[2];
}

}  // namespace lumvera
