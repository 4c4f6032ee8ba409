// Moments of a day and of weather rows: their trapezoid weights, and the day's light
// outside the atmosphere summed with them against its closed form.
#include "tools/sun/day_moments.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>

#include "model/angles.h"
#include "tools/sun/solar_position.h"

namespace lumvera {

namespace {

double TotalWeight(const std::vector<Moment>& moments) {
  return std::accumulate(moments.begin(), moments.end(), 0.0,
                         [](double sum, const Moment& m) { return sum + m.weight_seconds; });
}

TEST(DayMomentsTest, ADayAtTenMinutesRunsFromMidnightToMidnight) {
  const TimeZone zone{120};
  const std::vector<Moment> moments = DayMoments({2024, 6, 21}, zone, 10);
  ASSERT_EQ(moments.size(), 145u);
  EXPECT_EQ(FormatTimestamp(moments.front().instant, zone), "2024-06-21 00:00:00 UTC+02:00");
  EXPECT_EQ(FormatTimestamp(moments[1].instant, zone), "2024-06-21 00:10:00 UTC+02:00");
  EXPECT_EQ(FormatTimestamp(moments.back().instant, zone), "2024-06-22 00:00:00 UTC+02:00");
  EXPECT_EQ(moments.front().weight_seconds, 300.0);
  EXPECT_EQ(moments[72].weight_seconds, 600.0);
  EXPECT_EQ(moments.back().weight_seconds, 300.0);
  EXPECT_EQ(TotalWeight(moments), 86400.0);
}

TEST(DayMomentsTest, AnIntervalThatDoesNotDivideTheDayEndsWithAShorterStep) {
  // 1440 = 205 x 7 + 5: moments at 0, 7, ... 1435 minutes and at midnight.
  const std::vector<Moment> moments = DayMoments({2024, 2, 29}, TimeZone{}, 7);
  ASSERT_EQ(moments.size(), 207u);
  EXPECT_EQ(moments[205].weight_seconds, (7 * 60 + 5 * 60) / 2.0);
  EXPECT_EQ(moments[206].weight_seconds, 5 * 60 / 2.0);
  EXPECT_EQ(TotalWeight(moments), 86400.0);
  EXPECT_EQ(DayMoments({2024, 2, 29}, TimeZone{}, 1440).size(), 2u);
}

TEST(DayMomentsTest, WeatherRowsAreWeightedBetweenNeighbours) {
  const std::vector<Instant> instants = {{0}, {60000}, {180000}, {190000}};
  const std::vector<Moment> moments = TrapezoidMoments(instants);
  const double expected[] = {30.0, 90.0, 65.0, 5.0};
  ASSERT_EQ(moments.size(), 4u);
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(moments[i].instant, instants[i]);
    EXPECT_EQ(moments[i].weight_seconds, expected[i]) << i;
  }
  EXPECT_EQ(TrapezoidMoments({{5}}).front().weight_seconds, 0.0);
  EXPECT_TRUE(TrapezoidMoments({}).empty());
}

// The day's light on a horizontal surface outside the atmosphere, summed over moments 10
// minutes apart, against H0 = (86400 / pi) E0 (cos φ cos δ sin ωs + ωs sin φ sin δ) with
// E0 and δ of solar noon. The day is the civil day of a zone that follows the longitude,
// so that it holds the whole of the daylight.
TEST(DayMomentsTest, DailyLightOutsideTheAtmosphereMatchesItsClosedForm) {
  struct Case {
    double latitude, longitude;
    int zone_minutes;
  };
  const Case places[] = {{-60.0, -70.0, -300}, {-23.44, 18.4, 60}, {0.0, 0.0, 0},
                         {35.0, 139.7, 540},   {52.0, 5.7, 0},     {70.0, 25.0, 120},
                         {80.0, 15.0, 60}};
  const CivilDate dates[] = {{2024, 3, 20}, {2024, 6, 21}, {2024, 9, 22}, {2024, 12, 21}};
  for (const Case& place : places) {
    for (const CivilDate& date : dates) {
      const TimeZone zone{place.zone_minutes};
      double sum = 0;
      for (const Moment& moment : DayMoments(date, zone, 10)) {
        sum += moment.weight_seconds *
               ComputeSolarPosition(moment.instant, place.latitude, place.longitude)
                   .horizontal_irradiance;
      }
      const SolarPosition noon =
          ComputeSolarPosition(SolarNoon(date, place.longitude), place.latitude, place.longitude);
      const double phi = Radians(place.latitude);
      const double delta = Radians(noon.declination);
      const double omega = Radians(SunsetHourAngle(place.latitude, noon.declination));
      const double closed = 86400.0 / PI * noon.normal_irradiance *
                            (std::cos(phi) * std::cos(delta) * std::sin(omega) +
                             omega * std::sin(phi) * std::sin(delta));
      SCOPED_TRACE(std::to_string(place.latitude) + " on day " + std::to_string(DayOfYear(date)));
      if (closed == 0.0) {
        EXPECT_EQ(sum, 0.0);  // polar night
      } else {
        EXPECT_NEAR(sum, closed, 0.005 * closed);
      }
    }
  }
}

TEST(DayMomentsTest, ReadsTheIntervalInWholeMinutes) {
  struct Case {
    const char* text;
    int minutes;  // 0: refused
  };
  const Case cases[] = {{"10", 10}, {"1", 1},    {"1440", 1440}, {"0010", 10},
                        {"0", 0},   {"1441", 0}, {"10.5", 0},    {"-5", 0},
                        {"", 0},    {"ten", 0},  {"99999", 0}};
  for (const Case& c : cases) {
    int minutes = -1;
    std::string error;
    const bool read = ParseIntervalMinutes(c.text, minutes, error);
    EXPECT_EQ(read, c.minutes > 0) << c.text;
    if (read) {
      EXPECT_EQ(minutes, c.minutes);
    } else {
      EXPECT_EQ(error, std::string("the interval must be a whole number of minutes from 1 to "
                                   "1440, not \"") +
                           c.text + "\"");
      EXPECT_EQ(minutes, -1);
    }
  }
}

}  // namespace

}  // namespace lumvera
