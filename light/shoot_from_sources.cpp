// Parallel rays from light sources or the sky: the sphere that the disc
// covers, the choice of direction, the disc point and the entry into the
// domain.
#include "light/shoot_from_sources.h"

#include <cmath>
#include <cstdint>
#include <cstdio>

#include "geometry/grid.h"
#include "light/progress.h"
#include "light/random.h"
#include "light/ray.h"
#include "light/shoot_from_above.h"
#include "light/shoot_tally.h"
#include "light/sky.h"
#include "light/trace_ray.h"
#include "model/message.h"
#include "model/settings.h"

namespace {

constexpr float PI_F = 3.14159265358979323846f;

// Keeps the grid's bounding sphere when it is no larger than the sphere
// around the primitives' box; otherwise replaces it by that sphere. Either is
// then cut to the sphere around the domain when that one is smaller.
void ChooseSphere(Grid& grid) {
  float range[3];
  for (int i = 0; i < 3; ++i) range[i] = grid.bbox_max[i] - grid.bbox_min[i];
  const float box_radius =
      std::sqrt(range[0] * range[0] + range[1] * range[1] + range[2] * range[2]) / 2.0f;
  if (grid.sphere_radius <= box_radius) {
    if (field_settings.verbose)
      LumveraMessage("bounding sphere is smaller than the sphere around bounding box \n");
  } else {
    if (field_settings.verbose)
      LumveraMessage("sphere around bounding box is smaller than the bounding sphere\n");
    grid.sphere_radius = box_radius;
    for (int i = 0; i < 3; ++i)
      grid.sphere_center[i] = (grid.bbox_min[i] + grid.bbox_max[i]) / 2.0f;
  }
  // Every ray that can reach a cell crosses the sphere around the domain; a
  // larger sphere, from primitives far outside, would only add rays that miss.
  const float* size = grid.domain_size;
  const float domain_radius =
      std::sqrt(size[0] * size[0] + size[1] * size[1] + size[2] * size[2]) / 2.0f;
  if (grid.sphere_radius > domain_radius) {
    grid.sphere_radius = domain_radius;
    for (int i = 0; i < 3; ++i) grid.sphere_center[i] = grid.position[i] + size[i] / 2.0f;
  }
}

// Shoots `count` rays; the caller has set the sample and the weights.
void ShootParallelRays(Grid& grid, bool from_sky, std::uint32_t count, Ray& start,
                       ShootTally& tally) {
  const float radius = grid.sphere_radius;
  for (std::uint32_t number = count; number >= 1; --number) {
    NoteRayProgress(count - number + 1, count);  // dropped rays count as done
    Ray ray = start;
    float xvec[3], yvec[3];
    PickSourceDirection(from_sky, ray.dir, xvec, yvec);
    double x = 0.0, y = 0.0;
    SampleDisc(radius, &x, &y);
    for (int i = 0; i < 3; ++i) {
      ray.pt[i] = static_cast<float>(grid.sphere_center[i] + x * xvec[i] + y * yvec[i]);
    }
    if (!EnterGrid(grid, ray.pt, ray.dir)) continue;
    if (field_settings.verbose == 2) {
      LumveraMessage("tracing ray %d from (%g, %g, %g)\n", static_cast<int>(number), ray.pt[0],
                     ray.pt[1], ray.pt[2]);
    }
    tally.hits += static_cast<std::uint32_t>(TraceRay(grid, ray));
    ++tally.rays_traced;
  }
}

}  // namespace

void PickSourceDirection(bool from_sky, float dir[3], float xvec[3], float yvec[3]) {
  if (from_sky) {
    float towards_sky[3];
    SampleSkyDirection(towards_sky, xvec, yvec);
    // The sky shines into the scene: the light travels against the vector
    // that points to the drawn patch.
    for (int i = 0; i < 3; ++i) dir[i] = -towards_sky[i];
    return;
  }
  const FieldSettings& settings = field_settings;
  double rest = NextRandom() - settings.light_sources[0].weight;
  int j = 0;
  while (!(rest < 0) && j < settings.light_source_count - 1) {
    ++j;
    rest -= settings.light_sources[j].weight;
  }
  const LightSource& source = settings.light_sources[j];
  for (int i = 0; i < 3; ++i) {
    dir[i] = source.direction[i];
    xvec[i] = source.xvec[i];
    yvec[i] = source.yvec[i];
  }
}

void SampleDisc(float radius, double* x, double* y) {
  double a = 0.0, b = 0.0;
  do {
    a = 2 * NextRandom() - 1;
    b = 2 * NextRandom() - 1;
  } while (!(a * a + b * b < 1));
  *x = radius * a;
  *y = radius * b;
}

bool EnterGrid(const Grid& grid, float pt[3], const float dir[3]) {
  float dist[3];
  bool crosses = false;
  for (int i = 0; i < 3; ++i) {
    const float low = grid.position[i];
    const float high = grid.position[i] + grid.domain_size[i];
    if (dir[i] < -ENTRY_PARALLEL) {
      pt[i] -= grid.max_length * dir[i];
      dist[i] = (high - pt[i]) / dir[i];
      crosses = true;
    } else if (dir[i] > ENTRY_PARALLEL) {
      pt[i] -= grid.max_length * dir[i];
      dist[i] = (low - pt[i]) / dir[i];
      crosses = true;
    } else {
      dist[i] = 0.0f;
    }
  }
  if (!crosses) return false;
  int e = 0;
  for (int i = 1; i < 3; ++i) {
    if (dist[i] >= dist[e]) e = i;
  }
  if (dist[e] < 0) return false;
  const float move = dist[e] * ENTRY_PUSH;
  for (int i = 0; i < 3; ++i) pt[i] += dir[i] * move;
  for (int i = 0; i < 3; ++i) {
    if (i == e) continue;
    if (pt[i] < grid.position[i] || pt[i] > grid.position[i] + grid.domain_size[i]) return false;
  }
  return true;
}

void ShootFromSources(Grid& grid) {
  const FieldSettings& settings = field_settings;
  const bool from_sky = settings.sky_loaded && SkyCanBeSampled();
  if (!from_sky && settings.light_source_count < 1) {
    ShootFromAbove(grid);
    return;
  }
  ChooseSphere(grid);
  if (settings.verbose) {
    std::fprintf(stderr, "All primitives are in sphere at: (%g,%g,%g) rad %g\n",
                 grid.sphere_center[0], grid.sphere_center[1], grid.sphere_center[2],
                 grid.sphere_radius);
  }
  const float base = grid.sphere_radius * PI_F * grid.sphere_radius * settings.ray_density;
  const int n = SpectrumSampleCount();
  ShootTally tally = {0, 0};
  Ray start = {};
  if (settings.one_ray_per_spectrum) {
    start.sample = 0;
    for (int s = 0; s < n; ++s) start.ray_spectrum[s] = settings.source_spectrum[s].intensity;
    ShootParallelRays(grid, from_sky, RayCount(base), start, tally);
  } else {
    for (int s = 0; s < n; ++s) {
      start.sample = s;
      start.ray_spectrum[0] = 1.0f;
      const float rays = base * settings.source_spectrum[s].intensity;
      ShootParallelRays(grid, from_sky, RayCount(rays), start, tally);
    }
  }
  ReportHitShare(tally);
}
