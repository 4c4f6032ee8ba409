// The fields of a run at a place: which moments get a field for the sun and which for the
// sky, and that their answers, at what they are worth, add up to the global light.
#include "tools/site/site_plan.h"

#include <gtest/gtest.h>

#include <cmath>

#include "model/angles.h"

namespace lumvera {

namespace {

// A sky name that cannot be read fails the calling test but still returns the options, with the
// sky left at its default.
SiteOptions Options(const char* sky) {
  SiteOptions options;
  options.given = true;
  options.site = {51.97, 5.66};
  options.zone = {120};
  std::string error;
  EXPECT_TRUE(ReadSkyModel(sky, options.sky, error)) << error;
  return options;
}

// Works on a copy, so the caller's options keep no span; the day's moments come from the options'
// own clear sky.
SiteMoments Day(const SiteOptions& options, int interval_minutes) {
  SiteOptions day = options;
  day.span = SiteSpan::DAY;
  day.day = {2024, 6, 21};
  day.interval_minutes = interval_minutes;
  SiteMoments moments;
  std::string error;
  EXPECT_TRUE(MakeSiteMoments(day, moments, error)) << error;
  return moments;
}

// A single moment of rates with weight 1 at a local time on the same day, lit by the clear sky of
// the options.
SiteMoments At(const SiteOptions& options, int hour, int minute) {
  SiteMoments moments;
  moments.rates = true;
  moments.moments.push_back(
      ClearDayMoment(LocalToInstant({2024, 6, 21}, (hour * 60 + minute) * 60, options.zone), 1,
                     options.site, options.clear_sky));
  return moments;
}

// What an unshaded horizontal black leaf absorbs per m² in the plan's fields.
double UnshadedLight(const SitePlan& plan) {
  // A sun field contributes weight × direct normal × sin(elevation), and a sky field contributes
  // weight × diffuse, so the sum should equal the global light.
  double light = 0;
  for (const PlannedSession& session : plan.sessions)
    light += session.worth * UnshadedAnswer(session);
  return light;
}

// At 60 minutes the day has 25 moments. Under each sky, the fields must return the global total,
// and a clear midsummer day must have more direct than diffuse light.
TEST(SitePlanTest, AnUnshadedBlackLeafGetsTheGlobalLightOfTheDayUnderEverySky) {
  for (const char* sky : {"uniform", "overcast", "cie:3", "cie:12", "cie:15"}) {
    const SiteOptions options = Options(sky);
    const SiteMoments day = Day(options, 60);
    const SitePlan plan = PlanSessions(day, options);
    EXPECT_NEAR(UnshadedLight(plan), plan.totals.global, 1e-12 * plan.totals.global) << sky;
    EXPECT_NEAR(plan.totals.direct + plan.totals.diffuse, plan.totals.global,
                1e-12 * plan.totals.global)
        << sky;
    EXPECT_GT(plan.totals.direct, plan.totals.diffuse) << sky;
  }
}

// The test expects each of these skies to be one that does not follow the sun, giving one shared
// sky field followed by one sun field per moment with a beam.
TEST(SitePlanTest, ASkyTheSameAtEveryMomentIsLitOnce) {
  for (const char* sky : {"uniform", "overcast", "cie:1", "cie:3", "cie:5"}) {
    const SiteOptions options = Options(sky);
    const SiteMoments day = Day(options, 60);
    const SitePlan plan = PlanSessions(day, options);
    int beams = 0;
    // A bool adds as 0 or 1, counting the moments with a beam.
    for (const SiteMoment& moment : day.moments) beams += moment.light.direct_normal > 0;
    ASSERT_EQ(plan.sessions.size(), static_cast<std::size_t>(beams) + 1) << sky;
    EXPECT_EQ(plan.sessions[0].light, SessionLight::SKY) << sky;
    EXPECT_EQ(plan.sessions[0].moment, EVERY_MOMENT) << sky;
    EXPECT_FALSE(plan.sessions[0].sky.sun_given) << sky;
    for (std::size_t s = 1; s < plan.sessions.size(); ++s)
      EXPECT_EQ(plan.sessions[s].light, SessionLight::SUN) << sky;
  }
}

// cie:12 follows the sun, so no field serves every moment, and each moment with diffuse light gets
// its own sky.
TEST(SitePlanTest, ASkyThatFollowsTheSunIsLitAtEveryMomentWithDiffuseLight) {
  const SiteOptions options = Options("cie:12");
  const SiteMoments day = Day(options, 60);
  const SitePlan plan = PlanSessions(day, options);
  std::size_t skies = 0, diffuse = 0;
  for (const SiteMoment& moment : day.moments) diffuse += moment.light.diffuse_horizontal > 0;
  for (const PlannedSession& session : plan.sessions) {
    ASSERT_NE(session.moment, EVERY_MOMENT);
    if (session.light != SessionLight::SKY) continue;
    ++skies;
    const SiteMoment& moment = day.moments[static_cast<std::size_t>(session.moment)];
    EXPECT_TRUE(session.sky.sun_given);
    EXPECT_EQ(session.sky.sun_elevation, moment.sun.elevation);
    EXPECT_EQ(session.sky.sun_azimuth, moment.sun.azimuth);
    // Worth times the mean cosine must rebuild that moment's weighted diffuse light.
    EXPECT_NEAR(session.worth * session.sky_file.table_mean_cosine,
                moment.weight * moment.light.diffuse_horizontal, 1e-9);
  }
  EXPECT_EQ(skies, diffuse);
  EXPECT_GT(skies, 10u);
}

// Night: nothing to light. A sun below 5 degrees: its light is all diffuse, one sky. Noon:
// the beam comes from the south, which is -z when north is +z.
TEST(SitePlanTest, EachMomentGetsTheFieldsItsLightNeeds) {
  const SiteOptions options = Options("cie:12");
  // At 1:00 there is no light, so no field is planned and the total is 0.
  const SitePlan night = PlanSessions(At(options, 1, 0), options);
  EXPECT_TRUE(night.sessions.empty());
  EXPECT_EQ(night.totals.global, 0);

  // At 5:45 the sun is up but below DIRECT_MIN_ELEVATION, so its light is all diffuse and one sky
  // field carries it.
  const SiteMoments dawn = At(options, 5, 45);
  ASSERT_GT(dawn.moments[0].sun.elevation, 0);
  ASSERT_LT(dawn.moments[0].sun.elevation, DIRECT_MIN_ELEVATION);
  const SitePlan low = PlanSessions(dawn, options);
  ASSERT_EQ(low.sessions.size(), 1u);
  EXPECT_EQ(low.sessions[0].light, SessionLight::SKY);
  EXPECT_NEAR(UnshadedLight(low), dawn.moments[0].light.global, 1e-9);

  const SiteMoments noon = At(options, 13, 40);
  const SitePlan high = PlanSessions(noon, options);
  ASSERT_EQ(high.sessions.size(), 2u);
  const PlannedSession& sun = high.sessions[0];
  EXPECT_EQ(sun.light, SessionLight::SUN);
  const double elevation = noon.moments[0].sun.elevation;
  // y is up, so the up component is sin(elevation). With north +z and the sun near south, z is
  // about -cos(elevation), and x is near 0 within 0.01.
  EXPECT_NEAR(sun.towards_sun[1], std::sin(Radians(elevation)), 1e-12);
  EXPECT_NEAR(sun.towards_sun[2], -std::cos(Radians(elevation)), 1e-3);
  EXPECT_NEAR(sun.towards_sun[0], 0, 0.01);
  // With weight 1, worth is exactly the moment's direct normal irradiance.
  EXPECT_EQ(sun.worth, noon.moments[0].light.direct_normal);
}

}  // namespace

}  // namespace lumvera
