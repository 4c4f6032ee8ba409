// The nearest hits of a beam: up to eight rays of one direction whose origins
// lie close together, as neighbouring strata of vertical rays or of a sun's
// rays do. They descend the hierarchy together, so that a node is fetched and
// tested once for all of them, and each ray tests only the leaves its own
// path crosses; each ray's hit is the one NearestHit finds for it alone, bit
// for bit.
#pragma once

#include <cstdint>

#include "geometry/nearest_hit.h"
#include "geometry/trace_scene.h"

namespace lumvera {

constexpr int BEAM_RAYS = 8;

struct Beam {
  float direction[3];  // every ray's
  int count;           // rays in use, 1 to BEAM_RAYS
  float origin[BEAM_RAYS][3];
  float limit[BEAM_RAYS];             // as NearestHit's
  std::uint32_t excluded[BEAM_RAYS];  // as NearestHit's
};

// hits[r] = NearestHit(scene, origin[r], direction, limit[r], excluded[r])
// for r below count.
void BeamNearestHits(const TraceScene& scene, const Beam& beam, Nearest hits[BEAM_RAYS]);

// The same, adding what it did to `counts`: a node once per beam, a packet
// once per ray that tested it.
void CountedBeamNearestHits(const TraceScene& scene, const Beam& beam, Nearest hits[BEAM_RAYS],
                            TraversalCounts& counts);

}  // namespace lumvera
