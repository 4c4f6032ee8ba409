// Integrals of the sky's radiance against their closed forms, and the quadrature's
// accuracy on the skies that peak at the sun.
#include "tools/sky/sky_integral.h"

#include <gtest/gtest.h>

#include <cmath>

#include "model/angles.h"

namespace lumvera {

namespace {

constexpr double DEGREE = PI / 180;
const SkyPatch HEMISPHERE = {0, PI / 2, 0, 2 * PI};

SkyShape Shape(SkyKind kind, int type = 0, double sun_elevation = 30, double sun_azimuth = 0) {
  return ShapeSky({kind, type}, {(90 - sun_elevation) * DEGREE, sun_azimuth * DEGREE});
}

TEST(SkyIntegralTest, MomentsInClosedForm) {
  struct Case {
    const char* what;
    SkyShape shape;
    SkyPatch patch;
    double weight;
    double cosine;
  };
  const SkyShape uniform = Shape(SkyKind::UNIFORM);
  const SkyShape overcast = Shape(SkyKind::OVERCAST);
  const double e0 = 10 * DEGREE, e1 = 35 * DEGREE;
  const Case cases[] = {
      // Solid angle 2 pi; the integral of cos zenith over it is pi.
      {"uniform hemisphere", uniform, HEMISPHERE, 2 * PI, PI},
      // (1 + 2 cos) / 3: 2 pi (1 + 1) / 3 and 2 pi (1/2 + 2/3) / 3.
      {"overcast hemisphere", overcast, HEMISPHERE, 4 * PI / 3, 7 * PI / 9},
      // A patch of 25 degrees of elevation and a quarter turn of azimuth.
      {"uniform patch",
       uniform,
       {e0, e1, PI / 3, PI / 3 + PI / 2},
       (std::sin(e1) - std::sin(e0)) * PI / 2,
       (std::sin(e1) * std::sin(e1) - std::sin(e0) * std::sin(e0)) / 2 * PI / 2},
  };
  for (const Case& c : cases) {
    const SkyMoments moments = IntegrateSky(c.shape, c.patch, 16, 32);
    EXPECT_NEAR(moments.weight, c.weight, 1e-9) << c.what;
    EXPECT_NEAR(moments.cosine, c.cosine, 1e-9) << c.what;
  }
}

TEST(SkyIntegralTest, MeanCosinesOfTheClosedFormSkies) {
  // Directions drawn in proportion to radiance x solid angle: 1/2 under a uniform sky,
  // 7/12 under the traditional overcast sky; CIE 5 is uniform.
  EXPECT_NEAR(ModelMeanCosine(Shape(SkyKind::UNIFORM)), 0.5, 1e-12);
  EXPECT_NEAR(ModelMeanCosine(Shape(SkyKind::OVERCAST)), 7.0 / 12, 1e-12);
  EXPECT_NEAR(ModelMeanCosine(Shape(SkyKind::CIE, 5, 10, 77)), 0.5, 1e-12);
}

TEST(SkyIntegralTest, QuadratureConvergesOnSkiesThatPeakAtTheSun) {
  // Against pieces of a fifth of a degree, where the peak at the sun is resolved finely.
  const int types[] = {12, 15};
  for (int type : types) {
    for (double elevation : {5.0, 60.0}) {
      const SkyShape shape = Shape(SkyKind::CIE, type, elevation, 123);
      const SkyMoments fine = IntegrateSky(shape, HEMISPHERE, 450, 1800);
      EXPECT_NEAR(ModelMeanCosine(shape), fine.cosine / fine.weight, 1e-8)
          << type << " " << elevation;
    }
  }
}

TEST(SkyIntegralTest, MeanRadianceRoundTheSky) {
  // Skies without an indicatrix: the radiance itself.
  EXPECT_NEAR(MeanRadianceAtZenith(Shape(SkyKind::OVERCAST), 60 * DEGREE), 2.0 / 3, 1e-12);
  EXPECT_NEAR(MeanRadianceAtZenith(Shape(SkyKind::OVERCAST), 90 * DEGREE), 1.0 / 3, 1e-12);
  // At the zenith every sky is 1.
  EXPECT_NEAR(MeanRadianceAtZenith(Shape(SkyKind::CIE, 12, 20, 45), 0), 1, 1e-12);
  // A clear sky, away from the sun's own circle, against a plain sum over a tenth of a
  // degree.
  const SkyShape clear = Shape(SkyKind::CIE, 12, 20, 45);
  double sum = 0;
  const int steps = 3600;
  for (int k = 0; k < steps; ++k)
    sum += SkyRadiance(clear, 40 * DEGREE, (k + 0.5) * 2 * PI / steps);
  EXPECT_NEAR(MeanRadianceAtZenith(clear, 40 * DEGREE), sum / steps, 1e-9);
}

TEST(SkyIntegralTest, PiecesCoverTheAngle) {
  EXPECT_EQ(PiecesOf(PI / 2, PI / 180), 90);
  EXPECT_EQ(PiecesOf(PI / 2 + 1e-3, PI / 180), 91);
  EXPECT_EQ(PiecesOf(1e-6, PI / 180), 1);
}

}  // namespace

}  // namespace lumvera
