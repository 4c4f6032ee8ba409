// Where the sun stands for a place and a UTC instant, and how much light reaches the top of
// the atmosphere there.
#pragma once

#include "tools/sun/civil_time.h"

namespace lumvera {

// The total solar irradiance at one astronomical unit, W/m² (Kopp and Lean, 2011).
constexpr double SOLAR_CONSTANT = 1361.0;

// Angles in degrees. The elevation is geometric: atmospheric refraction, which lifts the
// sun's image by up to 0.6 degrees at the horizon, is not applied, so that the elevation,
// the zenith and the light outside the atmosphere all describe the same direction.
struct SolarPosition {
  double elevation = 0;                       // above the horizon, 90 - zenith
  double zenith = 90;                         // from the vertical
  double azimuth = 0;                         // from north, clockwise: east 90, south 180, west 270
  double declination = 0;                     // apparent, north positive
  double equation_of_time = 0;                // minutes: true solar time less mean solar time
  double hour_angle = 0;                      // from -180 to 180, negative before solar noon
  double distance = 1;                        // sun to earth, astronomical units
  double normal_irradiance = SOLAR_CONSTANT;  // W/m² outside the atmosphere, facing the sun
  double horizontal_irradiance = 0;  // W/m² outside the atmosphere, horizontal; 0 below it
};

// The sun at instant, seen from latitude (north positive) and longitude (east positive)
// in degrees. The arguments are not checked here: ParseSite checks the user's text.
SolarPosition ComputeSolarPosition(Instant instant, double latitude, double longitude);

// The instant of solar noon (hour angle 0) on date at longitude, the date as kept in mean
// solar time there, to the millisecond.
Instant SolarNoon(const CivilDate& date, double longitude);

// The hour angle of sunset in degrees, acos(-tan(latitude) tan(declination)); sunrise is at
// its negative. Clamped:
// 0 while the sun stays down all day (polar night), 180 while it stays up (polar day).
double SunsetHourAngle(double latitude, double declination);

}  // namespace lumvera
