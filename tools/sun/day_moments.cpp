// Moments of a day and of weather rows, weighted for the trapezoid rule.
#include "tools/sun/day_moments.h"

#include <algorithm>

#include "tools/sun/text_fields.h"

namespace lumvera {

bool ParseIntervalMinutes(std::string_view text, int& minutes, std::string& error) {
  int value = 0;
  bool digits = !text.empty() && text.size() <= 4;
  for (char c : text) {
    if (c < '0' || c > '9') {
      digits = false;
      break;
    }
    value = value * 10 + (c - '0');
  }
  if (!digits || value < 1 || value > MINUTES_PER_DAY) {
    error = "the interval must be a whole number of minutes from 1 to 1440, not " + Quoted(text);
    return false;
  }
  minutes = value;
  return true;
}

std::vector<Moment> DayMoments(const CivilDate& date, const TimeZone& zone, int interval_minutes) {
  const int step = std::clamp(interval_minutes, 1, MINUTES_PER_DAY);
  // The steps go on the clock of UTC, so that a day on which the clocks change (23 or 25
  // hours) keeps its moments apart; with a fixed offset they fall on the same local times.
  const Instant start = LocalToInstant(date, 0, zone);
  const Instant end = LocalToInstant(date, MINUTES_PER_DAY * 60, zone);
  const std::int64_t step_milliseconds = std::int64_t{step} * 60 * MILLISECONDS_PER_SECOND;
  std::vector<Instant> instants;
  for (Instant at = start; at < end; at.milliseconds += step_milliseconds) instants.push_back(at);
  instants.push_back(end);
  return TrapezoidMoments(instants);
}

std::vector<Moment> TrapezoidMoments(const std::vector<Instant>& instants) {
  std::vector<Moment> moments(instants.size());
  for (std::size_t i = 0; i < instants.size(); ++i) moments[i].instant = instants[i];
  for (std::size_t i = 0; i + 1 < instants.size(); ++i) {
    const double half_span =
        static_cast<double>(instants[i + 1].milliseconds - instants[i].milliseconds) /
        (2.0 * MILLISECONDS_PER_SECOND);
    moments[i].weight_seconds += half_span;
    moments[i + 1].weight_seconds += half_span;
  }
  return moments;
}

}  // namespace lumvera
