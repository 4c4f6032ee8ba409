// The light of a cloudless sky without measurements: the clear-sky model of Ineichen and
// Perez (2002) for a Linke turbidity, or a constant share of the light outside the
// atmosphere; each split into the sun's beam and the sky's diffuse light.
#pragma once

#include "tools/sun/irradiance_split.h"
#include "tools/sun/solar_position.h"

namespace lumvera {

enum class ClearSkyKind { INEICHEN_PEREZ, CONSTANT };

// The Linke turbidity of a clear sky when none is given: a clean rural atmosphere in the
// middle latitudes (2 is very clean and dry, 5 and more hazy or polluted).
constexpr double DEFAULT_LINKE_TURBIDITY = 3.0;

struct ClearSky {
  ClearSkyKind kind = ClearSkyKind::INEICHEN_PEREZ;
  double linke_turbidity = DEFAULT_LINKE_TURBIDITY;  // INEICHEN_PEREZ
  double clearness = CLEAR_DAY_CLEARNESS;            // CONSTANT: G = clearness E0 cos(zenith)
  double altitude_metres = 0;                        // INEICHEN_PEREZ: the site above sea level
};

// The relative optical air mass of Kasten and Young (1989) for a zenith angle in degrees
// below 90: 1 at the zenith, about 38 at the horizon.
double RelativeAirMass(double zenith_degrees);

// The irradiances of the Ineichen-Perez model in W/m², 0 while the sun is not above the
// horizon: global and diffuse on the horizontal, direct normal.
struct ClearSkyIrradiance {
  double global = 0;
  double direct_normal = 0;
  double diffuse_horizontal = 0;
};
ClearSkyIrradiance IneichenPerez(const SolarPosition& sun, double linke_turbidity,
                                 double altitude_metres = 0);

// The clear sky's light at sun. INEICHEN_PEREZ takes the model's beam and diffuse parts;
// CONSTANT splits clearness E0 cos(zenith) by the correlation of Erbs, Klein and Duffie.
// Below DIRECT_MIN_ELEVATION everything is diffuse, as for measured light.
IrradianceSplit ClearSkyLight(const SolarPosition& sun, const ClearSky& sky);

}  // namespace lumvera
