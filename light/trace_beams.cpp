// Beams of neighbouring rays: their first search together, then each walk on
// its own stream.
#include "light/trace_beams.h"

#include <cmath>
#include <cstring>

#include "geometry/beam_search.h"
#include "geometry/trace_scene.h"
#include "light/light_scene.h"
#include "light/shoot_passes.h"
#include "light/trace_ray.h"
#include "light/walk_context.h"

namespace lumvera {

namespace {

// Whether `ray` may join a beam that `first` starts: the same direction, and
// an origin near enough.
bool JoinsBeam(const Ray& first, const Ray& ray, float spread) {
  bool joins = true;
  for (int i = 0; i < 3; ++i) {
    // A pass gives all its rays one direction, so equal ones are equal bit
    // for bit.
    joins &= ray.dir[i] == first.dir[i] && std::fabs(ray.pt[i] - first.pt[i]) <= spread;
  }
  return joins;
}

}  // namespace

void TraceBeams(const LightScene& scene, WalkContext& walk, BeamRay* rays, std::size_t count,
                float spread, const BeforeWalk& announce, ShootTally& tally) {
  const TraceScene& trace = scene.trace;
  const FieldSettings& settings = *walk.settings;
  RandomStream* const own = walk.random;
  std::size_t first = 0;
  while (first < count) {
    // The next beam: up to BEAM_RAYS rays in a row that may join the first
    // one; those that start outside the grid make no search.
    Beam beam;
    std::memcpy(beam.direction, rays[first].ray.dir, sizeof beam.direction);
    beam.count = 0;
    std::size_t in_beam[BEAM_RAYS];
    std::size_t end = first;
    for (; end < count && end - first < static_cast<std::size_t>(BEAM_RAYS) &&
           JoinsBeam(rays[first].ray, rays[end].ray, spread);
         ++end) {
      const Ray& ray = rays[end].ray;
      float limit;
      if (!FirstSearch(trace, settings, ray, &limit)) continue;
      const int k = beam.count++;
      std::memcpy(beam.origin[k], ray.pt, sizeof beam.origin[k]);
      beam.limit[k] = limit;
      beam.excluded[k] = NO_RECORD;
      in_beam[k] = end;
    }
    Nearest hits[BEAM_RAYS];
    if (beam.count > 0) BeamNearestHits(trace, beam, hits);
    int k = 0;
    for (std::size_t r = first; r < end; ++r) {
      BeamRay& traced = rays[r];
      if (WalkShouldEnd(scene, walk, traced.number)) {
        walk.random = own;
        return;
      }
      announce(traced);
      walk.random = &traced.stream;
      if (k < beam.count && in_beam[k] == r) walk.first_hit = &hits[k++];
      tally.hits += static_cast<std::uint64_t>(TraceRay(trace, walk, traced.ray));
      walk.first_hit = nullptr;
      ++tally.rays_traced;
    }
    first = end;
  }
  walk.random = own;
}

}  // namespace lumvera
