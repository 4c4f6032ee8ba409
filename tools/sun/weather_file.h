// Reading a weather file: a CSV table of times and measured irradiances in W/m².
#pragma once

#include <istream>
#include <string>
#include <vector>

#include "tools/sun/civil_time.h"

struct WeatherRow {
  Instant time;
  double global = 0;              // global horizontal irradiance
  double direct_normal = 0;       // when the file has both parts
  double diffuse_horizontal = 0;  // when the file has both parts
};

struct WeatherData {
  std::vector<WeatherRow> rows;  // at least one, times strictly increasing
  bool has_parts = false;        // the file gave the direct and diffuse columns
};

// Reads a weather file from in. The first line that is neither blank nor a comment ('#')
// is the header: it names the columns time and global, and optionally direct (direct
// normal) and diffuse (diffuse horizontal) together, in any order and any case; other
// columns are ignored. Fields are separated by commas, or by semicolons when the header
// has one (a decimal comma is then read as a point). Timestamps without a time zone are in
// zone. False on the first fault, with "name:line: " and what was expected; data is then
// left as it was.
bool ReadWeather(std::istream& in, const std::string& name, const TimeZone& zone, WeatherData& data,
                 std::string& error);

// The same for the file at path, named by its path in messages.
bool ReadWeatherFile(const std::string& path, const TimeZone& zone, WeatherData& data,
                     std::string& error);
