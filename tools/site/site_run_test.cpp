// The lines a run at a place says: each moment with its sun and its light, the count of its
// fields, and the light source line that points a field at the sun.
#include "tools/site/site_run.h"

#include <gtest/gtest.h>

#include <string>

namespace lumvera {

namespace {

SiteMoment Moment(double elevation, double azimuth, double direct, double diffuse) {
  SiteMoment moment;
  moment.instant = LocalToInstant({2024, 6, 21}, 6 * 3600, {120});
  moment.sun.elevation = elevation;
  moment.sun.azimuth = azimuth;
  moment.light.direct_horizontal = direct;
  moment.light.diffuse_horizontal = diffuse;
  moment.light.global = direct + diffuse;
  return moment;
}

TEST(SiteRunTest, EachMomentSaysItsSunAndItsLight) {
  struct Case {
    SiteMoment moment;
    const char* line;
  };
  const Case cases[] = {
      {Moment(40.126, 135.5, 500.04, 120.16),
       "2024-06-21 06:00:00 UTC+02:00: sun 40.13\xC2\xB0 high at azimuth 135.50\xC2\xB0; global "
       "620.2 W/m\xC2\xB2 = direct 500.0 + diffuse 120.2"},
      {Moment(3.2, 52, 0, 41.25),
       "2024-06-21 06:00:00 UTC+02:00: sun 3.20\xC2\xB0 high at azimuth 52.00\xC2\xB0; global "
       "41.2 W/m\xC2\xB2, all diffuse"},
      {Moment(-0.5, 310, 0, 0),
       "2024-06-21 06:00:00 UTC+02:00: sun 0.50\xC2\xB0 below the horizon; no light"},
      // Measured light while the sun is still just below the horizon.
      {Moment(-1.25, 45, 0, 3),
       "2024-06-21 06:00:00 UTC+02:00: sun 1.25\xC2\xB0 below the horizon; global 3.0 "
       "W/m\xC2\xB2, all diffuse"},
  };
  for (const Case& c : cases) EXPECT_EQ(MomentLine(c.moment, {120}), c.line);
}

TEST(SiteRunTest, TheFieldsAreCountedAndPointedAtTheSun) {
  SiteMoments moments;
  moments.moments = {Moment(-10, 0, 0, 0), Moment(30, 90, 400, 100), Moment(3, 60, 0, 40)};
  SitePlan plan;
  plan.sessions.resize(3);
  plan.sessions[0].light = SessionLight::SKY;
  EXPECT_EQ(FieldCountLine(moments, plan),
            "3 moments (1 without light), 2 fields for the sun and 1 for the sky");
  EXPECT_EQ(LightSourceLine({0.25, 0.5, -0.829156198}), "light source: 0.25 0.5 -0.829156198 1\n");
}

}  // namespace

}  // namespace lumvera
