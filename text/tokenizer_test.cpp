// Tests of in-place tokens and the number conversions.
#include "text/tokenizer.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <string>
#include <vector>

namespace lumvera {

namespace {

TEST(NextToken, SplitsInPlaceAndKeepsTheCursorAtTheEnd) {
  struct Case {
    const char* text;
    const char* separators;
    std::vector<std::string> tokens;
  };
  // Runs of separators count as one, separators at the ends give no empty tokens, and a character
  // outside the set stays in its token, as "\n" does in "10x10x5\n". One-character sets go through
  // NextToken's single-separator scan and the others through strspn and strcspn.
  const Case cases[] = {
      {"a b  c", " ", {"a", "b", "c"}},
      {"  lead,trail;; ", " ,;", {"lead", "trail"}},
      {"\n\n", "\n", {}},
      {"", " ", {}},
      {"one line\n", "\n", {"one line"}},
      {"\n\nfirst\n\nsecond", "\n", {"first", "second"}},
      {"x", nullptr, {"x"}},
      {"domain size:\t10x10x5\n", "\t:", {"domain size", "10x10x5\n"}},
      {"::\tname", "\t:", {"name"}},
      {" 10x10x5\n", ",; \t:\r\nx", {"10", "10", "5"}},
      {"(0.1, 2)(3)", ",;() \t:\r\n", {"0.1", "2", "3"}},
      {"\xe9t\xe9 \xff", " ", {"\xe9t\xe9", "\xff"}},
  };
  for (const Case& c : cases) {
    char text[64];
    // A writable copy is needed because NextToken writes zeros into the text.
    std::snprintf(text, sizeof text, "%s", c.text);
    char* cursor = text;
    std::vector<std::string> tokens;
    while (char* token = NextToken(&cursor, c.separators)) tokens.push_back(token);
    EXPECT_EQ(tokens, c.tokens) << c.text;
    // Once the tokens are used up, a further call still gives null.
    EXPECT_EQ(NextToken(&cursor, c.separators), nullptr) << c.text;
  }
  EXPECT_EQ(NextToken(nullptr, " "), nullptr);
  char* null_cursor = nullptr;
  // A null cursor and a cursor that points at null both give null.
  EXPECT_EQ(NextToken(&null_cursor, " "), nullptr);
}

// A line with no token left is not touched, and the cursor stays, so a message can
// still show the line as it was read.
TEST(NextToken, NoTokenLeavesTextAndCursorAlone) {
  char text[] = "  ,\n";
  char* cursor = text;
  EXPECT_EQ(NextToken(&cursor, " ,\n"), nullptr);
  EXPECT_EQ(cursor, text);
  EXPECT_STREQ(text, "  ,\n");
}

TEST(Tokenizer, NumbersFromTheLongestPrefix) {
  EXPECT_EQ(TokenToFloat("2.5abc"), 2.5f);
  EXPECT_EQ(TokenToFloat("abc"), 0.0f);
  EXPECT_EQ(TokenToFloat("-1e2"), -100.0f);
  // strtol stops at the point, so "12.9" gives 12; the 14-digit value is beyond int, so TokenToInt
  // clamps it to INT_MAX.
  EXPECT_EQ(TokenToInt("12.9"), 12);
  EXPECT_EQ(TokenToInt("-3"), -3);
  EXPECT_EQ(TokenToInt("x"), 0);
  EXPECT_EQ(TokenToInt("99999999999999"), INT_MAX);
  EXPECT_EQ(TokenToInt("-99999999999999"), INT_MIN);
  EXPECT_EQ(TokenToLong("123456789"), 123456789L);
}

}  // namespace

}  // namespace lumvera
