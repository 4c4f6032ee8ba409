// The moments of a site run: their weights, and the light of a clear day or a weather file,
// against a closed form of the day's light outside the atmosphere.
#include "tools/site/site_moments.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cmath>
#include <fstream>
#include <string>

#include "model/angles.h"

namespace lumvera {

namespace {

SiteOptions Wageningen() {
  SiteOptions options;
  options.given = true;
  options.site = {51.97, 5.66};
  options.zone = {120};
  return options;
}

// The light that reaches a horizontal surface at the top of the atmosphere in a day, per
// m²: E0 (86400 / pi) (ws sin(lat) sin(decl) + cos(lat) cos(decl) sin(ws)), ws the sunset
// hour angle in radians (Duffie and Beckman, Solar Engineering of Thermal Processes, 1.10.3).
double DailyTopOfAtmosphere(double latitude, double declination, double normal_irradiance) {
  const double phi = Radians(latitude), delta = Radians(declination);
  const double sunset = std::acos(-std::tan(phi) * std::tan(delta));
  return normal_irradiance * 86400 / PI *
         (sunset * std::sin(phi) * std::sin(delta) +
          std::cos(phi) * std::cos(delta) * std::sin(sunset));
}

TEST(SiteMomentsTest, OneTimeIsOneMomentOfRates) {
  SiteOptions options = Wageningen();
  options.span = SiteSpan::TIME;
  options.time = LocalToInstant({2024, 6, 21}, 14 * 3600, options.zone);
  options.clear_sky.kind = ClearSkyKind::CONSTANT;
  options.clear_sky.clearness = 0.6;
  SiteMoments moments;
  std::string error;
  ASSERT_TRUE(MakeSiteMoments(options, moments, error)) << error;
  ASSERT_EQ(moments.moments.size(), 1u);
  EXPECT_TRUE(moments.rates);
  const SiteMoment& m = moments.moments[0];
  EXPECT_EQ(m.weight, 1);
  EXPECT_GT(m.sun.elevation, 55);
  EXPECT_DOUBLE_EQ(m.light.global, 0.6 * m.sun.horizontal_irradiance);
  EXPECT_DOUBLE_EQ(m.light.direct_horizontal + m.light.diffuse_horizontal, m.light.global);
  EXPECT_GT(m.light.direct_normal, 0);
}

// Every daylight moment's light is the clearness times the light outside the atmosphere, so
// the day's sum is the clearness times the closed form, up to the trapezoid rule's error.
TEST(SiteMomentsTest, AClearDaySumsToItsShareOfTheLightOutsideTheAtmosphere) {
  SiteOptions options = Wageningen();
  options.span = SiteSpan::DAY;
  options.day = {2024, 6, 21};
  options.interval_minutes = 10;
  options.clear_sky.kind = ClearSkyKind::CONSTANT;
  SiteMoments moments;
  std::string error;
  ASSERT_TRUE(MakeSiteMoments(options, moments, error)) << error;
  EXPECT_FALSE(moments.rates);
  ASSERT_EQ(moments.moments.size(), 145u);
  double seconds = 0, global = 0, parts = 0;
  for (const SiteMoment& m : moments.moments) {
    seconds += m.weight;
    global += m.weight * m.light.global;
    parts += m.weight * (m.light.direct_horizontal + m.light.diffuse_horizontal);
    if (m.sun.elevation <= 0) {
      EXPECT_EQ(m.light.global, 0);
    }
    if (m.sun.elevation < DIRECT_MIN_ELEVATION) {
      EXPECT_EQ(m.light.direct_normal, 0);
    }
  }
  EXPECT_DOUBLE_EQ(seconds, 86400);
  EXPECT_NEAR(parts, global, 1e-9 * global);
  const SolarPosition noon = ComputeSolarPosition(SolarNoon(options.day, 5.66), 51.97, 5.66);
  const double expected =
      0.75 * DailyTopOfAtmosphere(51.97, noon.declination, noon.normal_irradiance);
  EXPECT_NEAR(global, expected, 2e-3 * expected);
  EXPECT_NEAR(expected, 31.2e6, 0.2e6) << "about 31 MJ/m² on a clear midsummer day";
}

class WeatherMomentsTest : public testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/site-moments-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    directory_ = pattern;
  }
  void TearDown() override { std::system(("rm -rf '" + directory_ + "'").c_str()); }
  std::string Write(const std::string& text) {
    const std::string path = directory_ + "/weather.csv";
    std::ofstream(path) << text;
    return path;
  }
  std::string directory_;
};

TEST_F(WeatherMomentsTest, RowsAreWeightedByTheTrapezoidRuleAndSplit) {
  SiteOptions options = Wageningen();
  options.span = SiteSpan::WEATHER;
  options.weather_path =
      Write("time,global\n2024-06-21 12:00,500\n2024-06-21 13:00,700\n2024-06-21 14:00,600\n");
  SiteMoments moments;
  std::string error;
  ASSERT_TRUE(MakeSiteMoments(options, moments, error)) << error;
  ASSERT_EQ(moments.moments.size(), 3u);
  EXPECT_FALSE(moments.rates);
  const double weights[] = {1800, 3600, 1800};
  const double globals[] = {500, 700, 600};
  for (int i = 0; i < 3; ++i) {
    const SiteMoment& m = moments.moments[static_cast<std::size_t>(i)];
    EXPECT_EQ(m.weight, weights[i]);
    EXPECT_EQ(m.light.global, globals[i]);
    const IrradianceSplit split = SplitGlobal(globals[i], m.sun);
    EXPECT_EQ(m.light.diffuse_horizontal, split.diffuse_horizontal);
    EXPECT_GT(m.light.direct_normal, 0);
  }
  EXPECT_EQ(moments.moments[0].instant, LocalToInstant({2024, 6, 21}, 12 * 3600, options.zone));

  // Both parts given: taken as they are; a single row is a moment of rates.
  options.weather_path = Write("time,direct,diffuse,global\n2024-06-21T10:00Z,600,150,0\n");
  ASSERT_TRUE(MakeSiteMoments(options, moments, error)) << error;
  ASSERT_EQ(moments.moments.size(), 1u);
  EXPECT_TRUE(moments.rates);
  EXPECT_EQ(moments.moments[0].weight, 1);
  EXPECT_EQ(moments.moments[0].light.direct_normal, 600);
  EXPECT_EQ(moments.moments[0].light.diffuse_horizontal, 150);
}

// Hour-ending means: each row's sun half an hour before its time, each row an hour; the
// notes say which column gives the light, and a row with light at night is named.
TEST_F(WeatherMomentsTest, HourEndingMeansArePlacedAtTheirMiddleWithTheFilesNotes) {
  SiteOptions options = Wageningen();
  options.span = SiteSpan::WEATHER;
  options.timestamps = TimestampMeaning::END;
  options.weather_path = Write(
      "time,global\n2024-06-21 12:00,500\n2024-06-21 13:00,-0.8\n2024-06-21 14:00,NA\n"
      "2024-06-21 15:00,600\n");
  SiteMoments moments;
  std::string error;
  ASSERT_TRUE(MakeSiteMoments(options, moments, error)) << error;
  ASSERT_EQ(moments.moments.size(), 3u);
  const int middles[] = {11 * 60 + 30, 12 * 60 + 30, 14 * 60 + 30};
  const double weights[] = {3600, 5400, 5400};
  for (int i = 0; i < 3; ++i) {
    const SiteMoment& m = moments.moments[static_cast<std::size_t>(i)];
    EXPECT_EQ(m.instant, LocalToInstant({2024, 6, 21}, middles[i] * 60, options.zone)) << i;
    EXPECT_EQ(m.weight, weights[i]) << i;
    EXPECT_EQ(m.sun.elevation, ComputeSolarPosition(m.instant, 51.97, 5.66).elevation);
  }
  EXPECT_EQ(moments.moments[1].light.global, 0);
  const std::string& name = options.weather_path;
  EXPECT_EQ(moments.notes,
            (std::vector<std::string>{
                name + ": the light of each row is its global column, split into direct and "
                       "diffuse by the correlation of Erbs, Klein and Duffie",
                name + ": 1 row has an irradiance from -20 W/m\xc2\xb2 to below 0, read as 0 "
                       "(the first on line 3)",
                name + ": 1 row is skipped for a missing value (the first on line 4); the light "
                       "between the rows around a gap is taken as a straight line"}));
}

TEST_F(WeatherMomentsTest, AFaultOfTheFileIsSaidWithItsLine) {
  SiteOptions options = Wageningen();
  options.span = SiteSpan::WEATHER;
  options.weather_path = Write("time,global\n2024-06-21 12:00,500\n2024-06-21 13:00,-25\n");
  SiteMoments moments;
  std::string error;
  EXPECT_FALSE(MakeSiteMoments(options, moments, error));
  EXPECT_EQ(
      error,
      options.weather_path +
          ":3: the global irradiance must be -20 W/m\xc2\xb2 or more (values up to 0 are read as "
          "0), not -25");
}

}  // namespace

}  // namespace lumvera
