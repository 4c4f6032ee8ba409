// The sky models: their names, their radiances in closed form, and the shape of the skies
// that brighten towards the sun.
#include "tools/sky/sky_model.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "model/angles.h"

namespace lumvera {

namespace {

constexpr double DEGREE = PI / 180;

SkyModel Cie(int type) { return {SkyKind::CIE, type}; }

// Turns an elevation into the zenith angle ShapeSky expects: 35 degrees high is a zenith of 55
// degrees, in radians.
SunAngles SunAt(double elevation_degrees, double azimuth_degrees) {
  return {(90 - elevation_degrees) * DEGREE, azimuth_degrees * DEGREE};
}

TEST(SkyModelTest, NamesAreReadBackAndOthersRefusedWithTheList) {
  const char* names[] = {"uniform", "overcast", "cie:1", "cie:9", "cie:12", "cie:15"};
  for (const char* name : names) {
    SkyModel model;
    std::string error;
    ASSERT_TRUE(ReadSkyModel(name, model, error)) << name;
    EXPECT_EQ(SkyModelName(model), name);
  }
  // Each name fails at a different check: "cie:012" on its leading zero, "cie:+5", "cie: 5" and
  // "cie:5x" on the digit check, "cie:0" and "cie:16" on the range, "cie12" and "Cie" on the
  // prefix.
  const char* refused[] = {"",        "Uniform", "cie",    "cie:",   "cie:0", "cie:16",
                           "cie:012", "cie:+5",  "cie: 5", "cie:5x", "cie12", "clear"};
  for (const char* name : refused) {
    SkyModel model;
    std::string error;
    EXPECT_FALSE(ReadSkyModel(name, model, error)) << name;
    EXPECT_EQ(error, std::string("unknown sky model '") + name +
                         "': the models are uniform, overcast and cie:1 to cie:15 (the CIE "
                         "standard general skies)");
  }
}

TEST(SkyModelTest, DescriptionsNameTheModelAndTheCieType) {
  EXPECT_EQ(SkyModelDescription({SkyKind::UNIFORM, 0}), "uniform sky");
  EXPECT_EQ(SkyModelDescription({SkyKind::OVERCAST, 0}),
            "traditional overcast sky, (1 + 2 cos zenith) / 3");
  EXPECT_EQ(SkyModelDescription(Cie(12)),
            "CIE standard general sky 12: CIE standard clear sky, low turbidity");
  EXPECT_EQ(SkyModelDescription(Cie(1)),
            "CIE standard general sky 1: overcast, steep gradation towards the zenith, the same "
            "in every azimuth");
}

TEST(SkyModelTest, OnlyTheTypesWithAnIndicatrixDependOnTheSun) {
  EXPECT_FALSE(SkyDependsOnSun({SkyKind::UNIFORM, 0}));
  EXPECT_FALSE(SkyDependsOnSun({SkyKind::OVERCAST, 0}));
  for (int type = 1; type <= CIE_SKY_TYPES; ++type) {
    // These are the three table entries whose indicatrix group is 1.
    const bool indicatrix_group_1 = type == 1 || type == 3 || type == 5;
    EXPECT_EQ(SkyDependsOnSun(Cie(type)), !indicatrix_group_1) << type;
  }
}

TEST(SkyModelTest, RadiancesInClosedForm) {
  struct Case {
    const char* what;
    SkyModel model;
    double zenith_degrees;
    double azimuth_degrees;
    double radiance;
  };
  // CIE 1: (1 + 4 exp(-0.7 / cos)) / (1 + 4 exp(-0.7)); CIE 3 with 1.1 and -0.8.
  const double cie1_zero = 1 + 4 * std::exp(-0.7);
  // Each divisor is phi(0), the zenith's gradation; at the horizon phi is 1, so there the radiance
  // is just 1 over that divisor.
  const double cie3_zero = 1 + 1.1 * std::exp(-0.8);
  // At 60 degrees cos zenith is 0.5, which doubles the exponent: -0.7 becomes -1.4 and -0.8
  // becomes -1.6.
  const Case cases[] = {
      {"uniform at the zenith", {SkyKind::UNIFORM, 0}, 0, 0, 1},
      {"uniform at the horizon", {SkyKind::UNIFORM, 0}, 90, 250, 1},
      {"uniform half-way", {SkyKind::UNIFORM, 0}, 47, 13, 1},
      {"overcast at the zenith", {SkyKind::OVERCAST, 0}, 0, 0, 1},
      {"overcast at the horizon", {SkyKind::OVERCAST, 0}, 90, 40, 1.0 / 3},
      {"overcast at 60 degrees", {SkyKind::OVERCAST, 0}, 60, 300, 2.0 / 3},
      {"cie:1 at the zenith", Cie(1), 0, 0, 1},
      {"cie:1 at the horizon", Cie(1), 90, 0, 1 / cie1_zero},
      {"cie:1 at 60 degrees", Cie(1), 60, 123, (1 + 4 * std::exp(-1.4)) / cie1_zero},
      {"cie:3 at 60 degrees", Cie(3), 60, 77, (1 + 1.1 * std::exp(-1.6)) / cie3_zero},
      {"cie:5 anywhere", Cie(5), 71, 200, 1},
      {"cie:12 at the zenith", Cie(12), 0, 45, 1},
  };
  // Only cie:12 here depends on the sun, and it is tested at the zenith, where the scale makes
  // every sky 1.
  const SunAngles sun = SunAt(35, 100);
  for (const Case& c : cases) {
    EXPECT_NEAR(SkyRadiance(c.model, sun, c.zenith_degrees * DEGREE, c.azimuth_degrees * DEGREE),
                c.radiance, 1e-12)
        << c.what;
  }
}

TEST(SkyModelTest, ClearSkyAtTheSunFollowsTheFormula) {
  // CIE 12 (V.4), sun 30 degrees high: L = f(0) phi(60) / (f(60) phi(0)).
  const double quarter = std::exp(-3.0 * PI / 2);
  // At the sun chi = 0, so the exponential term is 1 - quarter and cos^2 chi is 1.
  const double f_at_sun = 1 + 10 * (1 - quarter) + 0.45;
  // At the zenith chi is the sun's zenith angle, 60 degrees = pi / 3, whose cos^2 is 0.25.
  const double f_zenith = 1 + 10 * (std::exp(-3.0 * PI / 3) - quarter) + 0.45 * 0.25;
  // Gradation group V has a = -1 and b = -0.32; the sample point is the sun itself (zenith 60,
  // azimuth 200), so cos zenith is 0.5.
  const double phi_60 = 1 - std::exp(-0.32 / 0.5);
  const double phi_0 = 1 - std::exp(-0.32);
  EXPECT_NEAR(SkyRadiance(Cie(12), SunAt(30, 200), 60 * DEGREE, 200 * DEGREE),
              f_at_sun * phi_60 / (f_zenith * phi_0), 1e-9);
}

TEST(SkyModelTest, SkiesWithoutIndicatrixIgnoreTheAzimuthAndTheSun) {
  // Each model is compared across two sun positions and eight azimuths against one reference per
  // zenith angle.
  const SkyModel models[] = {{SkyKind::UNIFORM, 0}, {SkyKind::OVERCAST, 0}, Cie(1), Cie(3), Cie(5)};
  for (const SkyModel& model : models) {
    for (double zenith = 0; zenith <= 90; zenith += 15) {
      const double reference = SkyRadiance(model, SunAt(10, 0), zenith * DEGREE, 0);
      for (double azimuth = 0; azimuth < 360; azimuth += 45) {
        EXPECT_NEAR(SkyRadiance(model, SunAt(70, 130), zenith * DEGREE, azimuth * DEGREE),
                    reference, 1e-12)
            << SkyModelName(model) << " " << zenith << " " << azimuth;
      }
    }
  }
  // CIE 5 is the uniform sky.
  EXPECT_EQ(SkyRadiance(Cie(5), SunAt(20, 0), 1.2, 3), 1);
}

TEST(SkyModelTest, SunnySkiesAreSymmetricAboutTheSunsVerticalPlane) {
  for (int type = 1; type <= CIE_SKY_TYPES; ++type) {
    const SunAngles sun = SunAt(25, 140);
    for (double zenith = 5; zenith <= 90; zenith += 17) {
      for (double offset = 10; offset < 180; offset += 35) {
        const double left = SkyRadiance(Cie(type), sun, zenith * DEGREE, (140 - offset) * DEGREE);
        const double right = SkyRadiance(Cie(type), sun, zenith * DEGREE, (140 + offset) * DEGREE);
        // The radiance sees the azimuth only through cos(azimuth - sun azimuth), so equal offsets
        // on both sides must agree; the tolerance is relative to the radiance.
        EXPECT_NEAR(left, right, 1e-12 * left) << type << " " << zenith << " " << offset;
      }
    }
  }
}

// The brightest point of a 1-degree grid over the sky, as zenith and azimuth in degrees.
void Brightest(const SkyModel& model, const SunAngles& sun, int& zenith, int& azimuth) {
  // Starting below any radiance makes the first sample the first best; the strict comparison keeps
  // the first point found on a tie.
  double best = -1;
  for (int z = 0; z <= 90; ++z) {
    for (int a = 0; a < 360; ++a) {
      const double radiance = SkyRadiance(model, sun, z * DEGREE, a * DEGREE);
      if (radiance > best) {
        best = radiance;
        zenith = z;
        azimuth = a;
      }
    }
  }
}

TEST(SkyModelTest, ClearSkiesAreBrightestAtTheSun) {
  struct Case {
    int type;
    bool at_sun;  // else between the sun and the horizon below it (a turbid sky's bright
                  // horizon)
  };
  // The types with a brighter circumsolar region or a corona.
  const Case cases[] = {{7, true},  {8, true},  {10, true},  {11, true},
                        {12, true}, {13, true}, {14, false}, {15, false}};
  // All three elevations give whole-degree sun zenith angles (85, 70, 30), so the sun falls on a
  // grid point.
  const double elevations[] = {5, 20, 60};
  for (const Case& c : cases) {
    for (double elevation : elevations) {
      const SunAngles sun = SunAt(elevation, 250);
      int zenith = -1, azimuth = -1;
      Brightest(Cie(c.type), sun, zenith, azimuth);
      EXPECT_EQ(azimuth, 250) << c.type << " " << elevation;
      if (c.at_sun) {
        EXPECT_EQ(zenith, 90 - elevation) << c.type << " " << elevation;
      } else {
        // The turbid types 14 and 15 may peak lower than the sun, on its azimuth, so only a zenith
        // at or below the sun's is required.
        EXPECT_GE(zenith, 90 - elevation) << c.type << " " << elevation;
      }
      // The sky on the sun's side is brighter than the opposite side.
      EXPECT_GT(SkyRadiance(Cie(c.type), sun, 60 * DEGREE, 250 * DEGREE),
                SkyRadiance(Cie(c.type), sun, 60 * DEGREE, 70 * DEGREE))
          << c.type << " " << elevation;
    }
  }
}

}  // namespace

}  // namespace lumvera
