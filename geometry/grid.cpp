// The voxel grid: derived values, the mapping of a primitive's box to cells,
// the entries and the refill with the obstacles.
#include "geometry/grid.h"

#include <cmath>
#include <cstdio>
#include <limits>

#include "geometry/primitive.h"
#include "model/message.h"
#include "model/settings.h"

namespace lumvera {

namespace {

// A cell coordinate as an int, kept inside the int range so that far-away
// boxes convert safely; their range stays empty all the same.
int ToCellIndex(double value) {
  if (!(value > std::numeric_limits<int>::min())) return std::numeric_limits<int>::min() + 1;
  if (!(value < std::numeric_limits<int>::max())) return std::numeric_limits<int>::max() - 1;
  return static_cast<int>(value);
}

}  // namespace

void PrepareGrid(Grid& grid) {
  ++grid.generation;
  grid.strides[0] = 1;
  grid.strides[1] = grid.grid_size[0];
  grid.strides[2] = grid.grid_size[0] * grid.grid_size[1];
  for (int c = 0; c < 3; c++) {
    grid.half_cell[c] = grid.domain_size[c] * 0.5f / static_cast<float>(grid.grid_size[c]);
    // An inverted box, so that the first primitive sets both corners.
    grid.bbox_min[c] = grid.position[c] + grid.domain_size[c];
    grid.bbox_max[c] = grid.position[c];
    grid.sphere_center[c] = 0.0f;
    grid.cell_size[c] = static_cast<double>(grid.domain_size[c]) / grid.grid_size[c];
  }
  grid.sphere_radius = -1.0f;
  grid.max_length = (grid.domain_size[0] + grid.domain_size[1] + grid.domain_size[2]) * 2.0f;
}

void CellRange(const Grid& grid, const float box[6], int low[3], int high[3]) {
  for (int c = 0; c < 3; c++) {
    // The range is not clamped from the far side: a box wholly beyond the
    // domain gets low > high and enters no cell.
    const double extent = grid.domain_size[c];
    const double cells = grid.grid_size[c];
    const double lo = std::floor((box[c] - GRID_MARGIN - grid.position[c]) / extent * cells);
    const double hi = std::ceil((box[c + 3] + GRID_MARGIN - grid.position[c]) / extent * cells);
    low[c] = lo < 0.0 ? 0 : ToCellIndex(lo);
    high[c] = hi >= grid.grid_size[c] ? grid.grid_size[c] - 1 : ToCellIndex(hi);
    if (std::isnan(lo) || std::isnan(hi)) high[c] = low[c] - 1;  // no usable box: no cell
  }
}

void AddToGrid(const FieldSettings& settings, const MessageSink& messages, Grid& grid,
               Primitive* prim) {
  float box[6];
  PrimitiveBox(settings, messages, *prim, box, grid);
  if (settings.verbose)
    Tell(messages, MessageLevel::PROGRESS, "Primitive bbox: (%g,%g,%g) to (%g,%g,%g)\n", box[0],
         box[1], box[2], box[3], box[4], box[5]);

  for (int c = 0; c < 3; c++) {
    if (box[c] < grid.bbox_min[c]) grid.bbox_min[c] = box[c];
    if (box[c + 3] > grid.bbox_max[c]) grid.bbox_max[c] = box[c + 3];
  }
  if (settings.verbose) {
    int low[3];
    int high[3];
    CellRange(grid, box, low, high);
    Tell(messages, MessageLevel::PROGRESS, "Primitive range: x:%d-%d; y:%d-%d; z:%d-%d\n", low[0],
         high[0], low[1], high[1], low[2], high[2]);
  }
  if (!grid.ready) return;
  grid.entries.push_back(prim);
  ++grid.generation;
}

void FillGrid(const FieldSettings& settings, const MessageSink& messages, Grid& grid,
              const PrimitiveList& obstacles) {
  if (settings.verbose) Tell(messages, MessageLevel::PROGRESS, "Start filling the grid.\n");
  grid.entries.clear();
  ++grid.generation;
  for (PrimitiveBlock* block = obstacles.first; block != nullptr; block = block->next)
    for (int i = 0; i < block->count; i++) AddToGrid(settings, messages, grid, &block->prims[i]);
  if (settings.verbose) Tell(messages, MessageLevel::PROGRESS, "Grid filled.\n");
}

void OpenGrid(Grid& grid) {
  grid.ready = true;
  grid.entries.clear();
  ++grid.generation;
}

void CloseGrid(Grid& grid) {
  grid.ready = false;
  grid.entries.clear();
  grid.entries.shrink_to_fit();
  ++grid.generation;
}

}  // namespace lumvera
