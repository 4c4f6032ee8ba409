// The sun's position against values known independently of these formulas: equinoxes
// and solstices, Meeus' worked example, the extremes of the equation of time, the earth's
// perihelion and aphelion, and the geometry of solar noon and sunset.
#include "tools/sun/solar_position.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "model/angles.h"

namespace lumvera {

namespace {

constexpr std::int64_t MILLISECONDS_PER_HOUR = 3600 * 1000;

Instant At(const char* utc_timestamp) {
  Instant instant;
  std::string error;
  EXPECT_TRUE(ParseTimestamp(utc_timestamp, TimeZone{}, instant, error)) << error;
  return instant;
}

// Equinoxes and solstices of 2024 to the minute, as almanacs give them.
TEST(SolarPositionTest, DeclinationAtTheEquinoxesAndSolstices) {
  struct Case {
    const char* moment;
    double declination;
  };
  const Case cases[] = {
      {"2024-03-20 03:06Z", 0.0},
      {"2024-06-20 20:51Z", 23.44},
      {"2024-09-22 12:44Z", 0.0},
      {"2024-12-21 09:20Z", -23.44},
  };
  for (const Case& c : cases) {
    const SolarPosition sun = ComputeSolarPosition(At(c.moment), 52.0, 5.7);
    EXPECT_NEAR(sun.declination, c.declination, 0.01) << c.moment;
  }
}

// Meeus, "Astronomical Algorithms", example 25.a: 1992 October 13 at 0h TD, apparent
// declination -7 degrees 47' 06" and radius vector 0.99766 AU.
TEST(SolarPositionTest, MeeusExample25a) {
  const SolarPosition sun = ComputeSolarPosition(At("1992-10-13 00:00Z"), 0.0, 0.0);
  EXPECT_NEAR(sun.declination, -7.78507, 0.001);
  EXPECT_NEAR(sun.distance, 0.99766, 0.00001);
}

// The equation of time's extremes in 2024, found day by day at noon UTC: each within
// 0.15 minutes of the almanac's value and within two days of its date.
TEST(SolarPositionTest, EquationOfTimeExtremes) {
  struct Case {
    CivilDate first, last;  // the days searched
    bool maximum;
    double minutes;
    int day_of_year;  // the date of the extreme
  };
  const Case cases[] = {
      {{2024, 1, 20}, {2024, 3, 10}, false, -14.2, 42},   // February 11
      {{2024, 4, 20}, {2024, 6, 5}, true, 3.7, 135},      // May 14
      {{2024, 7, 5}, {2024, 8, 20}, false, -6.5, 208},    // July 26
      {{2024, 10, 10}, {2024, 11, 30}, true, 16.4, 308},  // November 3
  };
  for (const Case& c : cases) {
    double extreme = c.maximum ? -100 : 100;
    int extreme_day = 0;
    const Instant last = LocalToInstant(c.last, 12 * 3600, TimeZone{});
    for (Instant noon = LocalToInstant(c.first, 12 * 3600, TimeZone{}); noon <= last;
         noon.milliseconds += 24 * MILLISECONDS_PER_HOUR) {
      const double e = ComputeSolarPosition(noon, 0.0, 0.0).equation_of_time;
      if (c.maximum ? e > extreme : e < extreme) {
        extreme = e;
        extreme_day = DayOfYear(LocalDate(noon, TimeZone{}));
      }
    }
    EXPECT_NEAR(extreme, c.minutes, 0.15) << "day " << c.day_of_year;
    EXPECT_NEAR(extreme_day, c.day_of_year, 2) << "day " << c.day_of_year;
  }
}

// At solar noon the sun stands on the meridian: the hour angle is 0, the zenith angle is
// the difference between latitude and declination, and the sun is due south of a place
// north of it and due north of a place south of it.
TEST(SolarPositionTest, SolarNoonPutsTheSunOnTheMeridian) {
  const double latitudes[] = {-66.5, -45.0, -23.0, 0.0, 12.5, 40.0, 52.0, 66.5, 78.0};
  const double longitudes[] = {-179.5, -75.0, 0.0, 5.7, 139.7, 180.0};
  const CivilDate dates[] = {{2024, 1, 3},  {2024, 3, 20},  {2024, 6, 21},
                             {2024, 9, 22}, {2024, 12, 21}, {2031, 8, 9}};
  for (const CivilDate& date : dates) {
    for (double longitude : longitudes) {
      const Instant noon = SolarNoon(date, longitude);
      for (double latitude : latitudes) {
        const SolarPosition sun = ComputeSolarPosition(noon, latitude, longitude);
        SCOPED_TRACE(std::to_string(date.year) + "-" + std::to_string(date.month) + "-" +
                     std::to_string(date.day) + " at " + std::to_string(latitude) + ", " +
                     std::to_string(longitude));
        EXPECT_NEAR(sun.hour_angle, 0.0, 1e-4);
        EXPECT_NEAR(sun.zenith, std::fabs(latitude - sun.declination), 0.001);
        if (latitude - sun.declination > 1) {
          EXPECT_NEAR(sun.azimuth, 180.0, 0.01);
        }
        if (latitude - sun.declination < -1) {
          EXPECT_NEAR(std::fmod(sun.azimuth + 180.0, 360.0), 180.0, 0.01);
        }
      }
    }
  }
}

// The date of a solar noon is kept in mean solar time at the place: far east it falls on
// the UTC day before, far west late in the UTC day.
TEST(SolarPositionTest, SolarNoonFallsNearTwelveMeanSolarTime) {
  struct Case {
    double longitude;
    const char* utc_earliest;
    const char* utc_latest;
  };
  const Case cases[] = {
      {0.0, "2024-06-21 11:57Z", "2024-06-21 12:03Z"},  // E is about -1.7 minutes
      {179.0, "2024-06-21 00:01Z", "2024-06-21 00:07Z"},
      {-179.0, "2024-06-21 23:53Z", "2024-06-21 23:59Z"},
      {180.0, "2024-06-20 23:57Z", "2024-06-21 00:03Z"},
  };
  for (const Case& c : cases) {
    const Instant noon = SolarNoon({2024, 6, 21}, c.longitude);
    EXPECT_GE(noon, At(c.utc_earliest)) << c.longitude;
    EXPECT_LE(noon, At(c.utc_latest)) << c.longitude;
  }
}

// The earth is nearest the sun in early January (0.98329 AU) and farthest in early July
// (1.01671 AU); the extremes are found hour by hour.
TEST(SolarPositionTest, DistanceAtPerihelionAndAphelion) {
  struct Case {
    const char* first;
    bool nearest;
    double distance;
  };
  const Case cases[] = {
      {"2024-01-01 00:00Z", true, 0.98329},
      {"2024-07-01 00:00Z", false, 1.01671},
      {"2031-01-01 00:00Z", true, 0.98329},
      {"2031-07-01 00:00Z", false, 1.01671},
  };
  for (const Case& c : cases) {
    double extreme = c.nearest ? 2.0 : 0.0;
    Instant moment = At(c.first);
    for (int hour = 0; hour < 8 * 24; ++hour, moment.milliseconds += MILLISECONDS_PER_HOUR) {
      const double r = ComputeSolarPosition(moment, 0.0, 0.0).distance;
      extreme = c.nearest ? std::min(extreme, r) : std::max(extreme, r);
    }
    EXPECT_NEAR(extreme, c.distance, 0.0001) << c.first;
  }
}

TEST(SolarPositionTest, LightOutsideTheAtmosphereFollowsDistanceAndZenith) {
  const Instant perihelion = At("2024-01-03 00:39Z");
  const SolarPosition night = ComputeSolarPosition(perihelion, 52.0, 5.7);
  EXPECT_LT(night.elevation, 0.0);
  EXPECT_NEAR(night.normal_irradiance, 1361.0 / (0.98331 * 0.98331), 0.3);
  EXPECT_EQ(night.horizontal_irradiance, 0.0);

  const SolarPosition noon = ComputeSolarPosition(SolarNoon({2024, 6, 21}, 5.7), 52.0, 5.7);
  EXPECT_NEAR(noon.horizontal_irradiance,
              noon.normal_irradiance * std::sin(Radians(noon.elevation)), 1e-9);
}

// The horizon coordinates turn back into the equatorial ones by the spherical triangle of
// pole, zenith and sun: sin δ = sin φ sin h + cos φ cos h cos A and cos δ sin H = -cos h sin A,
// with the azimuth A from north, clockwise. A wrong origin or sense of the azimuth fails it.
TEST(SolarPositionTest, HorizonCoordinatesTurnBackIntoHourAngleAndDeclination) {
  const double latitudes[] = {-77.0, -33.9, -5.0, 0.0, 21.3, 52.0, 69.6};
  for (double latitude : latitudes) {
    Instant moment = At("2024-02-17 00:00Z");
    for (int step = 0; step < 40; ++step) {
      moment.milliseconds += 29 * 24 * MILLISECONDS_PER_HOUR / 3 + 7 * MILLISECONDS_PER_HOUR;
      const SolarPosition sun = ComputeSolarPosition(moment, latitude, -47.0);
      const double phi = Radians(latitude), h = Radians(sun.elevation), a = Radians(sun.azimuth);
      const double delta = Radians(sun.declination), hour = Radians(sun.hour_angle);
      SCOPED_TRACE(std::to_string(latitude) + " at step " + std::to_string(step));
      EXPECT_NEAR(std::sin(phi) * std::sin(h) + std::cos(phi) * std::cos(h) * std::cos(a),
                  std::sin(delta), 1e-9);
      EXPECT_NEAR(-std::cos(h) * std::sin(a), std::cos(delta) * std::sin(hour), 1e-9);
    }
  }
}

// At the north pole the sun's elevation is its declination all day, at the south pole
// the declination's negative.
TEST(SolarPositionTest, AtThePolesTheElevationIsTheDeclination) {
  Instant moment = At("2024-06-21 00:00Z");
  for (int hour = 0; hour < 24; hour += 5, moment.milliseconds += 5 * MILLISECONDS_PER_HOUR) {
    const SolarPosition north = ComputeSolarPosition(moment, 90.0, 17.0);
    const SolarPosition south = ComputeSolarPosition(moment, -90.0, -123.0);
    EXPECT_NEAR(north.elevation, north.declination, 1e-6) << hour;
    EXPECT_NEAR(south.elevation, -south.declination, 1e-6) << hour;
  }
}

// On the equator at an equinox the sun rises due east six hours before solar noon, stands
// in the zenith at noon and sets due west six hours after. At longitude 135 solar noon comes
// minutes after the equinox of 2024-03-20 03:06 UTC. In six hours the declination moves by
// 0.1 degrees, which turns the azimuth at the horizon by as much, and the equation of time by
// 4.5 seconds, which moves the sun 0.02 degrees along its path.
TEST(SolarPositionTest, EquinoxOnTheEquator) {
  const Instant noon = SolarNoon({2024, 3, 20}, 135.0);
  struct Case {
    std::int64_t hours_from_noon;
    double elevation;
    double azimuth;  // negative: any
  };
  const Case cases[] = {
      {-6, 0.0, 90.0}, {-3, 45.0, 90.0}, {0, 90.0, -1.0}, {3, 45.0, 270.0}, {6, 0.0, 270.0}};
  for (const Case& c : cases) {
    const Instant moment{noon.milliseconds + c.hours_from_noon * MILLISECONDS_PER_HOUR};
    const SolarPosition sun = ComputeSolarPosition(moment, 0.0, 135.0);
    EXPECT_NEAR(sun.elevation, c.elevation, 0.03) << c.hours_from_noon;
    if (c.azimuth >= 0) {
      EXPECT_NEAR(sun.azimuth, c.azimuth, 0.12) << c.hours_from_noon;
    }
  }
  EXPECT_NEAR(SunsetHourAngle(0.0, ComputeSolarPosition(noon, 0.0, 135.0).declination), 90.0, 0.01);
}

// Sunset comes when the sun, past noon by the sunset hour angle, reaches the horizon;
// polar day and night give the whole circle and nothing.
TEST(SolarPositionTest, SunsetHourAngleMeetsTheHorizon) {
  const double latitudes[] = {-60.0, -33.9, 0.0, 35.0, 52.0, 64.0};
  const CivilDate dates[] = {{2024, 2, 1}, {2024, 6, 21}, {2024, 10, 15}, {2024, 12, 21}};
  for (const CivilDate& date : dates) {
    const Instant noon = SolarNoon(date, 0.0);
    const double declination = ComputeSolarPosition(noon, 0.0, 0.0).declination;
    for (double latitude : latitudes) {
      const double sunset = SunsetHourAngle(latitude, declination);
      const Instant moment{
          noon.milliseconds +
          std::llround(sunset / 15.0 * static_cast<double>(MILLISECONDS_PER_HOUR))};
      // The declination moves by up to 0.2 degrees in the hours to sunset.
      EXPECT_NEAR(ComputeSolarPosition(moment, latitude, 0.0).elevation, 0.0, 0.15)
          << latitude << " on day " << DayOfYear(date);
    }
  }
  EXPECT_DOUBLE_EQ(SunsetHourAngle(80.0, 20.0), 180.0);  // polar day
  EXPECT_EQ(SunsetHourAngle(80.0, -20.0), 0.0);          // polar night
  EXPECT_DOUBLE_EQ(SunsetHourAngle(-80.0, -20.0), 180.0);
  EXPECT_NEAR(SunsetHourAngle(52.0, 0.0), 90.0, 1e-12);
}

}  // namespace

}  // namespace lumvera
