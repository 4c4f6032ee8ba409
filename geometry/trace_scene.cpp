// Building the tracing structure: every entered primitive's record, its box
// widened for the tests, the hierarchy over the boxes and a packet per leaf.
#include "geometry/trace_scene.h"

#include <cmath>
#include <cstdio>
#include <limits>
#include <new>

#include "geometry/bvh_build.h"
#include "geometry/grid.h"
#include "geometry/primitive.h"

namespace lumvera {

namespace {

// What a build works on: the records are one more copy of the scene's
// geometry, so they live only while the structure is built.
struct BuildScratch {
  std::vector<IntersectionRecord> records;
  std::vector<BvhItem> items;
  Bvh bvh;
};

void CopyGeometry(const Grid& grid, TraceScene& out) {
  for (int i = 0; i < 3; ++i) {
    out.grid_size[i] = grid.grid_size[i];
    out.position[i] = grid.position[i];
    out.domain_size[i] = grid.domain_size[i];
    out.cell_size[i] = grid.cell_size[i];
  }
  out.max_length = grid.max_length;
  out.has_cells = grid.ready;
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

// The boxes of the primitives a ray can strike, widened far beyond the
// rounding of a box test or a hit point at this scale, and rounded outward.
// A primitive of no known type, or one with a coordinate that is not finite,
// is never struck and is left out.
void CollectItems(const Grid& grid, const std::vector<IntersectionRecord>& records, double scale,
                  std::vector<BvhItem>& items) {
  const double margin = GRID_MARGIN + 1e-6 * scale;
  const float inf = std::numeric_limits<float>::infinity();
  items.clear();
  for (std::size_t e = 0; e < records.size(); ++e) {
    float box[6];
    if (records[e].corners == 0 || !PrimitiveBounds(*grid.entries[e], box)) continue;
    BvhItem item;
    bool finite = true;
    for (int i = 0; i < 3; ++i) {
      item.low[i] = std::nextafter(static_cast<float>(box[i] - margin), -inf);
      item.high[i] = std::nextafter(static_cast<float>(box[i + 3] + margin), inf);
      finite = finite && std::isfinite(item.low[i]) && std::isfinite(item.high[i]);
    }
    item.id = static_cast<std::uint32_t>(e);
    if (finite) items.push_back(item);
  }
}

// One packet per leaf of the hierarchy, in the order the leaves were made.
void FillPackets(const Grid& grid, const Bvh& bvh, const std::vector<IntersectionRecord>& records,
                 TraceScene& out) {
  out.packets.resize(bvh.leaves.size() / PACKET_LANES);
  for (std::size_t k = 0; k < out.packets.size(); ++k) {
    for (int lane = 0; lane < PACKET_LANES; ++lane) {
      const std::uint32_t id = bvh.leaves[k * PACKET_LANES + lane];
      const bool used = id != NO_RECORD;
      SetPacketLane(out.packets[k], lane, used ? &records[id] : nullptr, id,
                    used ? grid.entries[id] : nullptr);
    }
  }
}

}  // namespace

Status BuildTraceScene(const Grid& grid, TraceScene& out) {
  const std::size_t count = grid.entries.size();
  try {
    BuildScratch work;
    CopyGeometry(grid, out);
    work.records.resize(count);
    for (std::size_t e = 0; e < count; ++e)
      work.records[e] = MakeIntersectionRecord(*grid.entries[e]);
    const double scale = CoordinateScale(grid, work.records);
    CollectItems(grid, work.records, scale, work.items);
    BuildBvh(work.items, work.bvh);
    out.nodes.swap(work.bvh.nodes);
    FillPackets(grid, work.bvh, work.records, out);
    out.primitives.assign(grid.entries.begin(), grid.entries.end());
  } catch (const std::bad_alloc&) {
    out = TraceScene{};
    return Failure(StatusCode::OUT_OF_MEMORY,
                   "Lumvera - cannot allocate memory for the tracing structure!");
  }
  return {};
}

}  // namespace lumvera
