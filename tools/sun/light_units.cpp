// Conversion of solar radiation to the units of absorbed light.
#include "tools/sun/light_units.h"

namespace lumvera {

namespace {

constexpr double MICROMOLES_PER_MOLE = 1e6;

}  // namespace

const char* RateUnitName(LightUnit unit) {
  switch (unit) {
    case LightUnit::SOLAR_WATTS:
      return "W";
    case LightUnit::PAR_WATTS:
      return "W PAR";
    case LightUnit::PAR_MICROMOLES:
      return "\xc2\xb5mol/s PAR";  // µ in UTF-8 whatever the compiler's character set
  }
  return "";
}

const char* IntegralUnitName(LightUnit unit) {
  switch (unit) {
    case LightUnit::SOLAR_WATTS:
      return "J";
    case LightUnit::PAR_WATTS:
      return "J PAR";
    case LightUnit::PAR_MICROMOLES:
      return "mol PAR";
  }
  return "";
}

double SolarWattsToUnit(double solar_watts, LightUnit unit, const ParSettings& settings) {
  switch (unit) {
    case LightUnit::SOLAR_WATTS:
      return solar_watts;
    case LightUnit::PAR_WATTS:
      return solar_watts * settings.par_share;
    case LightUnit::PAR_MICROMOLES:
      return solar_watts * settings.par_share * settings.micromoles_per_joule;
  }
  return 0;
}

double SolarJoulesToIntegral(double solar_joules, LightUnit unit, const ParSettings& settings) {
  // J and J PAR convert as W and W PAR do; photons are summed in moles, not micromoles.
  const double converted = SolarWattsToUnit(solar_joules, unit, settings);
  return unit == LightUnit::PAR_MICROMOLES ? converted / MICROMOLES_PER_MOLE : converted;
}

}  // namespace lumvera
