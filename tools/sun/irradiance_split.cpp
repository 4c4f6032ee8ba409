// Direct and diffuse parts of daylight after Erbs, Klein and Duffie (1982), with the
// horizon and the beam's brightness guarded.
#include "tools/sun/irradiance_split.h"

#include <algorithm>
#include <cmath>

#include "model/angles.h"

namespace lumvera {

namespace {

double CosZenith(const SolarPosition& sun) { return std::cos(Radians(sun.zenith)); }

// Completes a split from the global irradiance and a proposed direct horizontal part: a
// sun below DIRECT_MIN_ELEVATION gives no beam, a beam is never brighter than the light
// outside the atmosphere, and whatever the beam cannot carry stays in the diffuse part.
IrradianceSplit Finish(double global, double direct_horizontal, const SolarPosition& sun) {
  IrradianceSplit split;
  split.global = global;
  split.clearness_index = ClearnessIndex(global, sun);
  if (sun.elevation >= DIRECT_MIN_ELEVATION) {
    const double cos_zenith = CosZenith(sun);
    split.direct_normal = std::min(direct_horizontal / cos_zenith, sun.normal_irradiance);
    split.direct_horizontal = split.direct_normal * cos_zenith;
  }
  split.diffuse_horizontal = global - split.direct_horizontal;
  return split;
}

}  // namespace

double ClearnessIndex(double global, const SolarPosition& sun) {
  if (sun.horizontal_irradiance <= 0) return 0;
  return global / sun.horizontal_irradiance;
}

double ErbsDiffuseFraction(double kt) {
  if (kt <= 0.22) return 1.0 - 0.09 * kt;
  if (kt <= 0.80) {
    return 0.9511 + kt * (-0.1604 + kt * (4.388 + kt * (-16.638 + kt * 12.336)));
  }
  return 0.165;
}

IrradianceSplit SplitGlobal(double global, const SolarPosition& sun) {
  const double diffuse_fraction = ErbsDiffuseFraction(ClearnessIndex(global, sun));
  return Finish(global, global * (1.0 - diffuse_fraction), sun);
}

IrradianceSplit CombineParts(double direct_normal, double diffuse_horizontal,
                             const SolarPosition& sun) {
  const double direct_horizontal = direct_normal * std::max(CosZenith(sun), 0.0);
  return Finish(direct_horizontal + diffuse_horizontal, direct_horizontal, sun);
}

double ClearDayGlobal(const SolarPosition& sun, double clearness) {
  return clearness * sun.horizontal_irradiance;
}

}  // namespace lumvera
