// A library step's results from its answers and its balance.
#include "lumvera/scene_results.h"

#include <cmath>
#include <unordered_map>

#include "light/answer_noise.h"
#include "light/light_balance.h"
#include "model/query.h"
#include "specification/material.h"

namespace lumvera {

namespace {

// Each organ's light per unit of its area; answers that are already means over
// the organ's surface stay as they are.
void PerArea(bool answers_per_area, LightResult& result) {
  // Organ rows are n samples wide: organ o's sample k sits at o * n + k.
  const std::size_t n = static_cast<std::size_t>(result.samples);
  // The copy is made first, so answers that are already per area pass through unchanged.
  result.organ_light_per_area = result.organ_light;
  if (answers_per_area) return;
  for (std::size_t o = 0; o < result.organ_area.size(); ++o) {
    const double area = result.organ_area[o];
    for (std::size_t k = 0; k < n; ++k)
      result.organ_light_per_area[o * n + k] =
          area > 0 ? result.organ_light[o * n + k] / area : std::nan("");
  }
}

// Each triangle's light, the mean of its run sums, per unit of the density of
// rays. With one run this is the run's light itself, to the bit.
void PrimitiveLight(const LightScene& scene, const std::vector<double>& run_sums,
                    LightResult& result) {
  const FieldSettings& settings = scene.settings;
  // The run count is at least 1, so a setting of 0 or less divides by 1.
  const double runs = settings.number_of_runs < 1 ? 1 : settings.number_of_runs;
  const std::size_t n = static_cast<std::size_t>(result.samples);
  result.primitive_light.clear();
  for (int q = 0; q < scene.queries.count; ++q) {
    for (std::size_t k = 0; k < n; ++k) {
      const std::size_t at = static_cast<std::size_t>(q) * n + k;
      // A sums vector shorter than queries × samples, for example an empty one, gives 0 for the
      // missing entries.
      const double sum = at < run_sums.size() ? run_sums[at] : 0.0;
      // Three runs summing to 300 at ray density 20000 give 300 / 20000 / 3 = 0.005. A density
      // that is not positive gives 0.
      result.primitive_light.push_back(settings.ray_density > 0 ? sum / settings.ray_density / runs
                                                                : 0.0);
    }
  }
}

// Each organ's noise from its answer as the field would send it, with the
// absorptance of its sides; none under rays from objects.
void Noise(const std::vector<SceneOrgan>& organs, const LightScene& scene, LightResult& result) {
  const FieldSettings& settings = scene.settings;
  // Noise stays NaN when rays come from objects, when there are no samples, when the organ's light
  // is unknown, when the slots cannot be made, or when the estimate is not known.
  result.organ_noise.assign(organs.size(), std::nan(""));
  if (settings.rays_from_objects) return;
  const std::size_t n = static_cast<std::size_t>(result.samples);
  const bool runs = settings.number_of_runs > 1;
  for (std::size_t o = 0; o < organs.size(); ++o) {
    // A NaN first sample means no answer came for the organ, which is how EmptyResult leaves it.
    if (n == 0 || std::isnan(result.organ_light[o * n])) continue;
    GroupAnswer answer = {};
    for (std::size_t k = 0; k < n && k < std::size_t{MAX_SPECTRUM_SAMPLES}; ++k) {
      answer.light[k] = result.organ_light[o * n + k];
      // Deviations are read only with several runs, because only then does EmptyResult size
      // organ_light_sd.
      if (runs) answer.deviation[k] = result.organ_light_sd[o * n + k];
    }
    AnswerSlots slots;
    if (!AnswerSlotsOf(answer, settings, AnswerParameterCount(settings), slots)) continue;
    const NoiseEstimate noise = EstimateNoise(
        slots, settings.spectrum_samples, settings.number_of_runs, settings.ray_density,
        SidesAbsorptance(settings, organs[o].top, organs[o].bottom));
    if (noise.known) result.organ_noise[o] = noise.relative;
  }
}

// The step's balance in the units of the organs' light, and each organ's
// sunlit share under a beam.
void Balance(const std::vector<SceneOrgan>& organs, LightScene& scene, LightResult& result) {
  const FieldSettings& settings = scene.settings;
  // There is no balance when rays come from objects, and none without a positive ray density to
  // divide by.
  if (settings.rays_from_objects || !(settings.ray_density > 0)) return;
  const int n = SpectrumSampleCount(settings);
  const double runs = settings.number_of_runs < 1 ? 1 : settings.number_of_runs;
  const LightBalance& balance = scene.balance;
  for (int k = 0; k < n; ++k) {
    // Scaled like primitive_light: 60000 entered over 3 runs at density 20000 gives 1.
    result.entered_light.push_back(balance.entered[k] / settings.ray_density / runs);
    result.escaped_up_light.push_back(balance.escaped_up[k] / settings.ray_density / runs);
  }
  // With a sky that can be sampled there is no beam, so organ_sunlit stays empty.
  if (settings.sky_loaded && SkyCanBeSampled(scene.sky, scene.messages)) return;
  // first_hits is indexed by each primitive's position in the trace, so the map finds that
  // position from the query's primitive.
  std::unordered_map<const Primitive*, std::size_t> records;
  for (std::size_t r = 0; r < scene.trace.primitives.size(); ++r)
    records.emplace(scene.trace.primitives[r], r);
  const QueryList& list = scene.queries;
  std::vector<double> hits(organs.size(), 0.0), unshaded(organs.size(), 0.0);
  for (int q = 0; q < list.count; ++q) {
    const Query& query = list.queries[q];
    const std::size_t o = static_cast<std::size_t>(query.module_id);
    // The hits the triangle would take unshaded in one run, times the runs, summed per organ
    // through module_id.
    unshaded[o] += runs * UnshadedFirstHits(settings, false, *query.primitive);
    const auto record = records.find(query.primitive);
    // A triangle with no trace record, or one past first_hits, adds no hits.
    if (record != records.end() && record->second < balance.first_hits.size())
      hits[o] += balance.first_hits[record->second];
  }
  for (std::size_t o = 0; o < organs.size(); ++o)
    result.organ_sunlit.push_back(unshaded[o] > 0 ? hits[o] / unshaded[o] : std::nan(""));
}

}  // namespace

// primitive_organ holds each triangle's organ index in triangle order: two organs of 2 triangles
// each give 0, 0, 1, 1. The index comes from the organ's position in `organs`.
LightResult EmptyResult(const std::vector<SceneOrgan>& organs, const FieldSettings& settings) {
  LightResult result;
  const int n = SpectrumSampleCount(settings);
  result.samples = n;
  for (const SceneOrgan& organ : organs) {
    result.organ_names.push_back(organ.name);
    result.organ_area.push_back(organ.area);
    for (std::size_t t = 0; t < organ.triangle_count; ++t)
      result.primitive_organ.push_back(static_cast<std::int32_t>(&organ - organs.data()));
  }
  result.organ_light.assign(organs.size() * n, std::nan(""));
  // Deviations and ratios are sized only for several runs, matching when TakeOrganAnswer writes
  // them.
  if (settings.number_of_runs > 1) {
    result.organ_light_sd.assign(organs.size() * n, std::nan(""));
    result.organ_ratio.assign(organs.size(), std::nan(""));
    result.organ_ratio_sd.assign(organs.size(), std::nan(""));
  }
  return result;
}

void TakeOrganAnswer(const GroupAnswer& answer, const LightScene& scene, LightResult& result) {
  // answer.head is a query of the group; its module_id is the organ's index, as MakeOrganQueries
  // set it.
  const std::size_t organ = static_cast<std::size_t>(scene.queries.queries[answer.head].module_id);
  const std::size_t row = organ * static_cast<std::size_t>(result.samples);
  const bool runs = scene.settings.number_of_runs > 1;
  if (runs) {
    result.organ_ratio[organ] = answer.ratio;
    result.organ_ratio_sd[organ] = answer.ratio_deviation;
  }
  for (int k = 0; k < result.samples; ++k) {
    result.organ_light[row + k] = answer.light[k];
    if (runs) result.organ_light_sd[row + k] = answer.deviation[k];
  }
}

void AddRunLight(const LightScene& scene, std::vector<double>& sums) {
  const int n = SpectrumSampleCount(scene.settings);
  const QueryList& list = scene.queries;
  // Resizing keeps the sums already there and adds zeros, so the first run creates them and later
  // runs add to them.
  sums.resize(static_cast<std::size_t>(list.count) * static_cast<std::size_t>(n), 0.0);
  for (int q = 0; q < list.count; ++q) {
    const Primitive* prim = list.queries[q].primitive;
    // A query without a primitive adds nothing.
    if (prim == nullptr) continue;
    for (int k = 0; k < n; ++k) sums[static_cast<std::size_t>(q * n + k)] += prim->intensity[k];
  }
}

// Expects every answer to have been taken and every run's light added. PerArea and Noise read the
// organ rows; PrimitiveLight reads the run sums.
void FinishResult(const std::vector<SceneOrgan>& organs, bool answers_per_area,
                  const std::vector<double>& run_sums, LightScene& scene, LightResult& result) {
  PerArea(answers_per_area, result);
  Noise(organs, scene, result);
  PrimitiveLight(scene, run_sums, result);
  Balance(organs, scene, result);
  result.rays = scene.rays;
  // The scene's hit count is copied as the result's interactions.
  result.interactions = static_cast<std::uint64_t>(scene.hits);
}

}  // namespace lumvera
