// Rays from a queried object: the ray counts from the object's area or from
// its module, the draw of each ray's direction and origin, and the mean of
// the weights the rays bring back.
#include "light/shoot_from_query.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <vector>

#include "geometry/primitive.h"
#include "geometry/trace_scene.h"
#include "geometry/vector.h"
#include "light/light_scene.h"
#include "light/progress.h"
#include "light/query_sums.h"
#include "light/random.h"
#include "light/ray.h"
#include "light/ray_blocks.h"
#include "light/scatter.h"
#include "light/shoot_passes.h"
#include "light/shoot_tally.h"
#include "light/trace_ray.h"
#include "light/walk_context.h"
#include "model/angles.h"
#include "model/message.h"
#include "model/query.h"
#include "model/settings.h"

namespace lumvera {

namespace {

// A ray count stored in the query: truncated, within the range of int.
int StoredCount(double rays) {
  if (!(rays >= 1.0)) return 0;
  if (rays >= INT_MAX) return INT_MAX;
  return static_cast<int>(rays);
}

// The unit axis of the emission lobe; false when the query has none (a zero
// or non-finite normal), which the lobe sampler cannot use.
bool EmissionAxis(const Query& query, float axis[3]) {
  const double length =
      std::sqrt(static_cast<double>(query.emission_normal[0]) * query.emission_normal[0] +
                static_cast<double>(query.emission_normal[1]) * query.emission_normal[1] +
                static_cast<double>(query.emission_normal[2]) * query.emission_normal[2]);
  if (!(length > 0) || !std::isfinite(length)) return false;
  // A unit normal is taken as it is; only a clearly scaled one is rescaled.
  const double scale = std::fabs(length - 1.0) > 1e-4 ? 1.0 / length : 1.0;
  for (int i = 0; i < 3; ++i) axis[i] = static_cast<float>(query.emission_normal[i] * scale);
  return true;
}

// What one query shoots in a run: its ray counts and passes, and how its sums
// become its values.
struct QueryPlan {
  double base;
  double largest;  // the largest ray count, or the area's base in version 1
  bool emits;
  float axis[3];
  // The passes: with "one ray per spectrum" one of `pass_rays[0]` rays with
  // the weights `weight`; otherwise one per sample.
  int passes;
  std::uint64_t pass_rays[MAX_SPECTRUM_SAMPLES];
  float weight[MAX_SPECTRUM_SAMPLES];
  std::uint64_t rays;  // over all passes
};

// The ray counts, from the object's area or from the module's parameters when
// they ask for at least one ray; may rewrite the query's counts.
QueryPlan PlanQuery(const FieldSettings& settings, const MessageSink& messages, Query& query) {
  const int n = SpectrumSampleCount(settings);
  QueryPlan plan = {};
  if (settings.version == 1.0f) {
    plan.base = static_cast<double>(query.emission_area) * settings.ray_density * PI;
    for (int s = 0; s < n; ++s) query.ray_counts[s] = StoredCount(plan.base);
    plan.largest = plan.base;
  } else {
    for (int s = 0; s < n; ++s) {
      if (query.ray_counts[s] > plan.largest) plan.largest = query.ray_counts[s];
    }
    if (plan.largest >= 1) {
      plan.base = plan.largest;
    } else {
      // A single-precision product, as the other light quantities.
      plan.base = query.emission_area * settings.ray_density;
      for (int s = 0; s < n; ++s) query.ray_counts[s] = StoredCount(plan.base);
    }
  }
  const std::uint64_t rays = RayCount(plan.base);
  if (settings.verbose)
    LumveraMessage(messages, MessageLevel::PROGRESS, "shooting %llu rays.\n",
                   static_cast<unsigned long long>(rays));

  plan.emits = EmissionAxis(query, plan.axis);
  if (!plan.emits) {
    LumveraMessage(messages, MessageLevel::WARNING,
                   "a query without emission direction sends no rays; it is answered with 0.\n");
    return plan;
  }
  if (settings.one_ray_per_spectrum) {
    plan.passes = 1;
    plan.pass_rays[0] = rays;
    for (int s = 0; s < n; ++s) {
      // Without rays base may be 0; the weights are then never used.
      plan.weight[s] = rays >= 1 ? static_cast<float>(settings.source_spectrum[s].intensity *
                                                      query.ray_counts[s] / plan.base)
                                 : 0.0f;
    }
  } else {
    plan.passes = n;
    for (int s = 0; s < n; ++s) {
      // In single precision, so that 20 rays at 0.7 are 14.
      plan.pass_rays[s] =
          RayCount(static_cast<float>(query.ray_counts[s]) * settings.source_spectrum[s].intensity);
    }
  }
  for (int p = 0; p < plan.passes; ++p) plan.rays += plan.pass_rays[p];
  return plan;
}

// Draws the ray's direction in the emission lobe, then its origin on the
// parallelogram, just off the surface. A triangular emitter folds the far
// half of the parallelogram back onto itself, so its origins stay uniform on
// the triangle.
// False when the lobe has no axis it can be drawn around.
bool StartRay(const FieldSettings& settings, const MessageSink& messages, RandomStream& random,
              const Query& query, const float axis[3], Ray& ray) {
  if (SampleLobeDirection(settings, messages, random, axis, query.emission_exponent, ray.dir) ==
      LOBE_WITHOUT_AXIS)
    return false;
  double u = NextRandom(random);
  double v = NextRandom(random);
  if (query.emission_triangle && u + v > 1) {
    u = 1 - u;
    v = 1 - v;
  }
  for (int i = 0; i < 3; ++i) {
    ray.pt[i] = static_cast<float>(query.emission_origin[i] + u * query.emission_edge1[i] +
                                   v * query.emission_edge2[i] + EMISSION_OFFSET * ray.dir[i]);
  }
  return true;
}

// Rays first .. first + count - 1 of the query's passes, one after another;
// each ray's weights, whatever way its walk ended, go to `sums`.
void ShootQueryRays(const LightScene& scene, WalkContext& walk, const Query& query,
                    const QueryPlan& plan, std::uint64_t first, std::uint64_t count, bool report,
                    const TallyScale& scale, QuerySums& sums, ShootTally& tally) {
  const FieldSettings& settings = scene.settings;
  const int n = SpectrumSampleCount(settings);
  const bool whole_spectrum = settings.one_ray_per_spectrum;
  std::uint64_t pass_start = 0;
  for (int p = 0; p < plan.passes && count > 0; ++p) {
    const std::uint64_t pass_end = pass_start + plan.pass_rays[p];
    for (; first < pass_end && count > 0; ++first, --count) {
      if (WalkShouldEnd(scene, walk, first)) return;
      if (report) NoteRayProgress(scene.progress, first - pass_start + 1, plan.pass_rays[p]);
      Ray ray = {};
      if (whole_spectrum) {
        for (int s = 0; s < n; ++s) ray.ray_spectrum[s] = plan.weight[s];
      } else {
        ray.sample = p;
        ray.ray_spectrum[0] = 1.0f;
      }
      if (!StartRay(settings, *walk.messages, *walk.random, query, plan.axis, ray)) {
        walk.failure = LOBE_FAILURE;
        return;
      }
      if (settings.verbose == 2) {
        LumveraMessage(*walk.messages, MessageLevel::TRACE,
                       "tracing ray %d from (%g, %g, %g) in dir (%g, %g, %g)\n",
                       static_cast<int>(pass_end - first), ray.pt[0], ray.pt[1], ray.pt[2],
                       ray.dir[0], ray.dir[1], ray.dir[2]);
      }
      tally.hits += static_cast<std::uint64_t>(TraceRay(scene.trace, walk, ray));
      ++tally.rays_traced;
      KeepDepositsFew(walk, scene.trace);
      if (whole_spectrum) {
        for (int s = 0; s < n; ++s) AddRayWeight(sums, s, ray.ray_spectrum[s], scale);
      } else {
        AddRayWeight(sums, p, ray.ray_spectrum[0], scale);
      }
    }
    pass_start = pass_end;
  }
}

// The sums divided into the query's values.
void FinishQuery(const FieldSettings& settings, const Query& query, const QueryPlan& plan,
                 const float sums[MAX_SPECTRUM_SAMPLES], float values[MAX_SPECTRUM_SAMPLES]) {
  const int n = SpectrumSampleCount(settings);
  for (int s = 0; s < n; ++s) {
    values[s] = sums[s];
    if (plan.largest >= 1) {
      if (query.ray_counts[s] >= 1) values[s] /= static_cast<float>(query.ray_counts[s]);
    } else if (settings.ray_density > 0) {
      values[s] /= settings.ray_density;
    }
  }
}

}  // namespace

bool QueryAnswersMean(const FieldSettings& settings, const Query& query) {
  if (settings.version == 1.0f) return true;
  const int n = SpectrumSampleCount(settings);
  for (int s = 0; s < n; ++s) {
    if (query.ray_counts[s] >= 1) return true;
  }
  return false;
}

Status ShootFromQuery(LightScene& scene, Query& query, float values[MAX_SPECTRUM_SAMPLES]) {
  const FieldSettings& settings = scene.settings;
  const QueryPlan plan = PlanQuery(settings, scene.messages, query);
  const TallyScale scale = StepTallyScale(settings, scene.sky);
  QuerySums kept_sums;
  ShootTally tally = {0, 0};
  if (plan.emits) {
    Status status = UpdateTraceScene(scene);
    if (!status.ok()) return status;
    WalkContext& walk = SequentialWalk(scene);
    ShootQueryRays(scene, walk, query, plan, 0, plan.rays, true, scale, kept_sums, tally);
    FlushWalk(walk, scene.trace, scene.hits);
    scene.rays += tally.rays_traced;
    status = SequentialEnd(scene);
    if (!status.ok()) return status;
  }
  float sums[MAX_SPECTRUM_SAMPLES];
  SettleQuerySums(kept_sums, true, scale, sums);
  FinishQuery(settings, query, plan, sums, values);
  ReportHitShare(settings, scene.messages, tally);
  return {};
}

Status ShootFromQueries(LightScene& scene, Query* queries, int count, float* values) {
  const FieldSettings& settings = scene.settings;
  // Every query's rays one after another: the blocks run across queries, so
  // that objects of a few rays each still fill whole blocks.
  std::vector<QueryPlan> plans(static_cast<std::size_t>(count));
  std::vector<std::uint64_t> starts(static_cast<std::size_t>(count) + 1, 0);
  for (int q = 0; q < count; ++q) {
    plans[q] = PlanQuery(settings, scene.messages, queries[q]);
    starts[q + 1] = starts[q] + (plans[q].emits ? plans[q].rays : 0);
  }
  Status status = UpdateTraceScene(scene);
  if (!status.ok()) return status;
  const TallyScale scale = StepTallyScale(settings, scene.sky);
  std::vector<QuerySums> sums(static_cast<std::size_t>(count));
  std::vector<ShootTally> tallies(static_cast<std::size_t>(count), ShootTally{0, 0});
  status = RunBlocks(
      scene, 0, BlocksFor(starts[count]),
      [&](std::uint64_t block, WalkContext& walk, BlockTally& out) {
        std::uint64_t ray = block * RAYS_PER_BLOCK;
        const std::uint64_t end = std::min(ray + RAYS_PER_BLOCK, starts[count]);
        // The first query with rays at or after `ray`.
        int q =
            static_cast<int>(std::upper_bound(starts.begin(), starts.end(), ray) - starts.begin()) -
            1;
        for (; ray < end; ++q) {
          const std::uint64_t take = std::min(end, starts[q + 1]) - ray;
          if (take == 0) continue;
          QueryShare share = {static_cast<std::uint32_t>(q), {}, {0, 0}};
          QuerySums block_sums;
          ShootQueryRays(scene, walk, queries[q], plans[q], ray - starts[q], take, false, scale,
                         block_sums, share.tally);
          for (int s = 0; s < MAX_SPECTRUM_SAMPLES; ++s) share.value[s] = block_sums.exact[s];
          AddTally(out.shot, share.tally);
          out.queries.push_back(share);
          ray += take;
        }
      },
      [&, merged = std::uint64_t{0}](const BlockTally& in) mutable {
        // All queries' rays count as one pass.
        const std::uint64_t done = std::min((++merged) * RAYS_PER_BLOCK, starts[count]);
        NoteRayProgress(scene.progress, done, starts[count]);
        for (const QueryShare& share : in.queries) {
          for (int s = 0; s < MAX_SPECTRUM_SAMPLES; ++s)
            sums[share.query].exact[s] += share.value[s];
          AddTally(tallies[share.query], share.tally);
        }
      });
  if (!status.ok()) return status;
  for (int q = 0; q < count; ++q) {
    float* out = values + static_cast<std::size_t>(q) * MAX_SPECTRUM_SAMPLES;
    for (int s = 0; s < MAX_SPECTRUM_SAMPLES; ++s) out[s] = 0.0f;
    float settled[MAX_SPECTRUM_SAMPLES];
    SettleQuerySums(sums[static_cast<std::size_t>(q)], false, scale, settled);
    FinishQuery(settings, queries[q], plans[q], settled, out);
    scene.rays += tallies[q].rays_traced;
    ReportHitShare(settings, scene.messages, tallies[q]);
  }
  return {};
}

// A triangle's query in rays-from-objects mode emits from the triangle itself,
// with its own area and normal, so it sees the sky as a 'P' query would.
void SetTriangleEmission(const FieldSettings& settings, const Primitive& prim, Query& query) {
  const float* v = prim.vertices;
  float edge1[3], edge2[3], cross[3];
  for (int c = 0; c < 3; ++c) {
    query.emission_origin[c] = v[c];
    edge1[c] = v[3 + c] - v[c];
    edge2[c] = v[6 + c] - v[c];
    query.emission_edge1[c] = edge1[c];
    query.emission_edge2[c] = edge2[c];
    query.emission_normal[c] = prim.normal[c];
  }
  CrossProduct(edge1, edge2, cross);
  query.emission_area = 0.5f * std::sqrt(DotProduct(cross, cross));
  query.emission_exponent = settings.default_emission_exponent;
  query.emission_triangle = true;
}

}  // namespace lumvera
