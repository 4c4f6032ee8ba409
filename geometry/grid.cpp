// The voxel grid: derived values, the mapping of a primitive's box to cells,
// the cell chains and the refill with the obstacles.
#include "geometry/grid.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "geometry/primitive.h"
#include "model/settings.h"

Grid grid;
std::vector<Primitive*> grid_entries;
std::uint64_t grid_generation = 0;

namespace {

// Leaf items are handed out from chunks: entering a primitive costs no
// allocation per cell, and freeing the grid frees a few chunks instead of
// every item. The chunks belong to the one cell array of the process.
constexpr int LEAF_ITEMS_PER_CHUNK = 4096;

struct LeafChunk {
  LeafChunk* next;
  int used;
  LeafItem items[LEAF_ITEMS_PER_CHUNK];
};

LeafChunk* leaf_chunks = nullptr;

// A cell coordinate as an int, kept inside the int range so that far-away
// boxes convert safely; their range stays empty all the same.
int ToCellIndex(double value) {
  if (!(value > std::numeric_limits<int>::min())) return std::numeric_limits<int>::min() + 1;
  if (!(value < std::numeric_limits<int>::max())) return std::numeric_limits<int>::max() - 1;
  return static_cast<int>(value);
}

}  // namespace

void PrepareGrid(Grid& grid) {
  ++grid_generation;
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

void AddLeafItem(LeafItem** head, Primitive* prim) {
  if (leaf_chunks == nullptr || leaf_chunks->used == LEAF_ITEMS_PER_CHUNK) {
    LeafChunk* chunk = static_cast<LeafChunk*>(std::malloc(sizeof(LeafChunk)));
    if (chunk == nullptr) {
      std::fprintf(stderr, "Scene3d - cannot allocate memory for leaf item!\n");
      std::exit(0);
    }
    chunk->next = leaf_chunks;
    chunk->used = 0;
    leaf_chunks = chunk;
  }
  LeafItem* item = &leaf_chunks->items[leaf_chunks->used++];
  item->prim = prim;
  item->next = *head;
  *head = item;
}

void CellRange(const float position[3], const float domain_size[3], const std::int32_t size[3],
               const float box[6], CellRangeRule rule, int low[3], int high[3]) {
  for (int c = 0; c < 3; c++) {
    // The range is not clamped from the far side: a box wholly beyond the
    // domain gets low > high and enters no cell.
    const double extent = domain_size[c];
    const double cells = size[c];
    const double lo = std::floor((box[c] - GRID_MARGIN - position[c]) / extent * cells);
    const double top = (box[c + 3] + GRID_MARGIN - position[c]) / extent * cells;
    const double hi = rule == CELL_RANGE_INCLUSIVE_CEILING ? std::ceil(top) : std::floor(top);
    low[c] = lo < 0.0 ? 0 : ToCellIndex(lo);
    high[c] = hi >= size[c] ? size[c] - 1 : ToCellIndex(hi);
    if (std::isnan(lo) || std::isnan(hi)) high[c] = low[c] - 1;  // no usable box: no cell
  }
}

void CellRange(const Grid& grid, const float box[6], CellRangeRule rule, int low[3], int high[3]) {
  CellRange(grid.position, grid.domain_size, grid.grid_size, box, rule, low, high);
}

void AddToGrid(Grid& grid, Primitive* prim) {
  float box[6];
  PrimitiveBox(*prim, box, grid);
  if (field_settings.verbose)
    std::fprintf(stderr, "Primitive bbox: (%g,%g,%g) to (%g,%g,%g)\n", box[0], box[1], box[2],
                 box[3], box[4], box[5]);

  for (int c = 0; c < 3; c++) {
    if (box[c] < grid.bbox_min[c]) grid.bbox_min[c] = box[c];
    if (box[c + 3] > grid.bbox_max[c]) grid.bbox_max[c] = box[c + 3];
  }
  int low[3];
  int high[3];
  CellRange(grid, box, CELL_RANGE_INCLUSIVE_CEILING, low, high);
  if (field_settings.verbose)
    std::fprintf(stderr, "Primitive range: x:%d-%d; y:%d-%d; z:%d-%d\n", low[0], high[0], low[1],
                 high[1], low[2], high[2]);

  if (grid.cells == nullptr) return;
  grid_entries.push_back(prim);
  ++grid_generation;
  for (int z = low[2]; z <= high[2]; z++)
    for (int y = low[1]; y <= high[1]; y++)
      for (int x = low[0]; x <= high[0]; x++)
        AddLeafItem(&grid.cells[static_cast<std::int64_t>(x) * grid.strides[0] +
                                static_cast<std::int64_t>(y) * grid.strides[1] +
                                static_cast<std::int64_t>(z) * grid.strides[2]],
                    prim);
}

void FillGrid(Grid& grid) {
  if (field_settings.verbose) std::fprintf(stderr, "Start filling the grid.\n");
  for (std::int64_t i = GridCellCount(grid) - 1; i >= 0; i--) grid.cells[i] = nullptr;
  grid_entries.clear();
  ++grid_generation;
  for (PrimitiveBlock* block = file_primitives.first; block != nullptr; block = block->next)
    for (int i = 0; i < block->count; i++) AddToGrid(grid, &block->prims[i]);
  if (field_settings.verbose) std::fprintf(stderr, "Grid filled.\n");
}

bool AllocateGridCells(Grid& grid) {
  FreeGridCells(grid);
  grid.cells = static_cast<LeafItem**>(
      std::calloc(static_cast<std::size_t>(GridCellCount(grid)), sizeof(LeafItem*)));
  return grid.cells != nullptr;
}

void FreeGridCells(Grid& grid) {
  // Every chain's items live in the chunks, so freeing these frees them all.
  while (leaf_chunks != nullptr) {
    LeafChunk* next = leaf_chunks->next;
    std::free(leaf_chunks);
    leaf_chunks = next;
  }
  std::free(grid.cells);
  grid.cells = nullptr;
  grid_entries.clear();
  ++grid_generation;
}
