// Building the tracing structure: a record per entered primitive, then the
// cells' lists counted, laid out and filled in two passes.
#include "geometry/trace_grid.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "geometry/grid.h"
#include "geometry/primitive.h"

namespace {

TraceGrid trace_grid;
// The grid generation the process's structure was built from; 0 is never one.
std::uint64_t built_generation = 0;

void CopyGeometry(const Grid& grid, TraceGrid& out) {
  for (int i = 0; i < 3; ++i) {
    out.size[i] = grid.grid_size[i];
    out.position[i] = grid.position[i];
    out.domain_size[i] = grid.domain_size[i];
    out.cell_size[i] = grid.cell_size[i];
    out.half_cell[i] = grid.half_cell[i];
    out.strides[i] = grid.strides[i];
  }
  out.max_length = grid.max_length;
  out.has_cells = grid.cells != nullptr;
}

struct Range {
  int low[3];
  int high[3];
  bool Empty() const {
    return low[0] > high[0] || low[1] > high[1] || low[2] > high[2];
  }
};

// Calls visit(cell index) for every cell of the range, z outermost.
template <typename Visit>
void ForEachCell(const TraceGrid& g, const Range& range, Visit visit) {
  for (int z = range.low[2]; z <= range.high[2]; ++z)
    for (int y = range.low[1]; y <= range.high[1]; ++y) {
      std::int64_t cell = static_cast<std::int64_t>(z) * g.strides[2] +
                          static_cast<std::int64_t>(y) * g.strides[1] + range.low[0];
      for (int x = range.low[0]; x <= range.high[0]; ++x, ++cell) visit(cell);
    }
}

// Interleaves the low 10 bits of x, y and z (a Morton code).
std::uint32_t Interleave(std::uint32_t x, std::uint32_t y, std::uint32_t z) {
  std::uint32_t code = 0;
  for (int bit = 0; bit < 10; ++bit) {
    code |= ((x >> bit) & 1u) << (3 * bit) | ((y >> bit) & 1u) << (3 * bit + 1) |
            ((z >> bit) & 1u) << (3 * bit + 2);
  }
  return code;
}

// Makes the records, sorted by the Morton code of each range's middle cell
// in a lattice of at most 1024 steps per axis; record_of[e] is the record of
// entry e. Entries that enter no cell go last.
void OrderRecords(TraceGrid& out, const std::vector<Range>& ranges,
                  std::vector<std::uint32_t>& record_of) {
  const std::size_t count = ranges.size();
  std::vector<std::uint64_t> keys(count);
  for (std::size_t e = 0; e < count; ++e) {
    std::uint64_t key = UINT32_MAX;
    if (!ranges[e].Empty()) {
      std::uint32_t at[3];
      for (int i = 0; i < 3; ++i) {
        const std::int64_t middle = (static_cast<std::int64_t>(ranges[e].low[i]) + ranges[e].high[i]) / 2;
        at[i] = static_cast<std::uint32_t>(middle * 1024 / (out.size[i] > 0 ? out.size[i] : 1));
      }
      key = Interleave(at[0], at[1], at[2]);
    }
    keys[e] = key << 32 | e;  // the entry breaks ties, so the order is fixed
  }
  std::sort(keys.begin(), keys.end());
  out.records.resize(count);
  out.primitives.resize(count);
  for (std::size_t r = 0; r < count; ++r) {
    const std::size_t e = static_cast<std::uint32_t>(keys[r]);
    record_of[e] = static_cast<std::uint32_t>(r);
    out.primitives[r] = grid_entries[e];
    out.records[r] = MakeIntersectionRecord(*grid_entries[e]);
  }
}

void OutOfMemory() {
  std::fprintf(stderr, "Scene3d - cannot allocate memory for the tracing grid!\n");
  std::exit(0);
}

}  // namespace

void BuildTraceGrid(const Grid& grid, TraceGrid& out) {
  CopyGeometry(grid, out);
  const std::size_t count = grid_entries.size();
  const std::int64_t cells = out.has_cells ? GridCellCount(grid) : 0;
  try {
    // The ranges in the order entered, and each cell's count in offsets[cell].
    std::vector<Range> ranges(count);
    out.offsets.assign(static_cast<std::size_t>(cells) + 1, 0);
    for (std::size_t e = 0; e < count; ++e) {
      float box[6];
      PrimitiveBounds(*grid_entries[e], box);
      CellRange(grid, box, CELL_RANGE_EXACT, ranges[e].low, ranges[e].high);
      if (cells == 0 || ranges[e].Empty()) continue;
      ForEachCell(out, ranges[e], [&](std::int64_t cell) { ++out.offsets[cell]; });
    }
    // The records in space-filling order, so that the candidates of one ray
    // lie near each other in memory.
    std::vector<std::uint32_t> record_of(count);
    OrderRecords(out, ranges, record_of);
    // offsets[cell] becomes the end of the cell's list...
    std::uint64_t total = 0;
    for (std::int64_t c = 0; c < cells; ++c) {
      total += out.offsets[c];
      if (total > UINT32_MAX) OutOfMemory();
      out.offsets[c] = static_cast<std::uint32_t>(total);
    }
    out.offsets[cells] = static_cast<std::uint32_t>(total);
    out.items.resize(total);
    // ...and, filled from the back in the order entered, its start: the
    // primitive entered last stands first.
    for (std::size_t e = 0; e < count; ++e) {
      if (cells == 0 || ranges[e].Empty()) continue;
      ForEachCell(out, ranges[e], [&](std::int64_t cell) {
        out.items[--out.offsets[cell]] = record_of[e];
      });
    }
  } catch (const std::bad_alloc&) {
    OutOfMemory();
  }
}

const TraceGrid& CurrentTraceGrid(const Grid& grid) {
  if (built_generation != grid_generation + 1) {
    BuildTraceGrid(grid, trace_grid);
    built_generation = grid_generation + 1;
  }
  return trace_grid;
}

void FreeTraceGrid() {
  trace_grid = TraceGrid{};
  built_generation = 0;
}
