// Parallel rays from light sources or the sky: the sphere that the disc
// covers, the choice of direction, the disc point and the entry into the
// domain.
#include "light/shoot_from_sources.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>

#include "geometry/grid.h"
#include "geometry/trace_scene.h"
#include "light/light_scene.h"
#include "light/progress.h"
#include "light/random.h"
#include "light/ray.h"
#include "light/ray_blocks.h"
#include "light/shoot_from_above.h"
#include "light/shoot_passes.h"
#include "light/shoot_tally.h"
#include "light/sky.h"
#include "light/trace_ray.h"
#include "light/walk_context.h"
#include "model/angles.h"
#include "model/message.h"
#include "model/settings.h"

namespace lumvera {

namespace {

// Keeps the grid's bounding sphere when it is no larger than the sphere
// around the primitives' box; otherwise replaces it by that sphere. Either is
// then cut to the sphere around the domain when that one is smaller.
void ChooseSphere(const FieldSettings& settings, const MessageSink& messages, Grid& grid) {
  float range[3];
  for (int i = 0; i < 3; ++i) range[i] = grid.bbox_max[i] - grid.bbox_min[i];
  const float box_radius =
      std::sqrt(range[0] * range[0] + range[1] * range[1] + range[2] * range[2]) / 2.0f;
  if (grid.sphere_radius <= box_radius) {
    if (settings.verbose)
      LumveraMessage(messages, MessageLevel::PROGRESS,
                     "bounding sphere is smaller than the sphere around bounding box \n");
  } else {
    if (settings.verbose)
      LumveraMessage(messages, MessageLevel::PROGRESS,
                     "sphere around bounding box is smaller than the bounding sphere\n");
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

// Where the rays' discs lie. In a periodic canopy the light of the endless
// field enters through the top (or, travelling up, the bottom) face alone,
// evenly over all of it: the disc is centred on that face and covers it.
struct Aim {
  float center[3];
  float radius;
  bool periodic;
  float face_radius;  // periodic: half the diagonal of the top face
};

Aim AimAt(const FieldSettings& settings, const Grid& grid) {
  Aim aim = {};
  aim.periodic = settings.periodic_canopy;
  for (int i = 0; i < 3; ++i) aim.center[i] = grid.sphere_center[i];
  aim.radius = grid.sphere_radius;
  if (aim.periodic) {
    const float* size = grid.domain_size;
    aim.face_radius = std::sqrt(size[0] * size[0] + size[2] * size[2]) / 2.0f;
    aim.radius = aim.face_radius;
  }
  return aim;
}

// The centre of the disc for a ray travelling in `dir`.
void DiscCenter(const Grid& grid, const Aim& aim, const float dir[3], float center[3]) {
  if (!aim.periodic) {
    for (int i = 0; i < 3; ++i) center[i] = aim.center[i];
    return;
  }
  center[0] = grid.position[0] + grid.domain_size[0] / 2.0f;
  center[1] = dir[1] < 0 ? grid.position[1] + grid.domain_size[1] : grid.position[1];
  center[2] = grid.position[2] + grid.domain_size[2] / 2.0f;
}

// One pass of rays: all samples at once, or one sample.
struct Pass {
  std::uint64_t rays;
  Ray start;  // the sample and the weights every ray of the pass starts with
  std::uint64_t first_block;
};

// Rays first .. first + count - 1 of the pass, numbered from the pass's count
// down to 1 in the trace lines.
void ShootPassRays(const LightScene& scene, WalkContext& walk, const Aim& aim, bool from_sky,
                   const Pass& pass, std::uint64_t first, std::uint64_t count, bool report,
                   ShootTally& tally) {
  const Grid& grid = scene.grid;
  RandomStream& random = *walk.random;
  for (std::uint64_t i = first; i < first + count && !WalkShouldEnd(scene, walk, i); ++i) {
    if (report) NoteRayProgress(scene.progress, i + 1, pass.rays);  // dropped rays count as done
    Ray ray = pass.start;
    float xvec[3], yvec[3];
    PickSourceDirection(scene.settings, scene.sky, random, from_sky, ray.dir, xvec, yvec);
    double x = 0.0, y = 0.0;
    SampleDisc(random, aim.radius, &x, &y);
    float center[3];
    DiscCenter(grid, aim, ray.dir, center);
    for (int k = 0; k < 3; ++k) {
      ray.pt[k] = static_cast<float>(center[k] + x * xvec[k] + y * yvec[k]);
    }
    if (!EnterGrid(scene.settings, grid, ray.pt, ray.dir)) continue;
    if (scene.settings.verbose == 2) {
      LumveraMessage(*walk.messages, MessageLevel::TRACE, "tracing ray %d from (%g, %g, %g)\n",
                     static_cast<int>(pass.rays - i), ray.pt[0], ray.pt[1], ray.pt[2]);
    }
    tally.hits += static_cast<std::uint64_t>(TraceRay(scene.trace, walk, ray));
    ++tally.rays_traced;
    KeepDepositsFew(walk, scene.trace);
  }
}

}  // namespace

void PickSourceDirection(const FieldSettings& settings, const SkyTable& sky, RandomStream& random,
                         bool from_sky, float dir[3], float xvec[3], float yvec[3]) {
  if (from_sky) {
    float towards_sky[3];
    SampleSkyDirection(sky, random, towards_sky, xvec, yvec);
    // The sky shines into the scene: the light travels against the vector
    // that points to the drawn patch.
    for (int i = 0; i < 3; ++i) dir[i] = -towards_sky[i];
    return;
  }
  double rest = NextRandom(random) - settings.light_sources[0].weight;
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

void SampleDisc(RandomStream& random, float radius, double* x, double* y) {
  double a = 0.0, b = 0.0;
  do {
    a = 2 * NextRandom(random) - 1;
    b = 2 * NextRandom(random) - 1;
  } while (!(a * a + b * b < 1));
  *x = radius * a;
  *y = radius * b;
}

bool EnterGrid(const FieldSettings& settings, const Grid& grid, float pt[3], const float dir[3]) {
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
  // A ray entering a periodic canopy through a side face is the image of one
  // that enters the top face elsewhere: counted again, it would add light.
  if (settings.periodic_canopy && e != 1) return false;
  const float move = dist[e] * ENTRY_PUSH;
  for (int i = 0; i < 3; ++i) pt[i] += dir[i] * move;
  for (int i = 0; i < 3; ++i) {
    if (i == e) continue;
    if (pt[i] < grid.position[i] || pt[i] > grid.position[i] + grid.domain_size[i]) return false;
  }
  return true;
}

Status ShootFromSources(LightScene& scene) {
  const FieldSettings& settings = scene.settings;
  Grid& grid = scene.grid;
  const bool from_sky = settings.sky_loaded && SkyCanBeSampled(scene.sky, scene.messages);
  if (!from_sky && settings.light_source_count < 1) return ShootFromAbove(scene);
  ChooseSphere(settings, scene.messages, grid);
  if (settings.verbose) {
    Tell(scene.messages, MessageLevel::PROGRESS,
         "All primitives are in sphere at: (%g,%g,%g) rad %g\n", grid.sphere_center[0],
         grid.sphere_center[1], grid.sphere_center[2], grid.sphere_radius);
  }
  const Aim aim = AimAt(settings, grid);
  const float pi = static_cast<float>(PI);
  const float base = aim.radius * pi * aim.radius * settings.ray_density;
  const int n = SpectrumSampleCount(settings);
  double most = settings.one_ray_per_spectrum ? base : 0;  // the most rays of a pass
  for (int s = 0; s < n && !settings.one_ray_per_spectrum; ++s)
    most = std::max(most, double{base * settings.source_spectrum[s].intensity});
  Status status = CheckRayRequest(most);
  if (!status.ok()) return status;

  Pass passes[MAX_SPECTRUM_SAMPLES];
  int pass_count = 0;
  if (settings.one_ray_per_spectrum) {
    Pass& pass = passes[pass_count++];
    pass = {RayCount(base), {}, 0};
    for (int s = 0; s < n; ++s) pass.start.ray_spectrum[s] = settings.source_spectrum[s].intensity;
  } else {
    for (int s = 0; s < n; ++s) {
      Pass& pass = passes[pass_count++];
      pass = {RayCount(base * settings.source_spectrum[s].intensity), {}, 0};
      pass.start.sample = s;
      pass.start.ray_spectrum[0] = 1.0f;
    }
  }

  status = UpdateTraceScene(scene);
  if (!status.ok()) return status;
  ShootTally tally;
  status = ShootPasses(
      scene, passes, pass_count,
      [&](WalkContext& walk, const Pass& pass, std::uint64_t first, std::uint64_t rays, bool report,
          ShootTally& out) {
        ShootPassRays(scene, walk, aim, from_sky, pass, first, rays, report, out);
      },
      tally);
  scene.rays += tally.rays_traced;
  if (status.ok()) ReportHitShare(settings, scene.messages, tally);
  return status;
}

}  // namespace lumvera
