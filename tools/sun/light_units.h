// The units absorbed light is reported in, their names for table headers, and the
// conversion from solar irradiance to them.
#pragma once

namespace lumvera {

// The share of global solar irradiance that is photosynthetically active (400-700 nm);
// the literature gives 0.45 to 0.50.
constexpr double PAR_SHARE_OF_SOLAR = 0.48;
// Photons per joule of daylight PAR, µmol/J (McCree, 1972).
constexpr double PAR_MICROMOLES_PER_JOULE = 4.57;

enum class LightUnit {
  SOLAR_WATTS,     // all solar radiation, W
  PAR_WATTS,       // its photosynthetically active part, W
  PAR_MICROMOLES,  // the photons of that part, µmol/s: what a plant scientist measures
};

constexpr LightUnit DEFAULT_LIGHT_UNIT = LightUnit::PAR_MICROMOLES;

// The two factors, settings that a report names beside its numbers.
struct ParSettings {
  double par_share = PAR_SHARE_OF_SOLAR;
  double micromoles_per_joule = PAR_MICROMOLES_PER_JOULE;
};

// The unit of absorbed light per second, for a table header: "W", "W PAR", "µmol/s PAR"
// (UTF-8). Per square metre the same names follow with "/m²".
const char* RateUnitName(LightUnit unit);
// The unit of absorbed light summed over a time: "J", "J PAR", "mol PAR". A day's photons
// are counted in moles, as in the daily light integral.
const char* IntegralUnitName(LightUnit unit);

// A rate of solar radiation in W (or W/m²) in unit (per m² alike).
double SolarWattsToUnit(double solar_watts, LightUnit unit, const ParSettings& settings);
// An amount of solar radiation in J (or J/m²) in the integral unit.
double SolarJoulesToIntegral(double solar_joules, LightUnit unit, const ParSettings& settings);

}  // namespace lumvera
