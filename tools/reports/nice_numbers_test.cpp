// Round ticks and their labels: what the colour bar and the scale bar show.
#include "tools/reports/nice_numbers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace lumvera {

namespace {

TEST(NiceNumbersTest, RoundsDownToOneTwoOrFiveTimesAPowerOfTen) {
  const std::pair<double, double> cases[] = {
      {0.74, 0.5}, {0.2, 0.2}, {0.3 / 0.1 / 10, 0.2}, {1, 1}, {19, 10}, {4999, 2000}, {5e-7, 5e-7}};
  for (const auto& [value, rounded] : cases)
    EXPECT_DOUBLE_EQ(RoundDown125(value), rounded) << value;
}

// The labels a reader sees, for the values' range or a range the user fixed.
TEST(NiceNumbersTest, TicksAreRoundAndTheirLabelsShort) {
  struct Case {
    double low, high;
    bool fixed;
    double scale_low, scale_high;
    std::vector<std::string> labels;
  };
  const Case cases[] = {
      // The range of the first picture users saw: 0.258057 to 0.629378.
      {0.258057, 0.629378, false, 0.2, 0.7, {"0.2", "0.3", "0.4", "0.5", "0.6", "0.7"}},
      {0, 1, true, 0, 1, {"0", "0.2", "0.4", "0.6", "0.8", "1"}},
      {0.1, 0.95, true, 0.1, 0.95, {"0.2", "0.4", "0.6", "0.8"}},
      {1234, 5678, false, 1000, 6000, {"1000", "2000", "3000", "4000", "5000", "6000"}},
      {-0.03, 0.012, false, -0.03, 0.02, {"-0.03", "-0.02", "-0.01", "0", "0.01", "0.02"}},
      // One value: a scale around it that stays at or above 0.
      {0.58, 0.58, false, 0.3, 0.9, {"0.3", "0.4", "0.5", "0.6", "0.7", "0.8", "0.9"}},
      {0, 0, false, 0, 0.5, {"0", "0.1", "0.2", "0.3", "0.4", "0.5"}},
  };
  for (const Case& c : cases) {
    const Ticks ticks = MakeTicks(c.low, c.high, 5, c.fixed);
    std::vector<std::string> labels;
    for (double value : ticks.values) labels.push_back(TickLabel(value, ticks.decimals));
    EXPECT_EQ(labels, c.labels) << c.low << " to " << c.high;
    EXPECT_NEAR(ticks.low, c.scale_low, 1e-12) << c.low << " to " << c.high;
    EXPECT_NEAR(ticks.high, c.scale_high, 1e-12) << c.low << " to " << c.high;
  }
}

}  // namespace

}  // namespace lumvera
