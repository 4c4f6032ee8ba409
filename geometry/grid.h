// The uniform voxel grid over the domain: per cell a chain of the primitives
// whose bounding boxes reach into it, and the box and sphere of all of them.
#pragma once

#include <cstdint>
#include <vector>

struct Primitive;

// Widening of a primitive's box before it is mapped to cells.
constexpr double GRID_MARGIN = 0.0001;

struct LeafItem {
  Primitive* prim;  // owned by its primitive list
  LeafItem* next;
};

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
  // nx*ny*nz chain heads; cell (x, y, z) is x + y*nx + z*nx*ny. Made and freed
  // with AllocateGridCells / FreeGridCells below.
  LeafItem** cells;
  std::int32_t strides[3];  // 1, nx, nx*ny
  float half_cell[3];
};

// The one grid of the process.
extern Grid grid;

// Every primitive entered into the cells since they were last emptied, in the
// order entered: the tracing structure is built from it.
extern std::vector<Primitive*> grid_entries;

// Raised by every change to the grid's geometry or cells, so that the tracing
// structure knows when it must be built again.
extern std::uint64_t grid_generation;

// Derived fields from grid_size, domain_size and position; empties the box
// and the sphere.
void PrepareGrid(Grid& grid);

// A new item with prim at the front of the chain.
void AddLeafItem(LeafItem** head, Primitive* prim);

// How the upper end of a box maps to cells: the chains take the ceiling, so
// that a primitive also enters the next cell upward; the tracing structure
// takes exactly the cells the box touches.
enum CellRangeRule { CELL_RANGE_INCLUSIVE_CEILING, CELL_RANGE_EXACT };

// The inclusive cell range of a box widened by GRID_MARGIN on each axis,
// clamped to the grid from the near side only: a box beyond the domain gets
// low > high on that axis.
void CellRange(const Grid& grid, const float box[6], CellRangeRule rule, int low[3], int high[3]);

// The same over `size` cells of the domain from `position` of `domain_size`.
void CellRange(const float position[3], const float domain_size[3], const std::int32_t size[3],
               const float box[6], CellRangeRule rule, int low[3], int high[3]);

// Grows the box and sphere by the primitive and enters it into every cell of
// its range.
void AddToGrid(Grid& grid, Primitive* prim);

// Empties every chain head (without freeing items) and enters every
// primitive of file_primitives.
void FillGrid(Grid& grid);

// The cell array: AllocateGridCells frees any old array with its chains and
// makes a new one of empty heads (returns false when memory runs out, leaving
// cells null); FreeGridCells frees every leaf item of every chain, then the
// array. Both are what the field's AllocateGridAndQueries/FreeGridAndQueries
// call, and what tests use directly. Leaf items are pooled: nothing else may
// free one, and they all go with FreeGridCells.
bool AllocateGridCells(Grid& grid);
void FreeGridCells(Grid& grid);

// Number of cells, nx*ny*nz.
inline std::int64_t GridCellCount(const Grid& grid) {
  return static_cast<std::int64_t>(grid.grid_size[0]) * grid.grid_size[1] * grid.grid_size[2];
}
