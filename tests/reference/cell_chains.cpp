// The reference chains, cell range and ray-primitive test.
#include "tests/reference/cell_chains.h"

#include <cmath>
#include <limits>

#include "geometry/intersect.h"
#include "geometry/primitive.h"

namespace lumvera {

namespace {

// Values at or beyond the int limits, and NaN, fail these comparisons and clamp to one inside the
// limit, so the cast below never overflows; a NaN end is then overridden by CellRange.
int ToCellIndex(double value) {
  if (!(value > std::numeric_limits<int>::min())) return std::numeric_limits<int>::min() + 1;
  if (!(value < std::numeric_limits<int>::max())) return std::numeric_limits<int>::max() - 1;
  return static_cast<int>(value);
}

}  // namespace

void CellRange(const float position[3], const float domain_size[3], const std::int32_t size[3],
               const float box[6], CellRangeRule rule, int low[3], int high[3]) {
  for (int c = 0; c < 3; c++) {
    const double extent = domain_size[c];
    const double cells = size[c];
    // Example: a domain of 10 over 20 cells whose widened box top is at 2.15 gives top = 4.3, so
    // the ceiling rule takes cell 5 and the exact rule cell 4.
    const double lo = std::floor((box[c] - GRID_MARGIN - position[c]) / extent * cells);
    const double top = (box[c + 3] + GRID_MARGIN - position[c]) / extent * cells;
    const double hi = rule == CELL_RANGE_INCLUSIVE_CEILING ? std::ceil(top) : std::floor(top);
    // Clamping only low below and high above keeps a box wholly outside the grid empty: low ends
    // up above high on that axis.
    low[c] = lo < 0.0 ? 0 : ToCellIndex(lo);
    high[c] = hi >= size[c] ? size[c] - 1 : ToCellIndex(hi);
    // A NaN at either end empties that axis, and so the whole range.
    if (std::isnan(lo) || std::isnan(hi)) high[c] = low[c] - 1;
  }
}

void BuildCellChains(const Grid& grid, CellChains& chains) {
  // Every head starts null and the old items are dropped, so a rebuild starts from nothing.
  chains.cells.assign(static_cast<std::size_t>(GridCellCount(grid)), nullptr);
  chains.items.clear();
  for (Primitive* prim : grid.entries) {
    float box[6];
    PrimitiveBounds(*prim, box);
    int low[3], high[3];
    CellRange(grid.position, grid.domain_size, grid.grid_size, box, CELL_RANGE_INCLUSIVE_CEILING,
              low, high);
    for (int z = low[2]; z <= high[2]; z++)
      for (int y = low[1]; y <= high[1]; y++)
        for (int x = low[0]; x <= high[0]; x++) {
          // The index is summed in 64 bits so large strides cannot overflow int.
          LeafItem*& head =
              chains
                  .cells[static_cast<std::size_t>(static_cast<std::int64_t>(x) * grid.strides[0] +
                                                  static_cast<std::int64_t>(y) * grid.strides[1] +
                                                  static_cast<std::int64_t>(z) * grid.strides[2])];
          // A deque's push_back leaves the addresses of earlier items valid, so the chain pointers
          // stay good; the new item links to the old head, so the last entered comes first.
          chains.items.push_back({prim, head});
          head = &chains.items.back();
        }
  }
}

float IntersectPrimitive(const float origin[3], const float direction[3], float max_t,
                         const Primitive* primitive, float normal_out[3]) {
  if (primitive == nullptr) return -1.0f;
  const IntersectionRecord record = MakeIntersectionRecord(*primitive);
  float t;
  if (!MeetsOutline(origin, direction, max_t, record, &t)) return -1.0f;
  // Written for every point in the outline, the one at t = 0 included.
  for (int i = 0; i < 3; ++i) normal_out[i] = record.normal[i];
  // A ray starting on the primitive (t = 0) counts as a miss, though the normal has been written.
  return t > 0.0f ? t : -1.0f;
}

}  // namespace lumvera
