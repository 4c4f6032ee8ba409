// Weather rows that do not fit their sun are named once per kind, with the count and the
// first row; rows that fit pass without a word.
#include "tools/sun/weather_checks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <deque>

namespace lumvera {

namespace {

constexpr double LATITUDE = 51.97;
constexpr double LONGITUDE = 5.66;

// Rows built by a test, each placed at its own time.
struct Rows {
  std::deque<WeatherRow> rows;  // stable addresses
  std::vector<PlacedRow> placed;
  void Add(const char* utc, double global, double direct = 0, double diffuse = 0) {
    WeatherRow row;
    std::string error;
    EXPECT_TRUE(ParseTimestamp(utc, TimeZone{}, row.time, error)) << error;
    row.line = static_cast<long>(rows.size()) + 2;
    row.global = global;
    row.direct_normal = direct;
    row.diffuse_horizontal = diffuse;
    rows.push_back(row);
    placed.push_back({&rows.back(), row.time, ComputeSolarPosition(row.time, LATITUDE, LONGITUDE)});
  }
};

bool StartsWith(const std::string& text, const std::string& start) {
  return text.compare(0, start.size(), start) == 0;
}

TEST(WeatherChecksTest, NamesEachKindOnceWithItsCountAndFirstRow) {
  Rows rows;
  rows.Add("2024-06-21 23:00Z", 50, 0, 50);       // line 2: light at night
  rows.Add("2024-06-21 23:30Z", 60, 0, 60);       // line 3: again
  rows.Add("2024-06-22 00:00Z", 5, 0, 5);         // line 4: twilight-sized, passes
  rows.Add("2024-06-22 11:40Z", 1400, 900, 100);  // line 5: too bright; parts 880 vs 1400
  rows.Add("2024-06-22 12:00Z", 400, 800, 100);   // line 6: parts differ
  rows.Add("2024-06-22 12:30Z", 800, 800, 120);   // line 7: parts fit within 10 %
  const std::vector<std::string> warnings =
      WeatherWarnings(rows.placed, true, LONGITUDE, TimeZone{}, "w.csv");
  ASSERT_EQ(warnings.size(), 3u);
  EXPECT_TRUE(StartsWith(warnings[0],
                         "w.csv: 2 rows have more than 10 W/m\xc2\xb2 while the sun is below the "
                         "horizon (the first on line 2, 2024-06-21 23:00:00 UTC: 50 W/m\xc2\xb2 "
                         "with the sun "))
      << warnings[0];
  EXPECT_NE(warnings[0].find("\xc2\xb0 below); do --tz and --timestamps say what the file's "
                             "times are?"),
            std::string::npos)
      << warnings[0];
  EXPECT_TRUE(StartsWith(warnings[1],
                         "w.csv: 1 row has a clearness index above 1.1: more global light than "
                         "1.1 times the sun's light on the horizontal outside the atmosphere (the "
                         "first on line 5, 2024-06-22 11:40:00 UTC: 1400 W/m\xc2\xb2 where "))
      << warnings[1];
  EXPECT_TRUE(StartsWith(warnings[2],
                         "w.csv: 2 rows have direct and diffuse light that differ from the global "
                         "column by more than 10 % and 20 W/m\xc2\xb2 (the first on line 5, "
                         "2024-06-22 11:40:00 UTC: direct 900 x cos(zenith) + diffuse 100 = "))
      << warnings[2];
  EXPECT_NE(warnings[2].find("; the direct and diffuse columns are used"), std::string::npos);

  // Without the parts they are not compared.
  EXPECT_EQ(WeatherWarnings(rows.placed, false, LONGITUDE, TimeZone{}, "w.csv").size(), 2u);
}

// Hourly means of a clear day, as written with the right zone and three hours late.
TEST(WeatherChecksTest, ADayCentredFarFromSolarNoonHintsAtTheZone) {
  for (const int late_hours : {0, 3}) {
    Rows rows;
    for (int hour = 0; hour < 24; ++hour) {
      char time[32];
      std::snprintf(time, sizeof time, "2024-06-21 %02d:00Z", hour);
      // The clear-day light of the hour late_hours earlier.
      const Instant earlier{(1718928000LL + (hour - late_hours) * 3600LL) * 1000};
      const SolarPosition sun = ComputeSolarPosition(earlier, LATITUDE, LONGITUDE);
      rows.Add(time, 0.75 * sun.horizontal_irradiance);
    }
    // The light is no brighter than the sun allows, so the shifted day is seen by its
    // centre only; its early hours have light while the sun is down.
    const std::vector<std::string> warnings =
        WeatherWarnings(rows.placed, false, LONGITUDE, TimeZone{}, "w.csv");
    if (late_hours == 0) {
      EXPECT_TRUE(warnings.empty()) << warnings[0];
      continue;
    }
    ASSERT_FALSE(warnings.empty());
    EXPECT_TRUE(StartsWith(warnings.back(),
                           "w.csv: the light of 1 day is centred more than 1.5 h from solar noon "
                           "(the first 2024-06-21, 3.0 h after solar noon); the time zone (--tz) "
                           "may be wrong"))
        << warnings.back();
  }
}

}  // namespace

}  // namespace lumvera
