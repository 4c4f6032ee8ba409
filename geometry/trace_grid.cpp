// Building the tracing structure: the cells from the scene, every entered
// primitive's record, and the cells' packets counted, laid out and filled.
#include "geometry/trace_grid.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <new>

#include "geometry/grid.h"
#include "geometry/primitive.h"

namespace {

TraceGrid trace_grid;
// One more than the grid generation the process's structure was built from;
// 0 while it was never built.
std::uint64_t built_generation = 0;

// Cells at most along one axis, and in all; about this many cells per
// primitive of the scene.
constexpr std::int32_t MAX_CELLS_PER_AXIS = 1024;
constexpr double MAX_CELLS = 16.0 * 1024 * 1024;
constexpr double CELL_PER_PRIMITIVE_EXTENT = 3.0;

struct Range {
  int low[3];
  int high[3];
  bool Empty() const { return low[0] > high[0] || low[1] > high[1] || low[2] > high[2]; }
};

void CopyGeometry(const Grid& grid, const std::int32_t size[3], TraceGrid& out) {
  for (int i = 0; i < 3; ++i) {
    out.size[i] = size[i];
    out.position[i] = grid.position[i];
    out.domain_size[i] = grid.domain_size[i];
    // As the grid derives its own cells, so that a face lies where it would.
    out.cell_size[i] = static_cast<double>(grid.domain_size[i]) / size[i];
    out.half_cell[i] = grid.domain_size[i] * 0.5f / static_cast<float>(size[i]);
  }
  out.strides[0] = 1;
  out.strides[1] = size[0];
  out.strides[2] = size[0] * size[1];
  out.max_length = grid.max_length;
  out.has_cells = grid.cells != nullptr;
}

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

void OutOfMemory() {
  std::fprintf(stderr, "Scene3d - cannot allocate memory for the tracing grid!\n");
  std::exit(0);
}

// The mean extent, within the domain, of the entered primitives' boxes.
void MeanExtent(const Grid& grid, double mean[3]) {
  mean[0] = mean[1] = mean[2] = 0.0;
  std::size_t counted = 0;
  for (const Primitive* prim : grid_entries) {
    float box[6];
    if (!PrimitiveBounds(*prim, box)) continue;
    for (int i = 0; i < 3; ++i) {
      const double low = std::max<double>(box[i], grid.position[i]);
      const double high = std::min<double>(box[i + 3], grid.position[i] + grid.domain_size[i]);
      if (high > low) mean[i] += high - low;
    }
    ++counted;
  }
  if (counted > 0)
    for (int i = 0; i < 3; ++i) mean[i] /= static_cast<double>(counted);
}

// The largest magnitude of a coordinate a hit can have: the domain's corners
// and every projected vertex.
double CoordinateScale(const Grid& grid, const std::vector<IntersectionRecord>& records) {
  double scale = 0;
  for (int i = 0; i < 3; ++i) {
    scale = std::fmax(scale, std::fabs(grid.position[i]));
    scale = std::fmax(scale, std::fabs(static_cast<double>(grid.position[i]) + grid.domain_size[i]));
  }
  for (const IntersectionRecord& r : records)
    for (int k = 0; k < 2 * r.corners; ++k) scale = std::fmax(scale, std::fabs(r.vert[k]));
  return scale;
}

}  // namespace

void TraceResolution(const Grid& grid, std::size_t count, const double mean_extent[3],
                     std::int32_t size[3]) {
  // Cubic cells as large as the primitives are, on average, in their widest
  // direction: a small primitive then stands in a handful of cells, and a ray
  // crosses few cells between two primitives.
  double side = std::max({mean_extent[0], mean_extent[1], mean_extent[2]}) * CELL_PER_PRIMITIVE_EXTENT;
  double cells = 1;
  for (int i = 0; i < 3; ++i) {
    const double along = side > 0 ? grid.domain_size[i] / side : 1.0;
    size[i] = static_cast<std::int32_t>(std::clamp(std::ceil(along), 1.0, double(MAX_CELLS_PER_AXIS)));
    cells *= size[i];
  }
  // Not more cells than primitives call for, nor than memory allows.
  const double most = std::min(MAX_CELLS, std::max(1.0, 8.0 * static_cast<double>(count)));
  if (cells > most) {
    const double shrink = std::cbrt(most / cells);
    for (int i = 0; i < 3; ++i)
      size[i] = std::max<std::int32_t>(1, static_cast<std::int32_t>(size[i] * shrink));
  }
}

void BuildTraceGrid(const Grid& grid, TraceGrid& out, const std::int32_t* size) {
  const std::size_t count = grid_entries.size();
  std::int32_t chosen[3];
  if (size != nullptr) {
    for (int i = 0; i < 3; ++i) chosen[i] = size[i];
  } else {
    double mean[3];
    MeanExtent(grid, mean);
    TraceResolution(grid, count, mean, chosen);
  }
  CopyGeometry(grid, chosen, out);
  const std::int64_t cells =
      out.has_cells ? static_cast<std::int64_t>(chosen[0]) * chosen[1] * chosen[2] : 0;
  try {
    std::vector<IntersectionRecord> records(count);
    std::vector<Range> ranges(count);
    // Each cell's number of primitives.
    std::vector<std::uint32_t> listed(static_cast<std::size_t>(cells), 0);
    out.entries = 0;
    for (std::size_t e = 0; e < count; ++e) {
      const Primitive& prim = *grid_entries[e];
      records[e] = MakeIntersectionRecord(prim);
      float box[6];
      PrimitiveBounds(prim, box);
      CellRange(out.position, out.domain_size, out.size, box, CELL_RANGE_EXACT, ranges[e].low,
                ranges[e].high);
      if (cells == 0 || ranges[e].Empty()) continue;
      ForEachCell(out, ranges[e], [&](std::int64_t cell) {
        ++listed[cell];
        ++out.entries;
      });
    }
    // Each cell's packets start where the earlier cells' end.
    out.offsets.assign(static_cast<std::size_t>(cells) + 1, 0);
    std::uint64_t packets = 0;
    for (std::int64_t c = 0; c < cells; ++c) {
      out.offsets[c] = static_cast<std::uint32_t>(packets);
      packets += (listed[c] + PACKET_LANES - 1) / PACKET_LANES;
      if (packets > UINT32_MAX) OutOfMemory();
    }
    out.offsets[cells] = static_cast<std::uint32_t>(packets);
    PacketPlanes empty_planes;
    PacketOutlines empty_outlines;
    for (int lane = 0; lane < PACKET_LANES; ++lane) {
      SetPacketLane(empty_planes, empty_outlines, lane, nullptr, NO_RECORD, 0.0);
    }
    out.planes.assign(packets, empty_planes);
    out.outlines.assign(packets, empty_outlines);
    // Filled from the back of each cell in the order entered, so that the
    // primitive entered last takes the first lane, as in the grid's chains.
    const double scale = CoordinateScale(grid, records);
    for (std::size_t e = 0; e < count; ++e) {
      if (cells == 0 || ranges[e].Empty()) continue;
      ForEachCell(out, ranges[e], [&](std::int64_t cell) {
        const std::uint32_t slot = --listed[cell];
        const std::uint32_t k = out.offsets[cell] + slot / PACKET_LANES;
        SetPacketLane(out.planes[k], out.outlines[k], slot % PACKET_LANES, &records[e],
                      static_cast<std::uint32_t>(e), scale);
      });
    }
    for (PacketPlanes& planes : out.planes) FinishPacket(planes);
    out.primitives.assign(grid_entries.begin(), grid_entries.end());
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
