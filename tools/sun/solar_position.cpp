// The sun's position by the NOAA solar calculator's formulas, which follow Meeus,
// "Astronomical Algorithms", chapters 25 and 28 (the low-accuracy solar coordinates).
#include "tools/sun/solar_position.h"

#include <algorithm>
#include <cmath>

#include "model/angles.h"

namespace lumvera {

namespace {

constexpr double J2000_JULIAN_DAY = 2451545.0;
constexpr double DAYS_PER_JULIAN_CENTURY = 36525.0;
constexpr double MINUTES_PER_DAY = 1440.0;

double SinDegrees(double degrees) { return std::sin(Radians(degrees)); }
double CosDegrees(double degrees) { return std::cos(Radians(degrees)); }

// The sun as seen from the earth's centre at one moment; angles in degrees.
struct SunFromEarth {
  double declination;
  double equation_of_time;  // minutes
  double distance;          // astronomical units
};

SunFromEarth SunAt(double julian_day) {
  const double t = (julian_day - J2000_JULIAN_DAY) / DAYS_PER_JULIAN_CENTURY;
  // Mean longitude, mean anomaly and the eccentricity of the earth's orbit.
  const double l0 = std::fmod(280.46646 + t * (36000.76983 + 0.0003032 * t), 360.0);
  const double m = 357.52911 + t * (35999.05029 - 0.0001537 * t);
  const double e = 0.016708634 - t * (0.000042037 + 0.0000001267 * t);
  // The equation of the centre gives the true longitude and the true anomaly.
  const double c = SinDegrees(m) * (1.914602 - t * (0.004817 + 0.000014 * t)) +
                   SinDegrees(2 * m) * (0.019993 - 0.000101 * t) + 0.000289 * SinDegrees(3 * m);
  const double true_anomaly = m + c;
  // Nutation and aberration make the apparent longitude.
  const double omega = 125.04 - 1934.136 * t;
  const double apparent_longitude = l0 + c - 0.00569 - 0.00478 * SinDegrees(omega);
  const double mean_obliquity =
      23.0 + (26.0 + (21.448 - t * (46.815 + t * (0.00059 - 0.001813 * t))) / 60.0) / 60.0;
  const double obliquity = mean_obliquity + 0.00256 * CosDegrees(omega);

  SunFromEarth sun;
  sun.declination = Degrees(std::asin(SinDegrees(obliquity) * SinDegrees(apparent_longitude)));
  const double y = std::pow(std::tan(Radians(obliquity / 2)), 2);
  const double l0r = Radians(l0);
  const double mr = Radians(m);
  sun.equation_of_time =
      4.0 * Degrees(y * std::sin(2 * l0r) - 2 * e * std::sin(mr) +
                    4 * e * y * std::sin(mr) * std::cos(2 * l0r) - 0.5 * y * y * std::sin(4 * l0r) -
                    1.25 * e * e * std::sin(2 * mr));
  sun.distance = 1.000001018 * (1 - e * e) / (1 + e * CosDegrees(true_anomaly));
  return sun;
}

}  // namespace

SolarPosition ComputeSolarPosition(Instant instant, double latitude, double longitude) {
  const SunFromEarth sun = SunAt(JulianDay(instant));
  SolarPosition position;
  position.declination = sun.declination;
  position.equation_of_time = sun.equation_of_time;
  position.distance = sun.distance;

  // True solar time, in minutes, gives the hour angle: 0 at solar noon.
  const double true_solar_time = std::fmod(
      UtcMinutesOfDay(instant) + sun.equation_of_time + 4.0 * longitude + 2 * MINUTES_PER_DAY,
      MINUTES_PER_DAY);
  position.hour_angle = true_solar_time / 4.0 - 180.0;

  const double cos_zenith = std::clamp(
      SinDegrees(latitude) * SinDegrees(sun.declination) +
          CosDegrees(latitude) * CosDegrees(sun.declination) * CosDegrees(position.hour_angle),
      -1.0, 1.0);
  position.zenith = Degrees(std::acos(cos_zenith));
  position.elevation = 90.0 - position.zenith;
  const double azimuth =
      Degrees(std::atan2(SinDegrees(position.hour_angle),
                         CosDegrees(position.hour_angle) * SinDegrees(latitude) -
                             std::tan(Radians(sun.declination)) * CosDegrees(latitude))) +
      180.0;
  position.azimuth = std::fmod(azimuth, 360.0);

  // Light outside the atmosphere falls off with the square of the distance.
  position.normal_irradiance = SOLAR_CONSTANT / (sun.distance * sun.distance);
  position.horizontal_irradiance = position.normal_irradiance * std::max(cos_zenith, 0.0);
  return position;
}

Instant SolarNoon(const CivilDate& date, double longitude) {
  // Solar noon falls 720 - 4 longitude - E minutes after UTC midnight; E is taken at the
  // estimate of noon and once more at the better estimate, which settles it well below
  // a millisecond (E changes by at most half a minute a day).
  const double midnight = static_cast<double>(LocalToInstant(date, 0, TimeZone{}).milliseconds);
  double noon_minutes = 720.0 - 4.0 * longitude;
  for (int pass = 0; pass < 2; ++pass) {
    const Instant estimate{
        static_cast<std::int64_t>(std::llround(midnight + noon_minutes * 60000.0))};
    noon_minutes = 720.0 - 4.0 * longitude - SunAt(JulianDay(estimate)).equation_of_time;
  }
  return {static_cast<std::int64_t>(std::llround(midnight + noon_minutes * 60000.0))};
}

double SunsetHourAngle(double latitude, double declination) {
  const double cosine = -std::tan(Radians(latitude)) * std::tan(Radians(declination));
  return Degrees(std::acos(std::clamp(cosine, -1.0, 1.0)));
}

}  // namespace lumvera
