// The quantum of a step's tallies and the conversions in and out of them.
#include "light/exact_tally.h"

#include <algorithm>

#include "light/sky.h"
#include "model/settings.h"

namespace lumvera {

namespace {

// 2^125 quanta: a few such amounts still add up without wrapping round.
constexpr double LARGEST_UNITS = 42535295865117307932921825928971026432.0;

// The exponents a scale may take: weights from 2^-60 to 2^960.
constexpr int LOWEST_EXPONENT = -60;
constexpr int HIGHEST_EXPONENT = 960;

}  // namespace

TallyScale TallyScaleFor(double largest_weight) {
  int exponent = HIGHEST_EXPONENT;
  if (largest_weight > 0 && std::isfinite(largest_weight)) {
    int binary = 0;
    std::frexp(largest_weight, &binary);  // largest_weight < 2^binary
    exponent = std::clamp(binary + 2, LOWEST_EXPONENT, HIGHEST_EXPONENT);
  }
  return {exponent, std::ldexp(1.0, 64 - exponent), std::ldexp(1.0, exponent - 64)};
}

double LargestRayWeight(const FieldSettings& settings, const SkyTable& sky) {
  const int n = SpectrumSampleCount(settings);
  double largest = 1;  // a ray of one sample starts with 1
  if (settings.one_ray_per_spectrum) {
    for (int s = 0; s < n; ++s)
      largest = std::max(largest, std::fabs(double{settings.source_spectrum[s].intensity}));
  }
  // A ray from an object brings back the sky its direction sees.
  if (settings.rays_from_objects && sky.samples != nullptr) {
    double brightest = 1;
    const long long count = static_cast<long long>(sky.rows) * sky.samples_per_row;
    for (long long i = 0; i < count; ++i)
      brightest = std::max(brightest, std::fabs(double{sky.samples[i].radiance}));
    largest *= brightest;
  }
  // A survivor of the roulette carries its weight, at most the threshold
  // (summed over the carried samples), over 1 - kill; a roulette that
  // kills every ray leaves no survivor.
  const double threshold = settings.roulette_threshold;
  const double kill = settings.roulette_kill_probability;
  if (threshold > 0 && kill > 0 && kill < 1) {
    const double carried = settings.one_ray_per_spectrum ? std::max(n, 1) : 1;
    largest = std::max(largest, carried * threshold / (1 - kill));
  }
  return largest;
}

TallyScale StepTallyScale(const FieldSettings& settings, const SkyTable& sky) {
  return TallyScaleFor(LargestRayWeight(settings, sky));
}

TallyUnits LargeToUnits(double units) {
  if (std::isnan(units)) return 0;
  const double held = std::clamp(units, -LARGEST_UNITS, LARGEST_UNITS);
  return static_cast<TallyUnits>(static_cast<SignedTallyUnits>(held));
}

double FromUnits(TallyUnits units, const TallyScale& scale) {
  const SignedTallyUnits value = static_cast<SignedTallyUnits>(units);
  // A machine word's conversion where it holds the tally: the same rounding.
  if (value == static_cast<std::int64_t>(value))
    return static_cast<double>(static_cast<std::int64_t>(value)) * scale.from_units;
  return static_cast<double>(value) * scale.from_units;
}

}  // namespace lumvera
