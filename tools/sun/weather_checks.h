// Rows of a weather file that do not fit the sun they are lit by: light at night, more light
// than arrives outside the atmosphere, parts that do not add up to the global column, and a
// day whose light is centred far from solar noon. Each kind is said once, with its count
// and its first row, for the run goes on with the file as it is.
#pragma once

#include <string>
#include <vector>

#include "tools/sun/civil_time.h"
#include "tools/sun/solar_position.h"
#include "tools/sun/weather_file.h"

namespace lumvera {

// Global light above this, in W/m², while the sun is below the horizon is suspicious:
// twilight gives a few W/m².
constexpr double NIGHT_LIGHT_LIMIT = 10.0;
// The clearness index above which global light is suspicious (reflections from clouds
// reach a little above 1 for minutes; an hour or a day does not).
constexpr double CLEARNESS_INDEX_LIMIT = 1.1;
// Direct and diffuse differ from the global column when they differ by more than both.
constexpr double PARTS_SHARE_LIMIT = 0.10;
constexpr double PARTS_WATTS_LIMIT = 20.0;
// A day whose light is centred further than this from solar noon hints at a wrong zone.
constexpr double NOON_SHIFT_LIMIT_HOURS = 1.5;

// One row with the instant its sun is placed at and that sun.
struct PlacedRow {
  const WeatherRow* row;
  Instant instant;
  SolarPosition sun;
};

// The warnings, each starting with "name: "; none when every row fits. longitude (east
// positive) finds each day's solar noon; zone writes the times.
std::vector<std::string> WeatherWarnings(const std::vector<PlacedRow>& rows, bool has_parts,
                                         double longitude, const TimeZone& zone,
                                         const std::string& name);

}  // namespace lumvera
