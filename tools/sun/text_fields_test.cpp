// The strict decimal numbers and the quoting that the sun library's readers share.
#include "tools/sun/text_fields.h"

#include <gtest/gtest.h>

#include <string>

namespace lumvera {

namespace {

TEST(TextFieldsTest, ReadsOnlyWholeFiniteDecimalNumbers) {
  struct Case {
    const char* text;
    bool read;
    double value;
  };
  // Every refused case also checks that value stays -99, because ReadDecimal writes value only
  // after all its checks pass. "1e400" has a valid shape, so it can only be refused by the
  // finiteness check.
  const Case cases[] = {
      {"12", true, 12.0},    {"-0.5", true, -0.5},    {"+3.", true, 3.0},  {".5", true, 0.5},
      {"1e3", true, 1000.0}, {"1.5E-2", true, 0.015}, {"007", true, 7.0},  {"", false, 0},
      {"-", false, 0},       {".", false, 0},         {"1e", false, 0},    {"1e+", false, 0},
      {"0x10", false, 0},    {"inf", false, 0},       {"nan", false, 0},   {" 1", false, 0},
      {"1 ", false, 0},      {"1,5", false, 0},       {"1e400", false, 0}, {"--1", false, 0},
      {"1.2.3", false, 0},
  };
  for (const Case& c : cases) {
    double value = -99;
    EXPECT_EQ(ReadDecimal(c.text, value), c.read) << c.text;
    EXPECT_EQ(value, c.read ? c.value : -99) << c.text;
  }
}

TEST(TextFieldsTest, QuotesAndCutsLongTexts) {
  EXPECT_EQ(Quoted("n/a"), "\"n/a\"");
  // Sixty characters is the longest text quoted whole; at 61 the first 60 are kept and "..." goes
  // inside the closing quote.
  EXPECT_EQ(Quoted(std::string(60, 'x')), "\"" + std::string(60, 'x') + "\"");
  EXPECT_EQ(Quoted(std::string(61, 'x')), "\"" + std::string(60, 'x') + "...\"");
  // Only the spaces and tabs at the ends go; the blank between a and b stays.
  EXPECT_EQ(TrimBlanks(" \t a b \t"), "a b");
  EXPECT_EQ(TrimBlanks("   "), "");
}

}  // namespace

}  // namespace lumvera
