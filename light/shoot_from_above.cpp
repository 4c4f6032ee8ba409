// Vertical rays from above: the ray count from the primitives' box, the
// stratified or uniform origins, and one pass per spectrum sample or one ray
// carrying all samples.
#include "light/shoot_from_above.h"

#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>

#include "geometry/grid.h"
#include "light/progress.h"
#include "light/random.h"
#include "light/ray.h"
#include "light/shoot_tally.h"
#include "light/trace_ray.h"
#include "model/message.h"
#include "model/settings.h"

namespace {

int StrataAlong(double strata) {
  if (!(strata >= 1.0)) return 0;
  if (strata >= INT_MAX) return INT_MAX;
  return static_cast<int>(strata);
}

// Sets x and z of ray number i's origin: in its stratum while there are
// strata left, anywhere in the box after them. Two draws, x's first.
void PlaceRay(const float low[2], const StratumLayout& layout, bool stratified, std::uint64_t i,
              const float range[2], Ray& ray) {
  const std::uint64_t strata =
      static_cast<std::uint64_t>(layout.size[0]) * static_cast<std::uint64_t>(layout.size[1]);
  const double u = NextRandom();
  const double v = NextRandom();
  if (stratified && i < strata) {
    const std::uint64_t column = i % static_cast<std::uint64_t>(layout.size[0]);
    const std::uint64_t row = i / static_cast<std::uint64_t>(layout.size[0]);
    ray.pt[0] = static_cast<float>(low[0] + column * static_cast<double>(layout.step[0]) +
                                   u * layout.step[0]);
    ray.pt[2] = static_cast<float>(low[1] + row * static_cast<double>(layout.step[1]) +
                                   v * layout.step[1]);
  } else {
    ray.pt[0] = static_cast<float>(low[0] + u * range[0]);
    ray.pt[2] = static_cast<float>(low[1] + v * range[1]);
  }
}

}  // namespace

StratumLayout MakeStratumLayout(double m, float range_x, float range_z) {
  StratumLayout layout = {{0, 0}, {0.0f, 0.0f}};
  const double area = static_cast<double>(range_x) * range_z;
  if (!(area > 0) || !(m >= 1)) return layout;
  const double root = std::sqrt(m) / std::sqrt(area);
  layout.size[0] = StrataAlong(root * range_x);
  layout.size[1] = StrataAlong(root * range_z);
  if (layout.size[0] > 0) layout.step[0] = range_x / static_cast<float>(layout.size[0]);
  if (layout.size[1] > 0) layout.step[1] = range_z / static_cast<float>(layout.size[1]);
  return layout;
}

void ShootFromAbove(Grid& grid) {
  const FieldSettings& settings = field_settings;
  // The primitives' box cut to the domain: a ray starting beside the domain
  // reaches no cell, and a primitive far outside must not make billions of them.
  float low[2];
  float range[2];
  for (int k = 0; k < 2; ++k) {
    const int axis = 2 * k;  // x, then z
    const float domain_high = grid.position[axis] + grid.domain_size[axis];
    low[k] = grid.bbox_min[axis] > grid.position[axis] ? grid.bbox_min[axis] : grid.position[axis];
    const float high = grid.bbox_max[axis] < domain_high ? grid.bbox_max[axis] : domain_high;
    range[k] = high > low[k] ? high - low[k] : 0.0f;
  }
  const std::uint32_t count = RayCount(range[0] * range[1] * settings.ray_density);
  if (settings.verbose) {
    std::fprintf(stderr, "All primitives are in box: (%g,%g,%g) to (%g,%g,%g)\n", grid.bbox_min[0],
                 grid.bbox_min[1], grid.bbox_min[2], grid.bbox_max[0], grid.bbox_max[1],
                 grid.bbox_max[2]);
    LumveraMessage("shooting %d rays.\n", static_cast<int>(count));
  }

  const bool stratified = settings.stratified_sampling;
  const int n = SpectrumSampleCount();
  ShootTally tally = {0, 0};
  Ray ray = {};
  ray.dir[0] = 0.0f;
  ray.dir[1] = -1.0f;
  ray.dir[2] = 0.0f;
  ray.pt[1] = grid.position[1] + grid.domain_size[1] - TOP_OFFSET;

  if (settings.one_ray_per_spectrum) {
    StratumLayout layout = {{0, 0}, {0.0f, 0.0f}};
    if (stratified) layout = MakeStratumLayout(count, range[0], range[1]);
    for (std::uint32_t i = 0; i < count; ++i) {
      NoteRayProgress(i + 1, count);
      PlaceRay(low, layout, stratified, i, range, ray);
      ray.pt[1] = grid.position[1] + grid.domain_size[1] - TOP_OFFSET;
      ray.dir[0] = 0.0f;
      ray.dir[1] = -1.0f;
      ray.dir[2] = 0.0f;
      ray.sample = 0;
      for (int s = 0; s < n; ++s) ray.ray_spectrum[s] = settings.source_spectrum[s].intensity;
      if (settings.verbose == 2) {
        LumveraMessage("tracing ray %d from (%g, %g, %g) in dir (%g, %g, %g)\n",
                       static_cast<int>(i), ray.pt[0], ray.pt[1], ray.pt[2], ray.dir[0], ray.dir[1],
                       ray.dir[2]);
      }
      tally.hits += static_cast<std::uint32_t>(TraceRay(grid, ray));
      ++tally.rays_traced;
    }
  } else {
    for (int s = 0; s < n; ++s) {
      // A real number of rays: 10.5 rays are rays 0 to 10. Single precision,
      // as the intensity itself, so that 3000 rays at 0.1 are 300 and not 301.
      const float m = static_cast<float>(count) * settings.source_spectrum[s].intensity;
      const std::uint32_t rays = RayCount(std::ceil(m));
      StratumLayout layout = {{0, 0}, {0.0f, 0.0f}};
      if (stratified) layout = MakeStratumLayout(m, range[0], range[1]);
      for (std::uint32_t i = 0; i < rays; ++i) {
        NoteRayProgress(i + 1, rays);
        PlaceRay(low, layout, stratified, i, range, ray);
        ray.pt[1] = grid.position[1] + grid.domain_size[1] - TOP_OFFSET;
        ray.dir[0] = 0.0f;
        ray.dir[1] = -1.0f;
        ray.dir[2] = 0.0f;
        ray.sample = s;
        ray.ray_spectrum[0] = 1.0f;
        if (settings.verbose == 2) {
          LumveraMessage("shooting ray %d from (%g, %g, %g)\n", static_cast<int>(i), ray.pt[0],
                         ray.pt[1], ray.pt[2]);
        }
        tally.hits += static_cast<std::uint32_t>(TraceRay(grid, ray));
        ++tally.rays_traced;
      }
    }
  }
  ReportHitShare(tally);
}
