// The rays of a step as its shooting passes tell them: those traced so far and
// an estimate of all it will trace, the passes seen so far standing for the
// ones to come. Whoever shows a step's progress keeps one.
#pragma once

#include <cstdint>

#include "model/settings.h"

namespace lumvera {

struct StepRays {
  std::uint64_t expected_passes = 0;
  std::uint64_t finished_passes = 0;
  std::uint64_t finished_rays = 0;  // rays of the finished passes
  std::uint64_t current_done = 0;
  std::uint64_t current_total = 0;
};

// A step's tally before its first ray: it shoots a pass per run, per spectrum
// sample unless one ray carries them all, and per query with rays from objects.
StepRays StartStepRays(const FieldSettings& settings, int query_count);

// A pass told its rays done of total; a pass is finished when they are equal.
void TallyRays(StepRays& rays, std::uint64_t done, std::uint64_t total);

std::uint64_t RaysDone(const StepRays& rays);
std::uint64_t EstimatedRays(const StepRays& rays);

}  // namespace lumvera
