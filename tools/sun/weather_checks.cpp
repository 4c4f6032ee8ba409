// The checks of a weather file's rows against the sun.
#include "tools/sun/weather_checks.h"

#include <cmath>
#include <cstdio>

#include "tools/sun/irradiance_split.h"

namespace lumvera {

namespace {

// The unit suffix is appended to every irradiance in the messages.
constexpr const char* WATTS = " W/m\xc2\xb2";

// "%.4g" keeps four significant digits so that messages stay short; for example 1234.56 prints as
// "1235".
std::string Number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.4g", value);
  return text;
}

// One kind of warning: how many rows, and the first one's details.
struct Finding {
  // count includes the first row. first holds only that row's details.
  long count = 0;
  std::string first;
};

void Note(Finding& finding, const PlacedRow& placed, const TimeZone& zone,
          const std::string& detail) {
  // Because of the post-increment, only the call that finds count at 0 writes first; every later
  // row only adds to the count.
  if (finding.count++ > 0) return;
  finding.first = "line " + std::to_string(placed.row->line) + ", " +
                  FormatTimestamp(placed.instant, zone) + ": " + detail;
}

std::string Say(const std::string& name, const Finding& finding, const std::string& what,
                const std::string& advice) {
  return name + ": " + std::to_string(finding.count) +
         (finding.count == 1 ? " row has " : " rows have ") + what + " (the first on " +
         finding.first + ")" + advice;
}

// The hours between each day's solar noon and the middle of its light, for the days whose
// rows reach three hours to either side of noon; the first day beyond the limit.
Finding ShiftedDays(const std::vector<PlacedRow>& rows, double longitude) {
  // A day's centre is its light-weighted mean of hours from noon, sum(global × hours) /
  // sum(global). Each day is described only while count is 0, so only the first shifted day is
  // written out.
  Finding finding;
  // The day as kept in mean solar time at the place, so that a day holds one noon.
  const TimeZone solar{static_cast<int>(std::lround(longitude * 4))};
  std::size_t start = 0;
  // Only consecutive rows with the same solar date form a day, so rows out of time order would
  // split one day into several runs.
  while (start < rows.size()) {
    const CivilDate date = LocalDate(rows[start].instant, solar);
    std::size_t end = start;
    double light = 0, light_hours = 0;
    // The hours are signed, negative before noon; 3.6e6 is the number of milliseconds in an hour.
    const Instant noon = SolarNoon(date, longitude);
    while (end < rows.size() && LocalDate(rows[end].instant, solar) == date) {
      const double hours =
          static_cast<double>(rows[end].instant.milliseconds - noon.milliseconds) / 3.6e6;
      light += rows[end].row->global;
      light_hours += rows[end].row->global * hours;
      ++end;
    }
    const auto hours_from_noon = [&](std::size_t i) {
      return static_cast<double>(rows[i].instant.milliseconds - noon.milliseconds) / 3.6e6;
    };
    // A day is judged only when it has light and its rows reach three hours to either side of
    // noon, so a partial day at the file's ends is left alone. end - 1 is valid because the inner
    // loop always takes at least the row at start.
    if (light > 0 && hours_from_noon(start) <= -3 && hours_from_noon(end - 1) >= 3) {
      const double shift = light_hours / light;
      // Every shifted day is counted, but only the first is described. The test's day, written
      // three hours late, gives a shift of about 3.0 and "3.0 h after solar noon".
      if (std::fabs(shift) > NOON_SHIFT_LIMIT_HOURS && finding.count++ == 0) {
        char text[96];
        std::snprintf(text, sizeof text, "%04d-%02d-%02d, %.1f h %s solar noon", date.year,
                      date.month, date.day, std::fabs(shift), shift > 0 ? "after" : "before");
        finding.first = text;
      }
    }
    // Continue from the first row of the next date.
    start = end;
  }
  return finding;
}

}  // namespace

std::vector<std::string> WeatherWarnings(const std::vector<PlacedRow>& rows, bool has_parts,
                                         double longitude, const TimeZone& zone,
                                         const std::string& name) {
  // One pass over the rows fills one Finding for each kind checked row by row.
  Finding night, too_bright, parts;
  for (const PlacedRow& placed : rows) {
    const WeatherRow& row = *placed.row;
    const SolarPosition& sun = placed.sun;
    // The elevation is negated so that the message gives the depth below the horizon as a positive
    // number of degrees.
    if (sun.elevation < 0 && row.global > NIGHT_LIGHT_LIMIT)
      Note(night, placed, zone,
           Number(row.global) + WATTS + " with the sun " + Number(-sun.elevation) +
               "\xc2\xb0 below");
    const double outside = sun.horizontal_irradiance;
    // This check runs only with the sun at DIRECT_MIN_ELEVATION or higher. The test's 1400 W/m² at
    // 11:40 exceeds 1.1 times the light outside the atmosphere.
    if (sun.elevation >= DIRECT_MIN_ELEVATION && row.global > CLEARNESS_INDEX_LIMIT * outside)
      Note(too_bright, placed, zone,
           Number(row.global) + WATTS + " where " + Number(outside) + WATTS +
               " arrive outside the atmosphere");
    if (has_parts) {
      // The row's direct normal and diffuse horizontal values are recombined for its sun into a
      // global value that can be set against the global column.
      const double sum = CombineParts(row.direct_normal, row.diffuse_horizontal, sun).global;
      const double difference = std::fabs(sum - row.global);
      // The row is noted only when both limits are passed. On a global of 100, a 15 W/m²
      // difference is 15 % but under 20 W/m², so it is not noted. On 1000, a 50 W/m² difference is
      // only 5 %, so it is not noted either.
      if (difference > PARTS_SHARE_LIMIT * row.global && difference > PARTS_WATTS_LIMIT)
        Note(parts, placed, zone,
             "direct " + Number(row.direct_normal) + " x cos(zenith) + diffuse " +
                 Number(row.diffuse_horizontal) + " = " + Number(sum) + WATTS + ", global " +
                 Number(row.global) + WATTS);
    }
  }
  // This advice is attached to the night warning only.
  const std::string times = "; do --tz and --timestamps say what the file's times are?";
  std::vector<std::string> warnings;
  // The warnings come in a fixed order (night, too bright, parts, shifted day), and the test
  // checks them by index.
  if (night.count > 0)
    warnings.push_back(
        Say(name, night,
            "more than 10" + std::string(WATTS) + " while the sun is below the horizon", times));
  if (too_bright.count > 0)
    warnings.push_back(Say(name, too_bright,
                           "a clearness index above 1.1: more global light than 1.1 times the "
                           "sun's light on the horizontal outside the atmosphere",
                           "; is the column in W/m\xc2\xb2 and are the times right?"));
  if (parts.count > 0)
    warnings.push_back(Say(name, parts,
                           "direct and diffuse light that differ from the global column by more "
                           "than 10 % and 20" +
                               std::string(WATTS),
                           "; the direct and diffuse columns are used"));
  // The day check is a separate pass because it needs each day's rows together, not one row at a
  // time.
  const Finding shifted = ShiftedDays(rows, longitude);
  if (shifted.count > 0)
    warnings.push_back(name + ": the light of " + std::to_string(shifted.count) +
                       (shifted.count == 1 ? " day is" : " days is") +
                       " centred more than 1.5 h from solar noon (the first " + shifted.first +
                       "); the time zone (--tz) may be wrong");
  return warnings;
}

}  // namespace lumvera
