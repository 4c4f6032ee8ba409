// The clear sky without measurements: the air mass against Kasten and Young's values, the
// Ineichen-Perez irradiances against the model's equations, a winter day's sum against the
// figure it is known by, and the constant clearness as it always was.
#include "tools/sun/clear_sky.h"

#include <gtest/gtest.h>

#include <cmath>

#include "model/angles.h"
#include "tools/sun/day_moments.h"

namespace lumvera {

namespace {

constexpr double LATITUDE = 51.97;  // Wageningen
constexpr double LONGITUDE = 5.66;

SolarPosition SunAtZenith(double zenith) {
  SolarPosition sun;
  sun.zenith = zenith;
  sun.elevation = 90 - zenith;
  sun.normal_irradiance = SOLAR_CONSTANT;
  sun.horizontal_irradiance = SOLAR_CONSTANT * std::cos(Radians(zenith));
  return sun;
}

TEST(ClearSkyTest, AirMassIsKastenAndYoungs) {
  EXPECT_NEAR(RelativeAirMass(0), 1.0, 5e-4);
  EXPECT_NEAR(RelativeAirMass(60), 1.994, 1e-3);
  EXPECT_NEAR(RelativeAirMass(90), 37.92, 0.01) << "the air mass at the horizon";
}

// Evaluated by hand from the model's equations at sea level, 1 AU from the sun.
TEST(ClearSkyTest, IneichenPerezGivesTheModelsIrradiances) {
  struct Case {
    double zenith, linke, global, direct_normal, diffuse;
  };
  const Case cases[] = {
      {0, 3, 1062.46, 940.18, 122.27},
      {0, 2, 1104.37, 1022.35, 82.02},
      {60, 3, 485.11, 786.07, 92.07},
      {80, 5, 86.83, 150.66, 60.67},
  };
  for (const Case& c : cases) {
    const ClearSkyIrradiance light = IneichenPerez(SunAtZenith(c.zenith), c.linke);
    EXPECT_NEAR(light.global, c.global, 0.01) << c.zenith << " " << c.linke;
    EXPECT_NEAR(light.direct_normal, c.direct_normal, 0.01) << c.zenith << " " << c.linke;
    EXPECT_NEAR(light.diffuse_horizontal, c.diffuse, 0.01) << c.zenith << " " << c.linke;
  }
  EXPECT_EQ(IneichenPerez(SunAtZenith(95), 3).global, 0.0) << "no light below the horizon";
  // A hazier sky passes less of the sun's beam and scatters more of it.
  EXPECT_LT(IneichenPerez(SunAtZenith(30), 5).direct_normal,
            IneichenPerez(SunAtZenith(30), 3).direct_normal);
  EXPECT_GT(IneichenPerez(SunAtZenith(30), 5).diffuse_horizontal,
            IneichenPerez(SunAtZenith(30), 3).diffuse_horizontal);
}

double DaySum(const CivilDate& date, const ClearSky& sky) {
  double joules = 0;
  for (const Moment& moment : DayMoments(date, TimeZone{60}, 5)) {
    const SolarPosition sun = ComputeSolarPosition(moment.instant, LATITUDE, LONGITUDE);
    joules += moment.weight_seconds * ClearSkyLight(sun, sky).global;
  }
  return joules;
}

// At Wageningen on 21 December the model at Linke 3 gives 8.20 mol of PAR photons per m²
// (0.48 of the radiation is PAR, 4.57 µmol a joule); the constant clearness of 0.75, 10.35.
TEST(ClearSkyTest, AWinterDayAtWageningenSumsToItsKnownFigures) {
  const double mol_per_joule = 0.48 * 4.57e-6;
  EXPECT_NEAR(DaySum({2024, 12, 21}, ClearSky{}) * mol_per_joule, 8.20, 0.03);
  ClearSky constant;
  constant.kind = ClearSkyKind::CONSTANT;
  EXPECT_NEAR(DaySum({2024, 12, 21}, constant) * mol_per_joule, 10.35, 0.03);
}

TEST(ClearSkyTest, TheLightIsSplitAsMeasuredLightIs) {
  for (const double zenith : {10.0, 60.0, 84.0, 88.0}) {
    const SolarPosition sun = SunAtZenith(zenith);
    const IrradianceSplit light = ClearSkyLight(sun, ClearSky{});
    const ClearSkyIrradiance model = IneichenPerez(sun, DEFAULT_LINKE_TURBIDITY);
    EXPECT_NEAR(light.global, model.global, 1e-9) << zenith;
    EXPECT_NEAR(light.direct_horizontal + light.diffuse_horizontal, light.global, 1e-9);
    if (sun.elevation < DIRECT_MIN_ELEVATION) {
      EXPECT_EQ(light.direct_normal, 0.0) << "a grazing sun's light counts as diffuse";
    } else {
      EXPECT_NEAR(light.direct_normal, model.direct_normal, 1e-9) << zenith;
    }
    ClearSky constant;
    constant.kind = ClearSkyKind::CONSTANT;
    constant.clearness = 0.6;
    const IrradianceSplit old = SplitGlobal(ClearDayGlobal(sun, 0.6), sun);
    EXPECT_EQ(ClearSkyLight(sun, constant).global, old.global);
    EXPECT_EQ(ClearSkyLight(sun, constant).direct_normal, old.direct_normal);
  }
}

}  // namespace

}  // namespace lumvera
