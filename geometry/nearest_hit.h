// The nearest primitive a ray meets in the tracing structure: the descent
// through the hierarchy that is the program's inner loop.
#pragma once

#include <cstdint>

#include "geometry/trace_scene.h"

namespace lumvera {

struct Primitive;

// The nearest primitive a ray meets.
struct Nearest {
  std::uint32_t record;        // NO_RECORD for none
  const Primitive* primitive;  // the record's
  float distance;              // to the hit; the limit when there is none
  float normal[3];             // the struck primitive's, as stored
};

// The nearest primitive the ray meets at 0 < t <= limit, other than
// `excluded`; on equal distances the primitive entered last.
Nearest NearestHit(const TraceScene& scene, const float pt[3], const float dir[3], float limit,
                   std::uint32_t excluded);

// What one search did, for the benchmarks: the nodes and packets it tested
// and the lanes of those packets that hold a primitive.
struct TraversalCounts {
  std::uint64_t nodes = 0;
  std::uint64_t packets = 0;
  std::uint64_t filled_lanes = 0;
};

// NearestHit, adding what it did to `counts`: slower, the same answer.
Nearest CountedNearestHit(const TraceScene& scene, const float pt[3], const float dir[3],
                          float limit, std::uint32_t excluded, TraversalCounts& counts);

}  // namespace lumvera
