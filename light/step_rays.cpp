// Counting a step's rays pass by pass.
#include "light/step_rays.h"

namespace lumvera {

StepRays StartStepRays(const FieldSettings& settings, int query_count) {
  // The factors multiply. For example, 3 runs, 2 samples and 5 queries with rays from objects give
  // 30 expected passes; rays from objects with no query give 0.
  std::uint64_t passes = settings.number_of_runs > 1 ? settings.number_of_runs : 1;
  if (!settings.one_ray_per_spectrum)
    passes *= static_cast<std::uint64_t>(SpectrumSampleCount(settings));
  if (settings.rays_from_objects) passes *= query_count > 0 ? query_count : 0;
  StepRays rays;
  rays.expected_passes = passes;
  return rays;
}

void TallyRays(StepRays& rays, std::uint64_t done, std::uint64_t total) {
  // A report with done reaching total closes its pass: its total joins finished_rays and the
  // current pass clears.
  if (done >= total) {
    rays.finished_rays += total;
    ++rays.finished_passes;
    rays.current_done = 0;
    rays.current_total = 0;
  } else {
    rays.current_done = done;
    rays.current_total = total;
  }
}

std::uint64_t RaysDone(const StepRays& rays) { return rays.finished_rays + rays.current_done; }

std::uint64_t EstimatedRays(const StepRays& rays) {
  const std::uint64_t known = rays.finished_rays + rays.current_total;
  const std::uint64_t seen = rays.finished_passes + (rays.current_total > 0 ? 1 : 0);
  if (seen == 0 || rays.expected_passes <= seen) return known;
  // Unseen passes are each taken to trace the integer average of the seen ones. Two finished
  // passes of 100 plus a current total of 100, with 6 expected, give 300 + 3*100 = 600.
  return known + (rays.expected_passes - seen) * (known / seen);
}

}  // namespace lumvera
