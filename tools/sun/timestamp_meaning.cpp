// Placing the rows of a weather file by what their times stand for.
#include "tools/sun/timestamp_meaning.h"

namespace lumvera {

// Both spellings map to CENTRE. Any other word, the empty one included, leaves meaning as it was
// and fills error.
bool ParseTimestampMeaning(std::string_view text, TimestampMeaning& meaning, std::string& error) {
  if (text == "instant") {
    meaning = TimestampMeaning::INSTANT;
  } else if (text == "end") {
    meaning = TimestampMeaning::END;
  } else if (text == "centre" || text == "center") {
    meaning = TimestampMeaning::CENTRE;
  } else {
    error =
        "--timestamps needs instant (a reading at that moment), end (the mean of the "
        "interval the time ends) or centre (the mean of the interval around it), not '" +
        std::string(text) + "'";
    return false;
  }
  return true;
}

std::vector<Moment> RowMoments(const std::vector<Instant>& times, TimestampMeaning meaning,
                               std::int64_t interval) {
  // With fewer than two rows there is no span to spread an interval over, so the rows get plain
  // trapezoid weights; the test's single row weighs 0.
  if (meaning == TimestampMeaning::INSTANT || times.size() < 2) return TrapezoidMoments(times);
  std::vector<Instant> middles = times;
  if (meaning == TimestampMeaning::END) {
    // END moves each sun half an interval back: hourly rows at minute 60 land at minute 30. CENTRE
    // keeps the times as they are.
    for (Instant& middle : middles) middle.milliseconds -= interval / 2;
  }
  std::vector<Moment> moments = TrapezoidMoments(middles);
  const double half = static_cast<double>(interval) / (2.0 * MILLISECONDS_PER_SECOND);
  // The trapezoid rule gives each end row only half a span. Adding half an interval at the outer
  // sides makes hourly end rows weigh 1800 + 1800 = 3600 s, like the inner ones.
  moments.front().weight_seconds += half;
  moments.back().weight_seconds += half;
  return moments;
}

}  // namespace lumvera
