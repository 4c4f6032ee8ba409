// Direct and diffuse light on the ground: a measured global irradiance split by the
// clearness of the sky, both parts given, or a clear day modelled without measurements.
#pragma once

#include "tools/sun/solar_position.h"

namespace lumvera {

// Below this sun elevation, in degrees, all light counts as diffuse. Near the horizon the
// direct normal beam is the direct horizontal part divided by a cosine that tends to 0, so
// small errors in a measurement or in the correlation would make a blinding grazing beam;
// the few W/m² such a sun gives are better spread over the sky.
constexpr double DIRECT_MIN_ELEVATION = 5.0;

// The clearness of a clear day without measurements: G = clearness E0 cos(zenith).
constexpr double CLEAR_DAY_CLEARNESS = 0.75;

// Irradiances in W/m². direct_horizontal + diffuse_horizontal is always global.
struct IrradianceSplit {
  double global = 0;              // on a horizontal surface
  double direct_normal = 0;       // the sun's beam, on a surface facing the sun
  double direct_horizontal = 0;   // the sun's beam, on a horizontal surface
  double diffuse_horizontal = 0;  // the sky's light, on a horizontal surface
  double clearness_index = 0;     // kt; 0 while the sun is not above the horizon
};

// kt = global / (E0 cos(zenith)), the share of the light outside the atmosphere that
// reaches the ground; 0 while the sun is not above the horizon, where it is not defined.
double ClearnessIndex(double global, const SolarPosition& sun);

// The diffuse share of the global irradiance for a clearness index (Erbs, Klein and
// Duffie, 1982).
double ErbsDiffuseFraction(double clearness_index);

// Splits a measured global horizontal irradiance by the Erbs correlation.
IrradianceSplit SplitGlobal(double global, const SolarPosition& sun);

// Takes the two parts from the user: the direct normal and the diffuse horizontal
// irradiance. The global irradiance is their sum on the horizontal.
IrradianceSplit CombineParts(double direct_normal, double diffuse_horizontal,
                             const SolarPosition& sun);

// The global horizontal irradiance of a clear day without measurements:
// clearness E0 cos(zenith), 0 while the sun is down.
double ClearDayGlobal(const SolarPosition& sun, double clearness = CLEAR_DAY_CLEARNESS);

}  // namespace lumvera
