// Rays of one direction whose origins lie close together, traced in beams:
// the first search of up to eight neighbours is made for all of them at once
// (geometry/beam_search.h), and each ray then walks on alone, drawing from a
// stream of its own, so that its draws do not depend on the rays before it.
// Used for the stratified vertical rays of a run in blocks (the threads
// directive).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

#include "light/random.h"
#include "light/ray.h"
#include "light/shoot_tally.h"

namespace lumvera {

struct LightScene;
struct WalkContext;

struct BeamRay {
  Ray ray;
  RandomStream stream;   // the ray's own
  std::uint64_t number;  // within its pass
};

// Told of each ray just before its walk (the trace lines of verbose 2).
using BeforeWalk = std::function<void(const BeamRay&)>;

// Traces the rays in their order and adds them to `tally`. Rays in a row of
// one direction whose origins lie within `spread` of the first one's on
// every axis go in a beam; a beam of rays far apart would cost more than its
// rays alone. Ends early when a walk fails or the scene is asked to stop. The
// walk's stream is left as it was.
void TraceBeams(const LightScene& scene, WalkContext& walk, BeamRay* rays, std::size_t count,
                float spread, const BeforeWalk& announce, ShootTally& tally);

}  // namespace lumvera
