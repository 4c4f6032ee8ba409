// Building the tracing structure: the cells from the scene, every entered
// primitive's record, and the cells' packets counted, laid out and filled.
#include "geometry/trace_grid.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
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
constexpr double CELL_PER_PRIMITIVE_EXTENT = 1.5;

struct Range {
  int low[3];
  int high[3];
  bool Empty() const { return low[0] > high[0] || low[1] > high[1] || low[2] > high[2]; }
};

// What a build works on, kept from step to step so that a new scene reuses
// the memory of the last one instead of faulting in new pages.
struct Box {
  float bounds[6];  // lowest x, y, z then highest; inverted for a primitive of no known type
  bool known;
};

struct BuildScratch {
  std::vector<Box> boxes;
  std::vector<IntersectionRecord> records;
  std::vector<Range> ranges;
  std::vector<std::uint64_t> keys;
  std::vector<std::uint32_t> order;      // entries in spatial order
  std::vector<std::uint32_t> packet_of;  // per entry
  std::vector<std::uint32_t> last;       // per cell
  std::vector<std::uint32_t> next;       // per cell
};
BuildScratch scratch;

void CopyGeometry(const Grid& grid, const std::int32_t size[3], TraceGrid& out) {
  for (int i = 0; i < 3; ++i) {
    out.size[i] = size[i];
    out.grid_size[i] = grid.grid_size[i];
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
void MeanExtent(const Grid& grid, const std::vector<Box>& boxes, double mean[3]) {
  mean[0] = mean[1] = mean[2] = 0.0;
  std::size_t counted = 0;
  for (const Box& entry : boxes) {
    if (!entry.known) continue;
    const float* box = entry.bounds;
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
    scale =
        std::fmax(scale, std::fabs(static_cast<double>(grid.position[i]) + grid.domain_size[i]));
  }
  for (const IntersectionRecord& r : records)
    for (int k = 0; k < 2 * r.corners; ++k) scale = std::fmax(scale, std::fabs(r.vert[k]));
  return scale;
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

// The entries that enter some cell, in Morton order of the middle of their
// cell range, so that neighbours share packets; ties in the order entered.
void SpatialOrder(const TraceGrid& out, std::int64_t cells, BuildScratch& work) {
  work.keys.clear();
  for (std::size_t e = 0; e < work.ranges.size(); ++e) {
    const Range& range = work.ranges[e];
    if (cells == 0 || range.Empty()) continue;
    std::uint32_t at[3];
    for (int i = 0; i < 3; ++i) {
      // Twice the cell index, so that a range of two cells has its own middle.
      const std::uint64_t twice = static_cast<std::uint64_t>(range.low[i] + range.high[i]);
      at[i] =
          static_cast<std::uint32_t>(twice * 1023 / (2 * static_cast<std::uint64_t>(out.size[i])));
    }
    work.keys.push_back(static_cast<std::uint64_t>(Interleave(at[0], at[1], at[2])) << 32 | e);
  }
  std::sort(work.keys.begin(), work.keys.end());
  work.order.resize(work.keys.size());
  for (std::size_t i = 0; i < work.keys.size(); ++i) {
    work.order[i] = static_cast<std::uint32_t>(work.keys[i]);
  }
}

// Whether two cell ranges lie within one cell of each other on every axis:
// a packet of such neighbours is listed in few cells more than each alone.
bool Near(const Range& a, const Range& b) {
  for (int i = 0; i < 3; ++i) {
    if (b.low[i] > a.high[i] + 1 || a.low[i] > b.high[i] + 1) return false;
  }
  return true;
}

// Packs the entries, in spatial order, four to a packet; an entry far from
// the packet's first starts a new one. Sets each entry's packet.
void FillPackets(TraceGrid& out, double scale, BuildScratch& work) {
  // First which entries share a packet, so that the packets are made at once.
  work.packet_of.assign(work.records.size(), NO_RECORD);
  std::uint32_t packets = 0;
  int lane = PACKET_LANES;
  std::uint32_t first = 0;
  for (std::uint32_t e : work.order) {
    if (lane == PACKET_LANES || !Near(work.ranges[first], work.ranges[e])) {
      ++packets;
      lane = 0;
      first = e;
    }
    ++lane;
    work.packet_of[e] = packets - 1;
  }
  const float inf = std::numeric_limits<float>::infinity();
  PacketPlanes empty_planes;
  PacketOutlines empty_outlines;
  for (int k = 0; k < PACKET_LANES; ++k) {
    SetPacketLane(empty_planes, empty_outlines, k, nullptr, NO_RECORD, 0);
  }
  out.planes.assign(packets, empty_planes);
  out.outlines.assign(packets, empty_outlines);
  out.bounds.assign(packets, PacketBounds{{inf, inf, inf}, {-inf, -inf, -inf}});

  // Far beyond the rounding of a slab test or a hit point at this scale.
  const double margin = GRID_MARGIN + 1e-6 * scale;
  std::uint32_t previous = NO_RECORD;
  for (std::uint32_t e : work.order) {
    const std::uint32_t k = work.packet_of[e];
    lane = k == previous ? lane + 1 : 0;
    previous = k;
    SetPacketLane(out.planes[k], out.outlines[k], lane, &work.records[e], e, scale);
    for (int i = 0; i < 3; ++i) {
      out.outlines[k].cells[lane][i] = static_cast<std::int16_t>(work.ranges[e].low[i]);
      out.outlines[k].cells[lane][i + 3] = static_cast<std::int16_t>(work.ranges[e].high[i]);
    }
    const float* box = work.boxes[e].bounds;
    for (int i = 0; i < 3; ++i) {
      out.bounds[k].low[i] = std::fmin(out.bounds[k].low[i],
                                       std::nextafter(static_cast<float>(box[i] - margin), -inf));
      out.bounds[k].high[i] = std::fmax(
          out.bounds[k].high[i], std::nextafter(static_cast<float>(box[i + 3] + margin), inf));
    }
  }
}

// Lists every packet in every cell that one of its primitives' ranges
// touches, once per cell, in packet order.
void ListPackets(TraceGrid& out, std::int64_t cells, BuildScratch& work) {
  // The last packet listed in each cell; the order holds a packet's entries
  // together, so this keeps each packet once per cell.
  work.last.assign(static_cast<std::size_t>(cells), NO_RECORD);
  out.offsets.assign(static_cast<std::size_t>(cells) + 1, 0);
  for (std::uint32_t e : work.order) {
    const std::uint32_t packet = work.packet_of[e];
    ForEachCell(out, work.ranges[e], [&](std::int64_t cell) {
      if (work.last[cell] == packet) return;
      work.last[cell] = packet;
      ++out.offsets[cell + 1];
    });
  }
  for (std::int64_t c = 0; c < cells; ++c) {
    if (static_cast<std::uint64_t>(out.offsets[c]) + out.offsets[c + 1] > UINT32_MAX) OutOfMemory();
    out.offsets[c + 1] += out.offsets[c];
  }
  out.items.resize(out.offsets[cells]);
  work.next.assign(out.offsets.begin(), out.offsets.end() - 1);
  std::fill(work.last.begin(), work.last.end(), NO_RECORD);
  for (std::uint32_t e : work.order) {
    const std::uint32_t packet = work.packet_of[e];
    ForEachCell(out, work.ranges[e], [&](std::int64_t cell) {
      if (work.last[cell] == packet) return;
      work.last[cell] = packet;
      out.items[work.next[cell]++] = packet;
    });
  }
}

}  // namespace

void TraceResolution(const Grid& grid, std::size_t count, const double mean_extent[3],
                     std::int32_t size[3]) {
  // Cubic cells as large as the primitives are, on average, in their widest
  // direction: a small primitive then stands in a handful of cells, and a ray
  // crosses few cells between two primitives.
  double side =
      std::max({mean_extent[0], mean_extent[1], mean_extent[2]}) * CELL_PER_PRIMITIVE_EXTENT;
  double cells = 1;
  for (int i = 0; i < 3; ++i) {
    const double along = side > 0 ? grid.domain_size[i] / side : 1.0;
    size[i] =
        static_cast<std::int32_t>(std::clamp(std::ceil(along), 1.0, double(MAX_CELLS_PER_AXIS)));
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
  try {
    BuildScratch& work = scratch;
    work.boxes.resize(count);
    for (std::size_t e = 0; e < count; ++e) {
      work.boxes[e].known = PrimitiveBounds(*grid_entries[e], work.boxes[e].bounds);
    }
    std::int32_t chosen[3];
    if (size != nullptr) {
      for (int i = 0; i < 3; ++i) chosen[i] = size[i];
    } else {
      double mean[3];
      MeanExtent(grid, work.boxes, mean);
      TraceResolution(grid, count, mean, chosen);
    }
    CopyGeometry(grid, chosen, out);
    const std::int64_t cells =
        out.has_cells ? static_cast<std::int64_t>(chosen[0]) * chosen[1] * chosen[2] : 0;
    work.records.resize(count);
    work.ranges.resize(count);
    for (std::size_t e = 0; e < count; ++e) {
      work.records[e] = MakeIntersectionRecord(*grid_entries[e]);
      CellRange(out.position, out.domain_size, out.size, work.boxes[e].bounds, CELL_RANGE_EXACT,
                work.ranges[e].low, work.ranges[e].high);
    }
    SpatialOrder(out, cells, work);
    FillPackets(out, CoordinateScale(grid, work.records), work);
    ListPackets(out, cells, work);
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
