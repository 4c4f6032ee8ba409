// The units of absorbed light: names for table headers and the PAR conversions.
#include "tools/sun/light_units.h"

#include <gtest/gtest.h>

#include <string>

namespace lumvera {

namespace {

TEST(LightUnitsTest, NamesForTableHeaders) {
  struct Case {
    LightUnit unit;
    const char* rate;
    const char* integral;
  };
  const Case cases[] = {
      {LightUnit::SOLAR_WATTS, "W", "J"},
      {LightUnit::PAR_WATTS, "W PAR", "J PAR"},
      {LightUnit::PAR_MICROMOLES, "\xc2\xb5mol/s PAR", "mol PAR"},
  };
  for (const Case& c : cases) {
    EXPECT_STREQ(RateUnitName(c.unit), c.rate);
    EXPECT_STREQ(IntegralUnitName(c.unit), c.integral);
  }
  EXPECT_EQ(DEFAULT_LIGHT_UNIT, LightUnit::PAR_MICROMOLES);
}

TEST(LightUnitsTest, ConversionsFromSolarRadiation) {
  struct Case {
    LightUnit unit;
    ParSettings settings;
    double per_watt;       // unit per W of solar radiation
    double per_megajoule;  // integral unit per MJ of solar radiation
  };
  const Case cases[] = {
      {LightUnit::SOLAR_WATTS, {}, 1.0, 1e6},
      {LightUnit::PAR_WATTS, {}, 0.48, 0.48e6},
      // 1 W/m² of daylight is about 2.19 µmol/m²/s of PAR; 1 MJ about 2.19 mol.
      {LightUnit::PAR_MICROMOLES, {}, 2.1936, 2.1936},
      {LightUnit::PAR_MICROMOLES, {0.5, 4.6}, 2.3, 2.3},
      {LightUnit::PAR_WATTS, {0.45, 4.6}, 0.45, 0.45e6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(RateUnitName(c.unit));
    EXPECT_NEAR(SolarWattsToUnit(1.0, c.unit, c.settings), c.per_watt, 1e-12);
    EXPECT_NEAR(SolarWattsToUnit(250.0, c.unit, c.settings), 250.0 * c.per_watt, 1e-9);
    EXPECT_NEAR(SolarJoulesToIntegral(1e6, c.unit, c.settings), c.per_megajoule,
                1e-9 * c.per_megajoule);
  }
}

}  // namespace

}  // namespace lumvera
