// The link's number text against the C library it stands in for: printf's %g, %e, %f
// and %lu, strtod's and strtof's reading, on the edge cases and on random values.
#include "text/number_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>

namespace lumvera {

namespace {

// Values where %g switches form or rounding carries: 1e-4 has exponent -4 and stays fixed
// ("0.0001") while 1e-5 goes to "1e-05", and 999999.5 at precision 6 rounds to 1.00000e+06, whose
// exponent 6 is not below the precision, so it becomes "1e+06". Also exact binary halves (2.5,
// 0.125), decimals that are not exact in binary (0.05, 0.15, 0.35), signed zeros, infinities, NaNs
// of both signs, and the ends of float and double.
const double EDGE_VALUES[] = {0.0,
                              -0.0,
                              1.0,
                              -1.0,
                              0.5,
                              1e-5,
                              1e-4,
                              9.9999995e-5,
                              123456789.0,
                              100000.0,
                              1e6,
                              999999.5,
                              9999995.0,
                              0.1,
                              1e20,
                              -1e-20,
                              0.000123456,
                              12345.678,
                              2.5,
                              0.125,
                              0.05,
                              0.15,
                              0.35,
                              std::numeric_limits<double>::infinity(),
                              -std::numeric_limits<double>::infinity(),
                              std::nan(""),
                              -std::nan(""),
                              std::numeric_limits<float>::max(),
                              -std::numeric_limits<float>::max(),
                              std::numeric_limits<float>::min(),
                              std::numeric_limits<float>::denorm_min(),
                              std::numeric_limits<double>::max(),
                              std::numeric_limits<double>::denorm_min(),
                              1e100,
                              1e-100};

// printf's text, with a NaN spelled as glibc spells it ("-nan" when its sign is set): the
// link writes that on every system, while Windows' C library drops the sign.
std::string Printf(const char* format, int precision, double value) {
  // The return comes before snprintf, so the precision plays no part: every writer must give the
  // bare "nan" or "-nan" at every format and precision.
  if (std::isnan(value)) return std::signbit(value) ? "-nan" : "nan";
  // The 512 bytes hold any text asked for here; %f is only asked of float values, and %g and %e
  // stay short.
  char text[512];
  std::snprintf(text, sizeof text, format, precision, value);
  return text;
}

// Every writer at the precisions the link uses and at its limits.
void ExpectPrintfDigits(double value) {
  // Exactly NUMBER_TEXT_SIZE characters, the room the header says each writer needs.
  char out[NUMBER_TEXT_SIZE];
  // With precision 0, %g works as if it were 1, and %e and %f write no decimal point; 17
  // significant digits are enough to tell any two doubles apart.
  for (int precision : {0, 1, 6, 9, NUMBER_TEXT_MAX_PRECISION}) {
    char* end = WriteGeneral(out, value, precision);
    ASSERT_EQ(out, Printf("%.*g", precision, value)) << precision;
    // Only WriteGeneral's returned end is checked: it must point at the terminating zero.
    ASSERT_EQ(end, out + std::strlen(out));
    WriteScientific(out, value, precision);
    ASSERT_EQ(out, Printf("%.*e", precision, value)) << precision;
    // WriteFixed takes only a float, so the value is narrowed once and printf is given that same
    // float, widened back exactly.
    const float single = static_cast<float>(value);
    WriteFixed(out, single, precision);
    ASSERT_EQ(out, Printf("%.*f", precision, single)) << precision;
  }
}

TEST(NumberText, WritesPrintfDigitsForTheEdgeCases) {
  for (double value : EDGE_VALUES) {
    SCOPED_TRACE(value);
    ExpectPrintfDigits(value);
    // The float nearest each value, widened back, makes the writers meet short float fractions
    // such as 0.1f as well.
    ExpectPrintfDigits(static_cast<float>(value));
  }
  char out[NUMBER_TEXT_SIZE];
  WriteGeneral(out, 1e6, -1);  // a negative precision is printf's default
  // With the default precision of 6, 1e6 has exponent 6, which is not below 6, so %g uses the
  // exponent form and drops the trailing zeros.
  EXPECT_STREQ(out, "1e+06");
}

TEST(NumberText, WritesPrintfDigitsForRandomFloatsAndDoubles) {
  // A fixed seed gives the same values on every run, so a failure can be repeated.
  std::mt19937_64 random(17);
  for (int i = 0; i < 20000; ++i) {
    // Random bits rather than random numbers: NaNs with payloads, infinities, subnormals and every
    // exponent turn up as often as their bit patterns do, and memcpy reinterprets the bits without
    // breaking aliasing rules.
    const std::uint64_t bits = random();
    float single = 0;
    std::uint32_t low = static_cast<std::uint32_t>(bits);
    std::memcpy(&single, &low, sizeof single);
    double any = 0;
    std::memcpy(&any, &bits, sizeof any);
    ExpectPrintfDigits(single);
    ExpectPrintfDigits(any);
  }
}

TEST(NumberText, WritesUnsignedAsPrintf) {
  char out[NUMBER_TEXT_SIZE];
  // 0 must give "0" and not an empty text; the two largest values are equal where unsigned long is
  // 32 bits wide.
  for (unsigned long value : {0UL, 7UL, 4294967295UL, std::numeric_limits<unsigned long>::max()}) {
    char expected[64];
    std::snprintf(expected, sizeof expected, "%lu", value);
    // The comma operator runs the writer for its effect and then yields out for the comparison.
    EXPECT_STREQ((WriteUnsigned(out, value), out), expected);
  }
}

// Both readers must stop where strtod and strtof stop and give their very bits.
void ExpectStrtodReading(const std::string& text) {
  // The quotes let empty text and leading white space show in a failure's trace.
  SCOPED_TRACE("'" + text + "'");
  const char* end = nullptr;
  char* c_end = nullptr;
  const double d = ReadDoublePrefix(text.c_str(), &end);
  const double c_d = std::strtod(text.c_str(), &c_end);
  // Comparing bits, not values: 0 and -0 must differ, and a NaN must match in sign and payload,
  // where == would fail on any NaN.
  ASSERT_EQ(std::memcmp(&d, &c_d, sizeof d), 0) << d << " " << c_d;
  // The stop point must match too; for "1e+", for example, both stop after the "1" because the
  // exponent has no digits.
  ASSERT_EQ(end, c_end);
  // The float reader is held to strtof, not to a narrowed strtod: rounding the text once to float
  // can differ from rounding it to double and then to float.
  const float f = ReadFloatPrefix(text.c_str(), &end);
  const float c_f = std::strtof(text.c_str(), &c_end);
  ASSERT_EQ(std::memcmp(&f, &c_f, sizeof f), 0) << f << " " << c_f;
  ASSERT_EQ(end, c_end);
}

TEST(NumberText, ReadsAsStrtodDoesOnTheEdgeCases) {
  // These texts cover signs and double signs, exponents with no digits, lone points, hexadecimal
  // with and without a p exponent, every spelling of infinity and NaN, overflow and underflow at
  // both types' ends, each white-space character strtod skips, and characters that end a number
  // early.
  const char* texts[] = {"",
                         "  ",
                         "1",
                         "-1",
                         "+1",
                         "+-1",
                         "-+1",
                         "1e",
                         "1e+",
                         "1e5",
                         "1e-5x",
                         ".5",
                         "-.5",
                         ".",
                         "-.",
                         "-",
                         "0x1p3",
                         "-0x1p3",
                         "0X10",
                         "0x",
                         "inf",
                         "-inf",
                         "+inf",
                         "infinity",
                         "nan",
                         "-nan",
                         "nan(123)",
                         "INF",
                         "1.5e+",
                         "1e400",
                         "-1e400",
                         "1e-400",
                         "1e-40",
                         "1e-45",
                         "1e-46",
                         "3.4028235e38",
                         "3.4028236e38",
                         "3.5e38",
                         "1.17549435e-38",
                         "  \t-2.5",
                         "\n3",
                         "\v\f\r4",
                         "1,2",
                         "1.2.3",
                         "00012",
                         "1e0005",
                         "123456789012345678901234567890",
                         "4.9e-324",
                         "2.4703282292062327e-324",
                         "2.4703282292062328e-324",
                         "1e-320",
                         "-0",
                         "-0.0e0",
                         "1_000",
                         "1e5e5",
                         "5.",
                         "5.e3",
                         ".e3",
                         "e3",
                         "--1",
                         "1d5",
                         "0e",
                         "0.0e-",
                         "0.100000001",
                         "1.29999995",
                         "-0.899999976",
                         "7)",
                         "2.5,3"};
  for (const char* text : texts) ExpectStrtodReading(text);
  // Also checks that a null end pointer is accepted.
  EXPECT_EQ(ReadFloatPrefix("0.5 x", nullptr), 0.5f);  // no end wanted
}

TEST(NumberText, ReadsAsStrtodDoesOnRandomText) {
  std::mt19937 random(5);
  // Mostly characters that can begin or go on a number, so partial prefixes such as "0x", "in" and
  // "nan(" come up often.
  const char alphabet[] = "0123456789.-+eExXpPinfaINFA ()\t";
  for (int i = 0; i < 100000; ++i) {
    std::string text;
    // Texts of 0 to 11 characters, the empty one included.
    for (int n = static_cast<int>(random() % 12); n > 0; --n) {
      // The minus one leaves out the array's terminating zero, which would cut the string short.
      text += alphabet[random() % (sizeof alphabet - 1)];
    }
    ExpectStrtodReading(text);
  }
  for (int i = 0; i < 20000; ++i) {
    float single = 0;
    const std::uint32_t bits = random();
    std::memcpy(&single, &bits, sizeof single);
    // The readers also meet the texts printf writes for random float bits, at precisions 0 to 11
    // for %g and 0 to 19 for %e, including "inf", "nan" and "-nan".
    ExpectStrtodReading(Printf("%.*g", static_cast<int>(random() % 12), single));
    ExpectStrtodReading(Printf("%.*e", static_cast<int>(random() % 20), single));
  }
}

}  // namespace

}  // namespace lumvera
