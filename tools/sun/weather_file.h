// Reading a weather file: a CSV table of times and measured irradiances in W/m².
#pragma once

#include <cstdint>
#include <istream>
#include <string>
#include <string_view>
#include <vector>

#include "tools/sun/civil_time.h"

namespace lumvera {

// Irradiances from this value up to 0 W/m² are read as 0: a pyranometer's offset at night
// gives a few W/m² below 0. Lower values are a fault of the file.
constexpr double NEGATIVE_IRRADIANCE_FLOOR = -20.0;

struct WeatherRow {
  Instant time;
  long line = 0;                  // in the file, for messages
  double global = 0;              // global horizontal irradiance
  double direct_normal = 0;       // when the file has both parts
  double diffuse_horizontal = 0;  // when the file has both parts
};

struct WeatherData {
  std::vector<WeatherRow> rows;  // at least one, times strictly increasing
  bool has_parts = false;        // the file gave the direct and diffuse columns
  long clipped_rows = 0;         // rows with an irradiance from the floor to below 0
  long first_clipped_line = 0;
  // The shortest time between two rows of the file, skipped rows included; 0 for one row.
  std::int64_t shortest_spacing_milliseconds = 0;
  long missing_rows = 0;  // rows skipped for a missing value
  long first_missing_line = 0;
};

// Whether text stands for a missing value as loggers and spreadsheets write one: nothing,
// NA, N/A, NaN, null, none, a dash, or -999, -9999, -99999 (any case, any decimals).
bool IsMissingValue(std::string_view text);

// What was read and how: the columns whose light is used, the rows read as 0 and the rows
// skipped; one line each, each starting with "name: ".
std::vector<std::string> WeatherNotes(const WeatherData& data, const std::string& name);

// Reads a weather file from in. The first line that is neither blank nor a comment ('#')
// is the header: it names the columns time and global, and optionally direct (direct
// normal) and diffuse (diffuse horizontal) together, in any order and any case; other
// columns are ignored. Fields are separated by commas, or by semicolons when the header
// has one (a decimal comma is then read as a point). Timestamps without a time zone are in
// zone. An irradiance from NEGATIVE_IRRADIANCE_FLOOR to below 0 is read as 0; a row with a
// missing irradiance (IsMissingValue) is skipped, so that the trapezoid rule bridges its
// neighbours; both are counted in data. False on the first fault, with "name:line: " and what was
// expected; data is then left as it was.
bool ReadWeather(std::istream& in, const std::string& name, const TimeZone& zone, WeatherData& data,
                 std::string& error);

// The same for the file at path, named by its path in messages.
bool ReadWeatherFile(const std::string& path, const TimeZone& zone, WeatherData& data,
                     std::string& error);

}  // namespace lumvera
