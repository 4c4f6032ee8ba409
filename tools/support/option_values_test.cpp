// The option values every tool reads: ranges, pairs, and values after "=" or apart.
#include "tools/support/option_values.h"

#include <gtest/gtest.h>

#include <string>

namespace lumvera {

namespace {

// The range used is 2 to 1000, with both ends inclusive. "99999999999999999999" overflows a long
// and is rejected through ERANGE.
TEST(OptionValuesTest, WholeNumbersAreWholeAndInRange) {
  struct Case {
    const char* text;
    bool ok;
    long value;
  };
  const Case cases[] = {
      {"19", true, 19}, {"2", true, 2},     {"1000", true, 1000},
      {"1", false, 0},  {"1001", false, 0}, {"19x", false, 0},
      {"", false, 0},   {"1e2", false, 0},  {"99999999999999999999", false, 0},
  };
  for (const Case& c : cases) {
    long value = -7;
    EXPECT_EQ(ParseWholeNumber(c.text, 2, 1000, value), c.ok) << c.text;
    // On failure value must still be -7, which shows that ParseWholeNumber leaves it untouched.
    EXPECT_EQ(value, c.ok ? c.value : -7) << c.text;
  }
}

TEST(OptionValuesTest, PairsAreTwoFiniteNumbersAndNothingMore) {
  struct Case {
    const char* text;
    bool ok;
    double first;
    double second;
  };
  // "1e1" is strtod's exponent form and reads as 10. "inf,1" parses, but the finiteness check
  // rejects it.
  const Case cases[] = {
      {"30,180", true, 30, 180}, {"-5.5,1e1", true, -5.5, 10}, {"30", false, 0, 0},
      {"30,", false, 0, 0},      {",180", false, 0, 0},        {"30,180,1", false, 0, 0},
      {"inf,1", false, 0, 0},    {"30;180", false, 0, 0},
  };
  for (const Case& c : cases) {
    double first = 0, second = 0;
    EXPECT_EQ(ParseNumberPair(c.text, first, second), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(first, c.first) << c.text;
      EXPECT_EQ(second, c.second) << c.text;
    }
  }
}

TEST(OptionValuesTest, ValuesComeAfterTheSignOrAsTheNextWord) {
  const char* argv[] = {"tool", "--rows=9", "--columns", "7", "--model"};
  const int argc = 5;
  std::string name, error;
  const char* inline_value = nullptr;
  const char* value = nullptr;

  int i = 1;
  SplitOption(argv[i], name, inline_value);
  EXPECT_EQ(name, "--rows");
  ASSERT_TRUE(TakeOptionValue(argc, argv, i, inline_value, value, error));
  EXPECT_STREQ(value, "9");
  // An inline value does not consume the next word, so i stays at 1.
  EXPECT_EQ(i, 1);

  i = 2;
  SplitOption(argv[i], name, inline_value);
  EXPECT_EQ(name, "--columns");
  EXPECT_EQ(inline_value, nullptr);
  ASSERT_TRUE(TakeOptionValue(argc, argv, i, inline_value, value, error));
  EXPECT_STREQ(value, "7");
  // Here the value is the next word, and i moves from 2 to 3, onto "7".
  EXPECT_EQ(i, 3);

  i = 4;
  SplitOption(argv[i], name, inline_value);
  // "--model" is the last argument, so there is no next word to take as its value.
  EXPECT_FALSE(TakeOptionValue(argc, argv, i, inline_value, value, error));
  EXPECT_EQ(error, "option --model needs a value");

  // An empty value after the sign is a value all the same.
  const char* empty[] = {"tool", "--model="};
  i = 1;
  SplitOption(empty[i], name, inline_value);
  // The inline value is an empty string rather than null, so it is used and no next word is
  // needed.
  ASSERT_TRUE(TakeOptionValue(2, empty, i, inline_value, value, error));
  EXPECT_STREQ(value, "");
}

}  // namespace

}  // namespace lumvera
