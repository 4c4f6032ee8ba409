// Fuzz target: the weather file reader on a file held in memory. Every file it accepts must
// give rows in strictly increasing time with finite irradiances of 0 or more, whose times
// can be written and read back, and which split into parts that add up to the global light.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "tools/sun/day_moments.h"
#include "tools/sun/irradiance_split.h"
#include "tools/sun/weather_file.h"

using namespace lumvera;

namespace {

bool IsIrradiance(double value) { return std::isfinite(value) && value >= 0; }

void CheckRow(const WeatherRow& row, const WeatherData& data, const TimeZone& zone) {
  if (!IsIrradiance(row.global) || !IsIrradiance(row.direct_normal) ||
      !IsIrradiance(row.diffuse_horizontal)) {
    std::abort();
  }
  const CivilDate date = LocalDate(row.time, zone);
  if (date.year >= 0 && date.year <= 9999) {
    Instant back;
    std::string error;
    if (!ParseTimestamp(FormatTimestamp(row.time, zone), TimeZone{}, back, error) ||
        back != row.time) {
      std::abort();
    }
  }
  const SolarPosition sun = ComputeSolarPosition(row.time, 52.0, 5.7);
  const IrradianceSplit split = data.has_parts
                                    ? CombineParts(row.direct_normal, row.diffuse_horizontal, sun)
                                    : SplitGlobal(row.global, sun);
  const double sum = split.direct_horizontal + split.diffuse_horizontal;
  if (!std::isfinite(sum) || std::fabs(sum - split.global) > 1e-9 * (1 + split.global) ||
      split.direct_normal > sun.normal_irradiance) {
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
  const TimeZone zone{90};
  WeatherData weather;
  std::string error;
  if (!ReadWeather(in, "weather.csv", zone, weather, error)) {
    if (error.compare(0, 12, "weather.csv:") != 0) std::abort();
    return 0;
  }
  if (weather.rows.empty()) std::abort();
  std::vector<Instant> times;
  for (std::size_t i = 0; i < weather.rows.size(); ++i) {
    if (i > 0 && !(weather.rows[i - 1].time < weather.rows[i].time)) std::abort();
    CheckRow(weather.rows[i], weather, zone);
    times.push_back(weather.rows[i].time);
  }
  for (const Moment& moment : TrapezoidMoments(times)) {
    if (!(moment.weight_seconds >= 0)) std::abort();
  }
  return 0;
}
