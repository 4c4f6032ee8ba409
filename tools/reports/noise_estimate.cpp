// Noise of the organs' answers and the warning about organs with too few rays.
#include "tools/reports/noise_estimate.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "geometry/primitive.h"
#include "specification/material.h"

namespace lumvera {

namespace {

constexpr std::size_t NAMES_SHOWN = 5;

int SampleCount(int samples) { return std::clamp(samples, 1, MAX_SPECTRUM_SAMPLES); }

// Two significant digits, rounded up: a density to ask for.
double RoundUpTwoDigits(double value) {
  if (!(value > 0) || !std::isfinite(value)) return value;
  const double power = std::pow(10.0, std::floor(std::log10(value)) - 1);
  return std::ceil(value / power - 1e-9) * power;
}

// Whole rays per unit area where there are any: 25000000, not 2.5e+07.
std::string DensityText(double density) {
  char text[48];
  std::snprintf(text, sizeof text, density >= 1 ? "%.0f" : "%.2g", density);
  return text;
}

}  // namespace

std::vector<double> OrganAbsorptance(const Organ& organ, const ObjScene& scene,
                                     const FieldSettings& settings) {
  int top = -1, bottom = -1;
  const MaterialNumbers numbers = OrganMaterialNumbers(organ, scene, settings.material_parameter);
  if (numbers.valid) {
    top = numbers.top - 1;
    bottom = numbers.bottom > 0 ? numbers.bottom - 1 : -1;
  }
  Primitive sides{};
  AssignMaterials(settings, sides, top, bottom);
  std::vector<double> absorptance;
  for (int k = 0; k < SampleCount(settings.spectrum_samples); ++k) {
    double most = 0;
    for (const Material* side : sides.materials) {
      const double kept = 1.0 - side->reflectance[k] - side->transmittance[k];
      most = std::max(most, kept);
    }
    absorptance.push_back(std::min(most, 1.0));
  }
  return absorptance;
}

LightVariance AnswerVariance(const AnswerSlots& answer, int samples, int runs, double density,
                             const std::vector<double>& absorptance) {
  LightVariance sum;
  for (int k = 0; k < SampleCount(samples); ++k) {
    const int slot = runs > 1 ? 2 + 2 * k : k;
    if (slot >= answer.count) continue;
    const double value = answer.value[slot];
    const double a = k < static_cast<int>(absorptance.size()) ? absorptance[k] : 1.0;
    sum.absorbs = sum.absorbs || a > 0;
    sum.light += value;
    if (runs > 1) {
      const double sd = slot + 1 < answer.count ? answer.value[slot + 1] : 0;
      sum.variance += sd * sd / (runs - 1);
    } else if (density > 0) {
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

std::string FewRaysWarning(const std::vector<NoisyOrgan>& organs, double density,
                           double unshaded_leaf) {
  std::vector<const NoisyOrgan*> noisy;
  double needed = 0;
  for (const NoisyOrgan& organ : organs) {
    if (organ.noise.known && organ.noise.relative <= NOISE_LIMIT) continue;
    noisy.push_back(&organ);
    // The error falls as one over the square root of the density.
    double wanted = 0;
    if (organ.noise.known) {
      const double ratio = organ.noise.relative / NOISE_LIMIT;
      wanted = density * ratio * ratio;
    } else if (organ.area * unshaded_leaf > 0) {
      wanted = 1 / (NOISE_LIMIT * NOISE_LIMIT * organ.area * unshaded_leaf);
    }
    needed = std::max(needed, wanted);
  }
  if (noisy.empty()) return "";
  std::string names;
  for (std::size_t i = 0; i < noisy.size() && i < NAMES_SHOWN; ++i)
    names += (i > 0 ? ", " : "") + noisy[i]->name;
  if (noisy.size() > NAMES_SHOWN)
    names += " and " + std::to_string(noisy.size() - NAMES_SHOWN) + " more";
  char text[160];
  std::snprintf(text, sizeof text,
                "%zu organ%s got too few rays for a value to trust (noise above %.0f %%, or no "
                "light at all): ",
                noisy.size(), noisy.size() == 1 ? "" : "s", NOISE_LIMIT * 100);
  std::string line = text + names;
  if (needed > 0) {
    std::snprintf(text, sizeof text, " would bring %s within %.0f %%",
                  noisy.size() == 1 ? "it" : "them", NOISE_LIMIT * 100);
    line += "; a ray density of at least " + DensityText(RoundUpTwoDigits(needed)) + " (now " +
            DensityText(density) + ")" + text;
  }
  return line;
}

}  // namespace lumvera
