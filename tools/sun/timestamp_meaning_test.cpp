// Where a weather row's sun stands and how long the row counts, for each meaning of its time.
#include "tools/sun/timestamp_meaning.h"

#include <gtest/gtest.h>

namespace lumvera {

namespace {

Instant Minutes(int minutes) { return Instant{minutes * 60 * MILLISECONDS_PER_SECOND}; }

TEST(TimestampMeaningTest, PlacesAndWeighsTheRows) {
  struct Case {
    TimestampMeaning meaning;
    std::vector<int> times;       // minutes
    std::vector<int> placed;      // minutes
    std::vector<double> weights;  // seconds
  };
  const Case cases[] = {
      // Readings at moments: the trapezoid rule, as always.
      {TimestampMeaning::INSTANT, {60, 120, 180}, {60, 120, 180}, {1800, 3600, 1800}},
      // Hour-ending means: the sun half an hour earlier, each row an hour.
      {TimestampMeaning::END, {60, 120, 180}, {30, 90, 150}, {3600, 3600, 3600}},
      {TimestampMeaning::CENTRE, {60, 120, 180}, {60, 120, 180}, {3600, 3600, 3600}},
      // A skipped row (minute 120) leaves a gap bridged by a straight line: the rows beside it
      // take half of it each.
      {TimestampMeaning::END, {60, 180, 240}, {30, 150, 210}, {5400, 5400, 3600}},
      // One row: an instant.
      {TimestampMeaning::END, {60}, {60}, {0}},
  };
  for (const Case& c : cases) {
    std::vector<Instant> times;
    for (int t : c.times) times.push_back(Minutes(t));
    const std::vector<Moment> moments =
        RowMoments(times, c.meaning, 3600 * MILLISECONDS_PER_SECOND);
    ASSERT_EQ(moments.size(), c.placed.size());
    double sum = 0;
    for (std::size_t i = 0; i < moments.size(); ++i) {
      EXPECT_EQ(moments[i].instant, Minutes(c.placed[i])) << i;
      EXPECT_EQ(moments[i].weight_seconds, c.weights[i]) << i;
      sum += moments[i].weight_seconds;
    }
    if (c.meaning != TimestampMeaning::INSTANT && times.size() > 1) {
      EXPECT_EQ(sum, (c.times.back() - c.times.front() + 60) * 60.0)
          << "the rows' means cover their span and one interval";
    }
  }
}

TEST(TimestampMeaningTest, ReadsItsWords) {
  TimestampMeaning meaning = TimestampMeaning::INSTANT;
  std::string error;
  ASSERT_TRUE(ParseTimestampMeaning("end", meaning, error));
  EXPECT_EQ(meaning, TimestampMeaning::END);
  ASSERT_TRUE(ParseTimestampMeaning("center", meaning, error));
  EXPECT_EQ(meaning, TimestampMeaning::CENTRE);
  ASSERT_TRUE(ParseTimestampMeaning("instant", meaning, error));
  EXPECT_EQ(meaning, TimestampMeaning::INSTANT);
  EXPECT_FALSE(ParseTimestampMeaning("start", meaning, error));
  EXPECT_EQ(error,
            "--timestamps needs instant (a reading at that moment), end (the mean of the interval "
            "the time ends) or centre (the mean of the interval around it), not 'start'");
}

}  // namespace

}  // namespace lumvera
