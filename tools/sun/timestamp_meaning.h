// What the time of a weather file's row stands for: the moment of a reading, or the end or
// the centre of the interval whose mean it is (loggers write hour-ending means); where the
// row's sun is placed, and the time each row stands for.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tools/sun/civil_time.h"
#include "tools/sun/day_moments.h"

namespace lumvera {

enum class TimestampMeaning { INSTANT, END, CENTRE };

// The meaning when --timestamps is not given: the reading of one moment, as before the
// option existed, so that the answers of every earlier run stay as they were.
constexpr TimestampMeaning DEFAULT_TIMESTAMP_MEANING = TimestampMeaning::INSTANT;

// "instant", "end" or "centre" (also "center"). False with a message for another word.
bool ParseTimestampMeaning(std::string_view text, TimestampMeaning& meaning, std::string& error);

// The rows' moments, times in increasing order. INSTANT: each row at its time, weighed by
// the trapezoid rule. END and CENTRE: each row is the mean over interval_milliseconds (the
// file's shortest spacing, skipped rows included, so a gap does not widen it); its sun
// stands in the middle of that interval (half an interval before an END time), and each
// moment weighs half the span to either neighbour's middle, the first and the last a half
// interval more at the outer side, so that regular rows weigh one interval each and a gap
// is bridged by a straight line. A single row is taken as an instant.
std::vector<Moment> RowMoments(const std::vector<Instant>& times, TimestampMeaning meaning,
                               std::int64_t interval_milliseconds);

}  // namespace lumvera
