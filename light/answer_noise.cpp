// The noise of an answer's light.
#include "light/answer_noise.h"

#include <algorithm>
#include <cmath>

namespace lumvera {

LightVariance AnswerVariance(const AnswerSlots& answer, int samples, int runs, double density,
                             const std::vector<double>& absorptance) {
  LightVariance sum;
  for (int k = 0; k < std::clamp(samples, 1, MAX_SPECTRUM_SAMPLES); ++k) {
    // With several runs, sample k's mean sits in slot 2 + 2k and its deviation right after it; a
    // single run stores sample k in slot k.
    const int slot = runs > 1 ? 2 + 2 * k : k;
    if (slot >= answer.count) continue;
    const double value = answer.value[slot];
    // A sample with no absorptance given counts as fully absorbing.
    const double a = k < static_cast<int>(absorptance.size()) ? absorptance[k] : 1.0;
    sum.absorbs = sum.absorbs || a > 0;
    sum.light += value;
    if (runs > 1) {
      const double sd = slot + 1 < answer.count ? answer.value[slot + 1] : 0;
      // Example: three runs with deviation 0.4 add 0.16 / 2 = 0.08.
      sum.variance += sd * sd / (runs - 1);
    } else if (density > 0) {
      // Example: light 1, a = 1, density 100 gives variance 0.01, a relative error of 0.1.
      sum.variance += a * std::max(value, 0.0) / density;
    }
  }
  return sum;
}

NoiseEstimate NoiseOf(const LightVariance& light) {
  NoiseEstimate noise;
  if (light.light > 0) {
    noise.known = true;
    noise.relative = std::sqrt(light.variance) / light.light;
  } else if (!light.absorbs) {
    noise.known = true;  // a side that keeps nothing answers 0 whatever the rays
  }
  return noise;
}

NoiseEstimate EstimateNoise(const AnswerSlots& answer, int samples, int runs, double density,
                            const std::vector<double>& absorptance) {
  return NoiseOf(AnswerVariance(answer, samples, runs, density, absorptance));
}

}  // namespace lumvera
