// The split of daylight into direct and diffuse parts: the Erbs correlation's branches,
// the sum rule, the guards at the horizon and on the beam, and a clear day's figures.
#include "tools/sun/irradiance_split.h"

#include <gtest/gtest.h>

#include <cmath>

#include "model/angles.h"

namespace lumvera {

namespace {

// A sun at elevation degrees with the light outside the atmosphere of 1 AU.
SolarPosition SunAt(double elevation) {
  SolarPosition sun;
  sun.elevation = elevation;
  sun.zenith = 90.0 - elevation;
  sun.normal_irradiance = SOLAR_CONSTANT;
  sun.horizontal_irradiance = std::max(0.0, SOLAR_CONSTANT * std::sin(Radians(elevation)));
  return sun;
}

TEST(IrradianceSplitTest, ErbsCorrelationOnItsThreeBranches) {
  struct Case {
    double kt;
    double kd;
  };
  // Each value worked out by hand from the published polynomials.
  const Case cases[] = {
      {0.0, 1.0},     {0.1, 0.991},       {0.22, 0.9802},    // 1 - 0.09 kt
      {0.5, 0.65915}, {0.75, 0.18308125}, {0.8, 0.1652696},  // the quartic
      {0.81, 0.165},  {1.2, 0.165},                          // constant
  };
  for (const Case& c : cases) EXPECT_NEAR(ErbsDiffuseFraction(c.kt), c.kd, 1e-9) << c.kt;
}

TEST(IrradianceSplitTest, ErbsCorrelationIsContinuousWhereItsBranchesMeet) {
  // The published coefficients meet to within 0.0003 at both joins.
  for (double join : {0.22, 0.80}) {
    EXPECT_NEAR(ErbsDiffuseFraction(join - 1e-9), ErbsDiffuseFraction(join + 1e-9), 0.0005) << join;
  }
}

TEST(IrradianceSplitTest, PartsAlwaysAddUpToTheGlobalIrradiance) {
  for (double elevation : {-10.0, 0.0, 2.0, 4.99, 5.0, 10.0, 30.0, 60.0, 89.0}) {
    const SolarPosition sun = SunAt(elevation);
    for (double global : {0.0, 1.0, 50.0, 200.0, 500.0, 900.0, 1200.0, 1500.0}) {
      const IrradianceSplit split = SplitGlobal(global, sun);
      SCOPED_TRACE("elevation " + std::to_string(elevation) + ", G " + std::to_string(global));
      EXPECT_DOUBLE_EQ(split.global, global);
      EXPECT_NEAR(split.direct_horizontal + split.diffuse_horizontal, global, 1e-9);
      EXPECT_GE(split.direct_horizontal, 0.0);
      EXPECT_GE(split.diffuse_horizontal, 0.0);
      EXPECT_LE(split.direct_normal, sun.normal_irradiance);
    }
  }
}

TEST(IrradianceSplitTest, ClearDayFigures) {
  // The clear-day model at 60 degrees: G = 0.75 x 1361 x sin 60 = 883.995 W/m², kt 0.75,
  // kd 0.183081, diffuse 161.843, direct horizontal 722.152, direct normal 833.870.
  const SolarPosition sun = SunAt(60.0);
  const double global = ClearDayGlobal(sun);
  EXPECT_NEAR(global, 883.995, 0.001);
  const IrradianceSplit split = SplitGlobal(global, sun);
  EXPECT_NEAR(split.clearness_index, 0.75, 1e-9);
  EXPECT_NEAR(split.diffuse_horizontal, 161.843, 0.001);
  EXPECT_NEAR(split.direct_horizontal, 722.152, 0.001);
  EXPECT_NEAR(split.direct_normal, 833.870, 0.001);

  // A hazier sky at 30 degrees: G 400 W/m², kt 0.587803, kd 0.466517, diffuse 186.607,
  // direct normal 426.787.
  const IrradianceSplit hazy = SplitGlobal(400.0, SunAt(30.0));
  EXPECT_NEAR(hazy.clearness_index, 0.587803, 1e-6);
  EXPECT_NEAR(hazy.diffuse_horizontal, 186.607, 0.001);
  EXPECT_NEAR(hazy.direct_normal, 426.787, 0.001);
}

TEST(IrradianceSplitTest, LowSunAndTwilightGiveOnlyDiffuseLight) {
  struct Case {
    double elevation;
    double global;
  };
  // Below 5 degrees (and below the horizon, in twilight) all light is diffuse.
  const Case cases[] = {{4.9, 80.0}, {1.0, 30.0}, {0.0, 10.0}, {-3.0, 12.0}};
  for (const Case& c : cases) {
    const IrradianceSplit split = SplitGlobal(c.global, SunAt(c.elevation));
    EXPECT_EQ(split.direct_normal, 0.0) << c.elevation;
    EXPECT_EQ(split.direct_horizontal, 0.0) << c.elevation;
    EXPECT_EQ(split.diffuse_horizontal, c.global) << c.elevation;
  }
  // The clearness index is defined only while the sun is up.
  EXPECT_EQ(SplitGlobal(12.0, SunAt(-3.0)).clearness_index, 0.0);
  EXPECT_GT(SplitGlobal(80.0, SunAt(5.1)).direct_normal, 0.0);
}

TEST(IrradianceSplitTest, TheBeamIsNeverBrighterThanOutsideTheAtmosphere) {
  // G of 1.3 times the light outside the atmosphere at 10 degrees: kd 0.165 would give a beam
  // of 0.835 x 1.3 = 1.0855 E0; it is held at E0 and the rest stays diffuse.
  const SolarPosition sun = SunAt(10.0);
  const double global = 1.3 * sun.horizontal_irradiance;
  const IrradianceSplit split = SplitGlobal(global, sun);
  EXPECT_DOUBLE_EQ(split.direct_normal, SOLAR_CONSTANT);
  EXPECT_NEAR(split.direct_horizontal, SOLAR_CONSTANT * std::sin(Radians(10.0)), 1e-9);
  EXPECT_NEAR(split.diffuse_horizontal, global - split.direct_horizontal, 1e-9);
}

TEST(IrradianceSplitTest, PartsGivenByTheUserAreKeptAboveTheGuard) {
  struct Case {
    double elevation, direct_normal, diffuse;
    double global, kept_direct_normal, kept_diffuse;
  };
  const double e0 = SOLAR_CONSTANT;
  const Case cases[] = {
      {30.0, 800.0, 100.0, 500.0, 800.0, 100.0},
      {90.0, 900.0, 60.0, 960.0, 900.0, 60.0},
      // Below 5 degrees the beam joins the diffuse light; below the horizon it is dropped.
      {3.0, 300.0, 20.0, 20.0 + 300.0 * std::sin(Radians(3.0)), 0.0,
       20.0 + 300.0 * std::sin(Radians(3.0))},
      {-2.0, 300.0, 5.0, 5.0, 0.0, 5.0},
      // A beam above E0 is held there; the excess counts as diffuse.
      {30.0, 1500.0, 50.0, 800.0, e0, 800.0 - e0 * 0.5},
  };
  for (const Case& c : cases) {
    const IrradianceSplit split = CombineParts(c.direct_normal, c.diffuse, SunAt(c.elevation));
    SCOPED_TRACE(c.elevation);
    EXPECT_NEAR(split.global, c.global, 1e-9);
    EXPECT_NEAR(split.direct_normal, c.kept_direct_normal, 1e-9);
    EXPECT_NEAR(split.diffuse_horizontal, c.kept_diffuse, 1e-9);
    EXPECT_NEAR(split.direct_horizontal + split.diffuse_horizontal, split.global, 1e-9);
  }
}

TEST(IrradianceSplitTest, ClearDayWithoutMeasurements) {
  EXPECT_NEAR(ClearDayGlobal(SunAt(30.0)), 0.75 * 1361.0 * 0.5, 1e-9);
  EXPECT_NEAR(ClearDayGlobal(SunAt(30.0), 0.6), 0.6 * 1361.0 * 0.5, 1e-9);
  EXPECT_EQ(ClearDayGlobal(SunAt(-1.0)), 0.0);
}

}  // namespace

}  // namespace lumvera
