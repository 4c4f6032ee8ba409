// How far an answer's light can be trusted: an estimate of its standard error,
// from the one run's light or from the runs' deviations. lumvera-run's "noise %"
// column and the library's organ_noise are both this.
#pragma once

#include <vector>

#include "light/step_answers.h"

namespace lumvera {

struct NoiseEstimate {
  bool known = false;   // false when no light came back, so there is nothing to go by
  double relative = 0;  // standard error over the value: 0.05 is 5 %
};

// An answer's light summed over the spectrum samples (with several runs, the means), and
// the variance of that sum.
struct LightVariance {
  double light = 0;
  double variance = 0;
  bool absorbs = false;  // a side of the organ keeps some of the light of some sample
};

// One run: a side that keeps a of what strikes it books a x the ray's weight, so
// sample k's light has a variance of about a_k x light_k / density. Several runs: the
// runs' deviation of each sample over sqrt(runs - 1). absorptance: per sample, the
// share the more absorbing side keeps (SidesAbsorptance).
LightVariance AnswerVariance(const AnswerSlots& answer, int samples, int runs, double density,
                             const std::vector<double>& absorptance);

// The standard error relative to the light; unknown when no light came back to an organ
// that could absorb some.
NoiseEstimate NoiseOf(const LightVariance& light);

NoiseEstimate EstimateNoise(const AnswerSlots& answer, int samples, int runs, double density,
                            const std::vector<double>& absorptance);

}  // namespace lumvera
