// The moments at which light is simulated over a day or over the rows of a weather file,
// each with its weight for the trapezoid rule, so that a sum of rates times weights is
// the amount over the whole span.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "tools/sun/civil_time.h"

namespace lumvera {

constexpr int MINUTES_PER_DAY = 24 * 60;

struct Moment {
  Instant instant;
  double weight_seconds = 0;  // the span this moment stands for in the trapezoid rule
};

// Reads the interval between a day's moments: whole minutes from 1 to 1440.
bool ParseIntervalMinutes(std::string_view text, int& minutes, std::string& error);

// The moments from local midnight to the next midnight of date in zone, both included,
// every interval_minutes (1 to 1440; the last step is shorter when the interval does not
// divide the day). The weights add up to the day's length: 86400 seconds, or 23 or 25 hours
// on a day a named zone's clocks change.
std::vector<Moment> DayMoments(const CivilDate& date, const TimeZone& zone, int interval_minutes);

// The trapezoid rule over instants in increasing order: each moment stands for half of the
// span to each neighbour. A single instant spans no time and weighs 0.
std::vector<Moment> TrapezoidMoments(const std::vector<Instant>& instants);

}  // namespace lumvera
