// The tracing structure: every primitive of the scene in a candidate packet,
// the packets at the leaves of a bounding volume hierarchy. It is built from
// the grid once the scene of a step is complete; the ray walk only reads it.
#pragma once

#include <cstdint>
#include <vector>

#include "geometry/bvh_node.h"
#include "geometry/candidate_packet.h"
#include "lumvera/status.h"

namespace lumvera {

struct Grid;
struct Primitive;

struct TraceScene {
  // The domain and the grid's cells, which decide where a ray may start and
  // which cell a message names, and the search length of a segment.
  std::int32_t grid_size[3];
  float position[3];
  float domain_size[3];
  double cell_size[3];
  float max_length;
  bool has_cells;  // false while the grid is not ready: no ray is in it
  // Node 0 is the root; none while the scene holds no primitive that can be
  // struck. A leaf is a packet.
  std::vector<BvhNode> nodes;
  std::vector<CandidatePacket> packets;
  // Record r is the primitive primitives[r], the r-th entered into the grid;
  // lanes name records by index.
  std::vector<Primitive*> primitives;
};

// Builds the tracing structure of every primitive entered into the grid since
// it was last emptied. Fails, leaving `out` empty, when memory runs out.
Status BuildTraceScene(const Grid& grid, TraceScene& out);

}  // namespace lumvera
