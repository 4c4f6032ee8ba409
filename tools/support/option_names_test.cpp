// A mistyped option gets the nearest name of its tool's option table.
#include "tools/support/option_names.h"

#include <gtest/gtest.h>

namespace lumvera {

namespace {

// The order of the names matters, because a tie goes to the name listed first.
const std::vector<std::string> NAMES = {"--site", "--sky-rows", "--sky",
                                        "-o",     "--output",   "--help"};

TEST(OptionNamesTest, SuggestsTheNearestName) {
  struct Case {
    const char* typed;
    const char* message;
  };
  // "--colour" is more than two edits from every name. "-x" has only two characters, so it gets no
  // suggestion even though "-o" is a single edit away.
  const Case cases[] = {
      {"--sit", "unknown option --sit; did you mean --site?"},
      {"--stie", "unknown option --stie; did you mean --site?"},
      {"--sky-row", "unknown option --sky-row; did you mean --sky-rows?"},
      {"--outp", "unknown option --outp; did you mean --output?"},
      {"--colour", "unknown option --colour"},
      {"-x", "unknown option -x"},
  };
  for (const Case& c : cases) EXPECT_EQ(UnknownOptionMessage(c.typed, NAMES), c.message);
}

}  // namespace

}  // namespace lumvera
