// Vertical rays from above: the ray count from the primitives' box, the
// stratified or uniform origins, and one pass per spectrum sample or one ray
// carrying all samples.
#include "light/shoot_from_above.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "geometry/grid.h"
#include "geometry/trace_scene.h"
#include "light/light_scene.h"
#include "light/progress.h"
#include "light/random.h"
#include "light/ray.h"
#include "light/ray_blocks.h"
#include "light/shoot_passes.h"
#include "light/shoot_tally.h"
#include "light/trace_beams.h"
#include "light/trace_ray.h"
#include "light/walk_context.h"
#include "model/message.h"
#include "model/settings.h"

namespace lumvera {

namespace {

int StrataAlong(double strata) {
  if (!(strata >= 1.0)) return 0;
  if (strata >= INT_MAX) return INT_MAX;
  return static_cast<int>(strata);
}

// The box the rays fall on: the primitives' box cut to the domain. A ray
// starting beside the domain reaches no cell, and a primitive far outside
// must not make billions of them.
struct Target {
  float low[2];    // x, z
  float range[2];  // x, z
  float top;       // height the rays start at
};

// One pass of rays: all samples at once, or one sample.
struct Pass {
  std::uint64_t rays;
  int sample;
  bool whole_spectrum;
  StratumLayout layout;
  std::uint64_t first_block;
};

// Neighbouring strata in runs of rays: a band of TILE rows is numbered patch
// by patch of TILE columns, a patch in pairs of rows, a pair in groups of
// four columns. So eight rays in a row cover four strata by two and a block
// of rays a compact patch, which beams of neighbours trace together.
constexpr std::uint64_t TILE = 32;

// The stratum (column, row) of ray number i below the strata's count, in
// rows (one row after another) or in tiles.
void StratumOf(const StratumLayout& layout, bool tiled, std::uint64_t i, std::uint64_t* column,
               std::uint64_t* row) {
  const std::uint64_t across = static_cast<std::uint64_t>(layout.size[0]);
  if (!tiled) {
    *column = i % across;
    *row = i / across;
    return;
  }
  const std::uint64_t deep = static_cast<std::uint64_t>(layout.size[1]);
  const std::uint64_t band = i / (TILE * across);
  const std::uint64_t band_rows = std::min(TILE, deep - TILE * band);
  const std::uint64_t in_band = i - band * TILE * across;
  const std::uint64_t patch = in_band / (TILE * band_rows);
  const std::uint64_t patch_columns = std::min(TILE, across - TILE * patch);
  const std::uint64_t in_patch = in_band - patch * TILE * band_rows;
  const std::uint64_t pair = in_patch / (2 * patch_columns);
  const std::uint64_t pair_rows = std::min<std::uint64_t>(2, band_rows - 2 * pair);
  const std::uint64_t in_pair = in_patch - pair * 2 * patch_columns;
  const std::uint64_t group = in_pair / (4 * pair_rows);
  const std::uint64_t group_columns = std::min<std::uint64_t>(4, patch_columns - 4 * group);
  const std::uint64_t in_group = in_pair - group * 4 * pair_rows;
  *column = TILE * patch + 4 * group + in_group % group_columns;
  *row = TILE * band + 2 * pair + in_group / group_columns;
}

// Sets x and z of ray number i's origin: in its stratum while there are
// strata left, anywhere in the box after them. Two draws, x's first.
void PlaceRay(RandomStream& random, const Target& target, const StratumLayout& layout,
              bool stratified, bool tiled, std::uint64_t i, Ray& ray) {
  const std::uint64_t strata =
      static_cast<std::uint64_t>(layout.size[0]) * static_cast<std::uint64_t>(layout.size[1]);
  const double u = NextRandom(random);
  const double v = NextRandom(random);
  if (stratified && i < strata) {
    std::uint64_t column, row;
    StratumOf(layout, tiled, i, &column, &row);
    ray.pt[0] = static_cast<float>(target.low[0] + column * static_cast<double>(layout.step[0]) +
                                   u * layout.step[0]);
    ray.pt[2] = static_cast<float>(target.low[1] + row * static_cast<double>(layout.step[1]) +
                                   v * layout.step[1]);
  } else {
    ray.pt[0] = static_cast<float>(target.low[0] + u * target.range[0]);
    ray.pt[2] = static_cast<float>(target.low[1] + v * target.range[1]);
  }
}

// Sets what a vertical ray carries besides its x and z: its height,
// direction and weights.
void StartRay(const FieldSettings& settings, const Target& target, const Pass& pass, Ray& ray) {
  ray.pt[1] = target.top;
  ray.dir[0] = 0.0f;
  ray.dir[1] = -1.0f;
  ray.dir[2] = 0.0f;
  ray.sample = pass.sample;
  if (pass.whole_spectrum) {
    const int n = SpectrumSampleCount(settings);
    for (int s = 0; s < n; ++s) ray.ray_spectrum[s] = settings.source_spectrum[s].intensity;
  } else {
    ray.ray_spectrum[0] = 1.0f;
  }
}

// The trace line of ray number i (verbose 2).
void AnnounceRay(const WalkContext& walk, const Pass& pass, std::uint64_t i, const Ray& ray) {
  if (walk.settings->verbose != 2) return;
  if (pass.whole_spectrum) {
    LumveraMessage(*walk.messages, MessageLevel::TRACE,
                   "tracing ray %d from (%g, %g, %g) in dir (%g, %g, %g)\n", static_cast<int>(i),
                   ray.pt[0], ray.pt[1], ray.pt[2], ray.dir[0], ray.dir[1], ray.dir[2]);
  } else {
    LumveraMessage(*walk.messages, MessageLevel::TRACE, "shooting ray %d from (%g, %g, %g)\n",
                   static_cast<int>(i), ray.pt[0], ray.pt[1], ray.pt[2]);
  }
}

// Rays first .. first + count - 1 of the pass, traced by the walk one after
// another from its stream; `report` for the scene's sequential stream, whose
// progress it tells.
void ShootPassRays(const LightScene& scene, WalkContext& walk, const Target& target,
                   const Pass& pass, std::uint64_t first, std::uint64_t count, bool report,
                   ShootTally& tally) {
  const FieldSettings& settings = scene.settings;
  Ray ray = {};
  for (std::uint64_t i = first; i < first + count && !WalkShouldEnd(scene, walk, i); ++i) {
    if (report) NoteRayProgress(scene.progress, i + 1, pass.rays);
    PlaceRay(*walk.random, target, pass.layout, settings.stratified_sampling, false, i, ray);
    StartRay(settings, target, pass, ray);
    AnnounceRay(walk, pass, i, ray);
    tally.hits += static_cast<std::uint64_t>(TraceRay(scene.trace, walk, ray));
    ++tally.rays_traced;
    KeepDepositsFew(walk, scene.trace);
  }
}

// The same rays as a block of stratified rays: each ray draws from a stream
// of its own, the strata are numbered in tiles, and the rays of
// neighbouring strata go in beams.
void ShootBlockRays(const LightScene& scene, WalkContext& walk, const Target& target,
                    const Pass& pass, std::uint64_t first, std::uint64_t count, ShootTally& tally) {
  const FieldSettings& settings = scene.settings;
  std::vector<BeamRay> rays(count);
  for (std::uint64_t k = 0; k < count; ++k) {
    BeamRay& beam_ray = rays[k];
    beam_ray.number = first + k;
    beam_ray.stream = RayStream(*walk.random, beam_ray.number);
    beam_ray.ray = Ray{};
    PlaceRay(beam_ray.stream, target, pass.layout, true, true, beam_ray.number, beam_ray.ray);
    StartRay(settings, target, pass, beam_ray.ray);
  }
  // A tile of strata is four wide and two deep.
  const float spread = std::fmax(4 * pass.layout.step[0], 2 * pass.layout.step[1]);
  TraceBeams(
      scene, walk, rays.data(), rays.size(), spread,
      [&](const BeamRay& ray) { AnnounceRay(walk, pass, ray.number, ray.ray); }, tally);
}

// The passes of a run of `count` rays: one carrying every sample, or one per
// sample with count x intensity rays.
int MakePasses(const FieldSettings& settings, std::uint64_t count, const Target& target,
               Pass passes[MAX_SPECTRUM_SAMPLES]) {
  const bool stratified = settings.stratified_sampling;
  const StratumLayout none = {{0, 0}, {0.0f, 0.0f}};
  if (settings.one_ray_per_spectrum) {
    passes[0] = {count, 0, true, none, 0};
    if (stratified) passes[0].layout = MakeStratumLayout(count, target.range[0], target.range[1]);
    return 1;
  }
  const int n = SpectrumSampleCount(settings);
  for (int s = 0; s < n; ++s) {
    // A real number of rays: 10.5 rays are rays 0 to 10. Single precision,
    // as the intensity itself, so that 3000 rays at 0.1 are 300 and not 301.
    const float m = static_cast<float>(count) * settings.source_spectrum[s].intensity;
    passes[s] = {RayCount(std::ceil(m)), s, false, none, 0};
    if (stratified) passes[s].layout = MakeStratumLayout(m, target.range[0], target.range[1]);
  }
  return n;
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

Status ShootFromAbove(LightScene& scene) {
  const FieldSettings& settings = scene.settings;
  const MessageSink& messages = scene.messages;
  const Grid& grid = scene.grid;
  Target target;
  for (int k = 0; k < 2; ++k) {
    const int axis = 2 * k;  // x, then z
    const float domain_high = grid.position[axis] + grid.domain_size[axis];
    target.low[k] =
        grid.bbox_min[axis] > grid.position[axis] ? grid.bbox_min[axis] : grid.position[axis];
    const float high = grid.bbox_max[axis] < domain_high ? grid.bbox_max[axis] : domain_high;
    target.range[k] = high > target.low[k] ? high - target.low[k] : 0.0f;
  }
  target.top = grid.position[1] + grid.domain_size[1] - TOP_OFFSET;
  const float rays = target.range[0] * target.range[1] * settings.ray_density;
  Status status = CheckRayRequest(rays);
  if (!status.ok()) return status;
  const std::uint64_t count = RayCount(rays);
  if (settings.verbose) {
    Tell(messages, MessageLevel::PROGRESS, "All primitives are in box: (%g,%g,%g) to (%g,%g,%g)\n",
         grid.bbox_min[0], grid.bbox_min[1], grid.bbox_min[2], grid.bbox_max[0], grid.bbox_max[1],
         grid.bbox_max[2]);
    LumveraMessage(messages, MessageLevel::PROGRESS, "shooting %llu rays.\n",
                   static_cast<unsigned long long>(count));
  }

  status = UpdateTraceScene(scene);
  if (!status.ok()) return status;
  Pass passes[MAX_SPECTRUM_SAMPLES];
  const int pass_count = MakePasses(settings, count, target, passes);
  ShootTally tally;
  status = ShootPasses(
      scene, passes, pass_count,
      [&](WalkContext& walk, const Pass& pass, std::uint64_t first, std::uint64_t rays, bool report,
          ShootTally& out) {
        // Rays of strata lie close together: in blocks they go in beams.
        // Rays anywhere in the box lie far apart, and a run of them in beams
        // measured no faster: they go one after another from the block's
        // stream.
        if (!report && settings.stratified_sampling) {
          ShootBlockRays(scene, walk, target, pass, first, rays, out);
        } else {
          ShootPassRays(scene, walk, target, pass, first, rays, report, out);
        }
      },
      tally);
  scene.rays += tally.rays_traced;
  if (status.ok()) ReportHitShare(settings, scene.messages, tally);
  return status;
}

}  // namespace lumvera
