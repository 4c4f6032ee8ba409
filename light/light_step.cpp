// The runs of a step's light simulation and the light each query group
// received in them.
#include "light/light_step.h"

#include <cstdint>
#include <vector>

#include "geometry/primitive.h"
#include "light/block_share.h"
#include "light/light_scene.h"
#include "light/ray_blocks.h"
#include "light/shoot_from_above.h"
#include "light/shoot_from_query.h"
#include "light/shoot_from_sources.h"
#include "light/shoot_tally.h"
#include "model/message.h"
#include "model/settings.h"

namespace lumvera {

namespace {

void ResetSums(QueryList& list, int n) {
  for (int i = 0; i < list.count; ++i) {
    Query& query = list.queries[i];
    query.ratio_sum = 0;
    query.ratio_sum_sq = 0;
    for (int k = 0; k < n; ++k) {
      query.sum[k] = 0;
      query.sum_sq[k] = 0;
    }
  }
}

void ResetQueriedPrimitives(QueryList& list, int n) {
  for (int i = 0; i < list.count; ++i) {
    Primitive* prim = list.queries[i].primitive;
    if (prim == nullptr) continue;
    for (int k = 0; k < n; ++k) prim->intensity[k] = 0.0f;
  }
}

// Every query's values in this run, MAX_SPECTRUM_SAMPLES per query, in list
// order. Rays from objects in blocks are shot for all queries at once.
Status RunValues(LightScene& scene, int n, std::vector<float>& values) {
  const FieldSettings& settings = scene.settings;
  QueryList& list = scene.queries;
  values.assign(static_cast<std::size_t>(list.count) * MAX_SPECTRUM_SAMPLES, 0.0f);
  if (settings.rays_from_objects) {
    if (RaysInBlocks(settings))
      return ShootFromQueries(scene, list.queries, list.count, values.data());
    for (int i = 0; i < list.count; ++i) {
      Status status = ShootFromQuery(scene, list.queries[i],
                                     &values[static_cast<std::size_t>(i) * MAX_SPECTRUM_SAMPLES]);
      if (!status.ok()) return status;
    }
    return {};
  }
  // Without a positive density no ray was shot and nothing was received.
  if (!(settings.ray_density > 0)) return {};
  for (int i = 0; i < list.count; ++i) {
    const Primitive* prim = list.queries[i].primitive;
    if (prim == nullptr) continue;
    for (int k = 0; k < n; ++k) {
      values[static_cast<std::size_t>(i) * MAX_SPECTRUM_SAMPLES + k] =
          prim->intensity[k] / settings.ray_density;
    }
  }
  return {};
}

// Rays from objects: the share of its group's area of each query whose value
// is a mean over its rays, so that a polygon answers the area-weighted mean of
// its triangles, as one parallelogram over it would (a sum would make an
// unshaded quad see twice the sky); 1 for a value that is a total over its
// area, whose sum is already the polygon's. Empty in the other modes.
std::vector<double> MeanAreaWeights(const FieldSettings& settings, const QueryList& list) {
  std::vector<double> weights;
  if (!settings.rays_from_objects) return weights;
  weights.assign(static_cast<std::size_t>(list.count), 1.0);
  for (int head = 0; head < list.count;) {
    const int end = QueryGroupEnd(list, head);
    double area = 0;
    for (int i = head; i < end; ++i) area += list.queries[i].emission_area;
    const bool mean = QueryAnswersMean(settings, list.queries[head]);
    // A single query keeps its own value exactly: its weight stays 1.
    for (int i = head; mean && area > 0 && end - head > 1 && i < end; ++i)
      weights[static_cast<std::size_t>(i)] = list.queries[i].emission_area / area;
    head = end;
  }
  return weights;
}

// The group's value in this run: its members' values, weighted by
// MeanAreaWeights when it gives weights.
void GroupTotal(int head, int end, int n, const std::vector<float>& values,
                const std::vector<double>& area_weights, double total[MAX_SPECTRUM_SAMPLES]) {
  for (int i = head; i < end; ++i) {
    const double weight = area_weights.empty() ? 1.0 : area_weights[static_cast<std::size_t>(i)];
    for (int k = 0; k < n; ++k)
      total[k] += weight * values[static_cast<std::size_t>(i) * MAX_SPECTRUM_SAMPLES + k];
  }
}

// Adds this run's values of every group to its head. A group is one object
// (the triangles of one polygon), so the ratio and the squares are taken of
// the group's totals: summing the members' own ratios would give an object
// of n triangles n times its ratio, and its deviation would not be its own.
Status CollectRun(LightScene& scene, int n, int runs) {
  QueryList& list = scene.queries;
  std::vector<float> values;
  // Taken before the shooting, which may rewrite the ray counts they are read from.
  const std::vector<double> area_weights = MeanAreaWeights(scene.settings, list);
  Status status = RunValues(scene, n, values);
  if (!status.ok()) return status;
  int head = 0;
  while (head < list.count) {
    const int end = QueryGroupEnd(list, head);
    double total[MAX_SPECTRUM_SAMPLES] = {};
    GroupTotal(head, end, n, values, area_weights, total);
    Query& sums = list.queries[head];
    for (int k = 0; k < n; ++k) {
      sums.sum[k] += total[k];
      sums.sum_sq[k] += total[k] * total[k];
    }
    if (runs > 1 && n > 1 && total[1] > 0) {
      const double ratio = total[0] / total[1];
      sums.ratio_sum += ratio;
      sums.ratio_sum_sq += ratio * ratio;
    }
    head = end;
  }
  return {};
}

}  // namespace

int QueryGroupEnd(const QueryList& list, int head) {
  int i = head + 1;
  while (i < list.count && list.queries[i].module_id == list.queries[head].module_id &&
         list.queries[i].master == list.queries[head].master) {
    ++i;
  }
  return i;
}

Status LightStep(LightScene& scene, StepWatch& watch, const AnswerTaker& take,
                 const std::function<void()>& run_done) {
  StartWatch(watch, scene, scene.queries.count);
  const Status status = RunLightStep(scene, run_done);
  if (status.ok()) {
    for (const GroupAnswer& answer : StepAnswers(scene.settings, scene.queries)) take(answer);
  }
  EndWatch(watch, scene, status.ok());
  return status;
}

Status RunLightStep(LightScene& scene, const std::function<void()>& run_done) {
  const FieldSettings& settings = scene.settings;
  QueryList& list = scene.queries;
  const int n = SpectrumSampleCount(settings);
  const int runs = settings.number_of_runs < 1 ? 1 : settings.number_of_runs;
  // Every kind of ray starts in the domain: one that is not finite is refused once, here.
  if (Status status = CheckDomainFinite(scene.grid); !status.ok()) return status;
  // The other ranks must see the scene before anything of the step changes it.
  if (scene.share != nullptr && scene.share->share_step && RaysInBlocks(settings)) {
    Status status = scene.share->share_step(scene);
    if (!status.ok()) return status;
  }

  ResetSums(list, n);
  for (int run = 0; run < runs; ++run) {
    scene.run.run = static_cast<std::uint32_t>(run);
    ResetQueriedPrimitives(list, n);
    if (!settings.rays_from_objects) {
      Status status = settings.sky_loaded || settings.light_source_count > 0
                          ? ShootFromSources(scene)
                          : ShootFromAbove(scene);
      if (!status.ok()) return status;
    }
    if (settings.verbose)
      LumveraMessage(scene.messages, MessageLevel::PROGRESS, "starting answering %d querie(s).\n",
                     list.count);
    Status status = CollectRun(scene, n, runs);
    if (!status.ok()) return status;
    if (run_done) run_done();
  }
  return {};
}

}  // namespace lumvera
