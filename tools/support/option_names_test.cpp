// A mistyped option gets the nearest one its tool's help shows.
#include "tools/support/option_names.h"

#include <gtest/gtest.h>

namespace {

const char* const USAGE =
    "USAGE: %s [--site LAT,LON] FILE\n"
    "Options:\n"
    "  --site LAT,LON       the place\n"
    "  --sky-rows N         rows\n"
    "  --sky MODEL          the sky\n"
    "  -o FILE, --output FILE\n"
    "                       the file; --not-an-option here\n"
    "  --help               this text\n";

TEST(OptionNamesTest, ReadsTheNamesFromTheUsageText) {
  EXPECT_EQ(OptionNamesInUsage(USAGE),
            (std::vector<std::string>{"--site", "--sky-rows", "--sky", "-o", "--output", "--help"}));
}

TEST(OptionNamesTest, SuggestsTheNearestName) {
  struct Case {
    const char* typed;
    const char* message;
  };
  const Case cases[] = {
      {"--sit", "unknown option --sit; did you mean --site?"},
      {"--stie", "unknown option --stie; did you mean --site?"},
      {"--sky-row", "unknown option --sky-row; did you mean --sky-rows?"},
      {"--outp", "unknown option --outp; did you mean --output?"},
      {"--colour", "unknown option --colour"},
      {"-x", "unknown option -x"},
  };
  for (const Case& c : cases) EXPECT_EQ(UnknownOptionMessage(c.typed, USAGE), c.message);
}

}  // namespace
