// Test reference: the grid's cell chains as the ray walk once read them (per
// cell the primitives whose boxes reach into it, the last entered first), the
// exact cell range of a box, and the ray-primitive test one primitive at a
// time. The tracing structure is checked against them.
#pragma once

#include <cstdint>
#include <deque>
#include <vector>

#include "geometry/grid.h"

namespace lumvera {

struct Primitive;

struct LeafItem {
  Primitive* prim;  // owned by its primitive list
  LeafItem* next;
};

struct CellChains {
  std::vector<LeafItem*> cells;  // nx*ny*nz chain heads; cell (x, y, z) is x + y*nx + z*nx*ny
  std::deque<LeafItem> items;
};

// How the upper end of a box maps to cells: the chains take the ceiling, so
// that a primitive also enters the next cell upward; the exact rule takes the
// cells the box touches.
enum CellRangeRule { CELL_RANGE_INCLUSIVE_CEILING, CELL_RANGE_EXACT };

// The inclusive cell range of a box widened by GRID_MARGIN on each axis over
// `size` cells of the domain from `position` of `domain_size`, clamped from
// the near side only.
void CellRange(const float position[3], const float domain_size[3], const std::int32_t size[3],
               const float box[6], CellRangeRule rule, int low[3], int high[3]);

// The chains of every primitive entered into the grid, in the order entered.
void BuildCellChains(const Grid& grid, CellChains& chains);

// The ray parameter t (in units of direction's length) where the ray meets the
// primitive, or -1 when it misses, when t is 0 or when t > max_t. On a hit in
// the outline, normal_out receives the primitive's stored normal.
float IntersectPrimitive(const float origin[3], const float direction[3], float max_t,
                         const Primitive* primitive, float normal_out[3]);

}  // namespace lumvera
