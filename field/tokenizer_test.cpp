// Tests of in-place tokens and the number conversions.
#include "field/tokenizer.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

namespace {

// Takes the text by value, because SplitToken writes zeros into the buffer it splits; tokens are
// collected until SplitToken returns null.
std::vector<std::string> Tokens(std::string text, const char* separators) {
  std::vector<std::string> tokens;
  char* cursor = text.data();
  while (const char* token = SplitToken(&cursor, separators)) tokens.emplace_back(token);
  return tokens;
}

TEST(Tokenizer, SplitsBySeparatorSets) {
  using V = std::vector<std::string>;
  // The name set has no blank or newline, so "domain size" stays one token and the argument keeps
  // its trailing newline.
  EXPECT_EQ(Tokens("domain size:\t10x10x5\n", NAME_SEPARATORS), (V{"domain size", "10x10x5\n"}));
  EXPECT_EQ(Tokens("::\tname", NAME_SEPARATORS), (V{"name"}));
  EXPECT_EQ(Tokens("verbose\n", NAME_SEPARATORS), (V{"verbose\n"}));
  // A line of separators alone yields no token at all.
  EXPECT_EQ(Tokens("\t:\t", NAME_SEPARATORS), V{});
  EXPECT_EQ(Tokens(" 10x10x5\n", SEPARATORS_A), (V{"10x10x5"}));
  // With x among the separators, "10x10x5" splits into three numbers.
  EXPECT_EQ(Tokens(" 10x10x5\n", SEPARATORS_X), (V{"10", "10", "5"}));
  EXPECT_EQ(Tokens("1,2;3 \t4:5\r\n", SEPARATORS_A), (V{"1", "2", "3", "4", "5"}));
  EXPECT_EQ(Tokens("(0.1, 2)(3)", MATERIAL_SEPARATORS), (V{"0.1", "2", "3"}));
}

TEST(Tokenizer, NumbersFromTheLongestPrefix) {
  EXPECT_EQ(TokenToFloat("2.5abc"), 2.5f);
  EXPECT_EQ(TokenToFloat("abc"), 0.0f);
  EXPECT_EQ(TokenToFloat("-1e2"), -100.0f);
  // The integer reader stops at the dot, so "12.9" gives 12.
  EXPECT_EQ(TokenToInt("12.9"), 12);
  EXPECT_EQ(TokenToInt("-3"), -3);
  EXPECT_EQ(TokenToInt("x"), 0);
  // Values past the int range clamp to INT_MAX or INT_MIN rather than wrapping.
  EXPECT_EQ(TokenToInt("99999999999999"), INT_MAX);
  EXPECT_EQ(TokenToInt("-99999999999999"), INT_MIN);
  EXPECT_EQ(TokenToLong("123456789"), 123456789L);
}

}  // namespace
