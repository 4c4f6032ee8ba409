// The absorptance of an organ's sides and the warning about organs with too few rays.
#include "tools/reports/noise_estimate.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "specification/material.h"

namespace lumvera {

namespace {

// At most this many noisy organs are named in the warning; the rest are only counted, as in "and 3
// more".
constexpr std::size_t NAMES_SHOWN = 5;

// Two significant digits, rounded up: a density to ask for.
double RoundUpTwoDigits(double value) {
  // Zero, negative, NaN and infinite values come back unchanged instead of being rounded.
  if (!(value > 0) || !std::isfinite(value)) return value;
  // The power is one tenth of the leading power of ten, so two significant digits survive the
  // rounding up: 7999 gives power 100 and ceil(79.99) = 80, so 8000. The 1e-9 slack keeps a
  // quotient that is a hair above a whole number from going up one more.
  const double power = std::pow(10.0, std::floor(std::log10(value)) - 1);
  return std::ceil(value / power - 1e-9) * power;
}

// Whole rays per unit area where there are any: 25000000, not 2.5e+07.
std::string DensityText(double density) {
  char text[48];
  // At 1 and above the density prints as a whole number with no exponent; below 1, with two
  // significant digits.
  std::snprintf(text, sizeof text, density >= 1 ? "%.0f" : "%.2g", density);
  return text;
}

}  // namespace

std::vector<double> OrganAbsorptance(const Organ& organ, const ObjScene& scene,
                                     const FieldSettings& settings) {
  int top = -1, bottom = -1;
  const MaterialNumbers numbers = OrganMaterialNumbers(organ, scene, settings.material_parameter);
  if (numbers.valid) {
    // The material numbers count from 1, so they become indices from 0. A bottom of 0 or less
    // becomes -1, and so do both sides when the numbers are not valid.
    top = numbers.top - 1;
    bottom = numbers.bottom > 0 ? numbers.bottom - 1 : -1;
  }
  return SidesAbsorptance(settings, top, bottom);
}

std::string FewRaysWarning(const std::vector<NoisyOrgan>& organs, double density,
                           double unshaded_leaf) {
  std::vector<const NoisyOrgan*> noisy;
  double needed = 0;
  for (const NoisyOrgan& organ : organs) {
    // Only an organ whose noise is known and within the limit is skipped, so unknown noise always
    // counts as noisy.
    if (organ.noise.known && organ.noise.relative <= NOISE_LIMIT) continue;
    noisy.push_back(&organ);
    // The error falls as one over the square root of the density.
    double wanted = 0;
    if (organ.noise.known) {
      const double ratio = organ.noise.relative / NOISE_LIMIT;
      // The needed density grows with the square of the noise over the limit: noise 0.8 at limit
      // 0.2 gives ratio 4, and 500 * 16 = 8000.
      wanted = density * ratio * ratio;
    } else if (organ.area * unshaded_leaf > 0) {
      // With unknown noise the organ needs 1 / 0.2² = 25 rays on its unshaded area: area 1e-6 and
      // light 1 give 2.5e7. With zero area or light, nothing is asked.
      wanted = 1 / (NOISE_LIMIT * NOISE_LIMIT * organ.area * unshaded_leaf);
    }
    // The largest need wins, so one density brings every noisy organ within the limit.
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
  // The density clause is left out when no organ gave a needed density.
  if (needed > 0) {
    // This reuses the buffer that held the opening text, which was already copied into line.
    std::snprintf(text, sizeof text, " would bring %s within %.0f %%",
                  noisy.size() == 1 ? "it" : "them", NOISE_LIMIT * 100);
    line += "; a ray density of at least " + DensityText(RoundUpTwoDigits(needed)) + " (now " +
            DensityText(density) + ")" + text;
  }
  return line;
}

}  // namespace lumvera
