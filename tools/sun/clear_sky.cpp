// The Ineichen-Perez clear sky, after P. Ineichen and R. Perez, "A new airmass independent
// formulation for the Linke turbidity coefficient", Solar Energy 73 (2002) 151-157, with the
// air mass of F. Kasten and A. T. Young, Applied Optics 28 (1989) 4735-4738.
#include "tools/sun/clear_sky.h"

#include <algorithm>
#include <cmath>

#include "model/angles.h"

namespace lumvera {

double RelativeAirMass(double zenith_degrees) {
  const double cos_zenith = std::cos(Radians(zenith_degrees));
  return 1.0 / (cos_zenith + 0.50572 * std::pow(96.07995 - zenith_degrees, -1.6364));
}

ClearSkyIrradiance IneichenPerez(const SolarPosition& sun, double linke, double altitude) {
  ClearSkyIrradiance light;
  if (sun.zenith >= 90) return light;
  const double cos_zenith = std::cos(Radians(sun.zenith));
  // The air mass at the site's pressure: the standard atmosphere's scale height of 8434.5 m.
  const double air_mass = RelativeAirMass(sun.zenith) * std::exp(-altitude / 8434.5);
  const double fh1 = std::exp(-altitude / 8000.0);
  const double fh2 = std::exp(-altitude / 1250.0);
  const double cg1 = 5.09e-5 * altitude + 0.868;
  const double cg2 = 3.92e-5 * altitude + 0.0387;
  const double e0 = sun.normal_irradiance;
  // The last factor is the model's correction for low suns (Perez et al., 2002).
  light.global = cg1 * e0 * cos_zenith * std::exp(-cg2 * air_mass * (fh1 + fh2 * (linke - 1))) *
                 std::exp(0.01 * std::pow(air_mass, 1.8));
  const double b = 0.664 + 0.163 / fh1;
  const double beam = b * e0 * std::exp(-0.09 * air_mass * (linke - 1));
  // The beam never carries more than the global light allows.
  const double beam_limit =
      light.global * std::max(0.0, 1 - (0.1 - 0.2 * std::exp(-linke)) / (0.1 + 0.882 / fh1)) /
      cos_zenith;
  light.direct_normal = std::max(0.0, std::min(beam, beam_limit));
  light.diffuse_horizontal = light.global - light.direct_normal * cos_zenith;
  return light;
}

IrradianceSplit ClearSkyLight(const SolarPosition& sun, const ClearSky& sky) {
  if (sky.kind == ClearSkyKind::CONSTANT)
    return SplitGlobal(ClearDayGlobal(sun, sky.clearness), sun);
  const ClearSkyIrradiance light = IneichenPerez(sun, sky.linke_turbidity, sky.altitude_metres);
  return CombineParts(light.direct_normal, light.diffuse_horizontal, sun);
}

}  // namespace lumvera
