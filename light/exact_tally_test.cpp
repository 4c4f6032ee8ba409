// The exact tallies: a quantum that holds a ray's weight, sums that are the
// same bits in any order, and the floating sums that tell of a lost increment.
#include "light/exact_tally.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace lumvera {

namespace {

TEST(ExactTally, TheQuantumIsAPowerOfTwoWellAboveTheLargestWeight) {
  const struct Case {
    double largest_weight;
    int exponent;
  } cases[] = {
      {1, 3},       // 1 < 2^1, with room of 2^2
      {0.75, 2},    // 0.75 < 2^0
      {1000, 12},   // 1000 < 2^10
      {0, 960},     // no weight known: the widest scale
      {NAN, 960},   // nor here
      {1e-30, -60}  // the finest scale
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.largest_weight);
    const TallyScale scale = TallyScaleFor(c.largest_weight);
    EXPECT_EQ(scale.exponent, c.exponent);
    EXPECT_EQ(scale.to_units * scale.from_units, 1.0);
    EXPECT_EQ(scale.to_units, std::ldexp(1.0, 64 - c.exponent));
  }
}

TEST(ExactTally, AWeightComesBackExactly) {
  const TallyScale scale = TallyScaleFor(1);
  for (const float amount : {1.0f, 0.1f, 1.25e-7f, 3.5f, -0.3f, 0.0f}) {
    SCOPED_TRACE(amount);
    EXPECT_EQ(FromUnits(ToUnits(amount, scale), scale), double{amount});
  }
  // Beyond what a ray can carry the tally holds on, and NaN counts as nothing.
  EXPECT_EQ(FromUnits(ToUnits(1e30f, scale), scale), std::ldexp(1.0, 125 - 61));
  EXPECT_EQ(ToUnits(NAN, scale), TallyUnits{0});
}

// Amounts of every size from a light model of weight up to 2 add up to the
// same bits forwards, backwards and shuffled, and to the sum to a few quanta.
TEST(ExactTally, SumsAreTheSameBitsInAnyOrder) {
  const TallyScale scale = TallyScaleFor(2);
  std::mt19937 random(5);
  std::uniform_real_distribution<float> weight(0.0f, 2.0f);
  std::vector<float> amounts;
  long double exact = 0;
  for (int i = 0; i < 200000; ++i) {
    const float a = weight(random) * std::ldexp(1.0f, -(i % 40));
    amounts.push_back(a);
    exact += a;
  }
  const auto sum = [&] {
    TallyUnits units = 0;
    for (const float a : amounts) units += ToUnits(a, scale);
    return FromUnits(units, scale);
  };
  const double forwards = sum();
  std::reverse(amounts.begin(), amounts.end());
  EXPECT_EQ(sum(), forwards);
  std::shuffle(amounts.begin(), amounts.end(), random);
  EXPECT_EQ(sum(), forwards);
  EXPECT_NEAR(forwards, static_cast<double>(exact), 1e-9);
}

TEST(ExactTally, AFloatSumTellsOfTheIncrementItLoses) {
  float sum = 16777216.0f;  // 2^24: adding 1 rounds back to it
  EXPECT_TRUE(AddKept(sum, 1.0f));
  EXPECT_FALSE(AddKept(sum, 2.0f));
  EXPECT_FALSE(AddKept(sum, 0.0f));
  EXPECT_TRUE(KeptSumHolds(16777218.0, 16777218.0, false));
  EXPECT_FALSE(KeptSumHolds(16777218.0, 16777218.0, true));
  EXPECT_FALSE(KeptSumHolds(2.7962, 4, false));
  EXPECT_TRUE(KeptSumHolds(NAN, 4, true));
}

}  // namespace

}  // namespace lumvera
