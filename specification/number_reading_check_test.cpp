// Numbers that Lumvera would read otherwise than they look are named with their line, the
// text and what Lumvera reads; numbers it reads as written pass.
#include "specification/number_reading_check.h"

#include <gtest/gtest.h>

namespace lumvera {

namespace {

// The common tail of every problem's text; each case gives only the part before it.
constexpr const char* ADVICE =
    ", since a comma separates numbers for it; write numbers without thousands separators and "
    "decimals with a point (100000, 0.08)";

TEST(NumberReadingCheckTest, NamesWhatLumveraReadsInstead) {
  struct Case {
    const char* line;
    const char* read;  // the problem's text before the advice; "" for none
  };
  // "2,5 2,5 1" has no decimal comma (5 is not 0), but its last two numbers go unread. "0,05"
  // leaves nothing unread, yet "0,05" matches the decimal-comma pattern. Trailing words such as
  // "rays per m2" do not start like a number, so they pass. Unknown directives and comment lines
  // are never checked.
  const Case cases[] = {
      {"ray density: 100,000\n", "ray density: Lumvera reads '100,000' as 100 and ignores '000'"},
      {"ray density: 100 000\n", "ray density: Lumvera reads '100 000' as 100 and ignores '000'"},
      {"leaf material (top): 0,08 0 0,06 0 1,4\n",
       "leaf material (top): Lumvera reads '0,08 0 0,06 0 1,4' as 0 8 0 0 6 and ignores '0 1 4'"},
      {"Russian roulette: 0,05\n", "Russian roulette: Lumvera reads '0,05' as 0 5"},
      {"domain size: 2,5 2,5 1\n",
       "domain size: Lumvera reads '2,5 2,5 1' as 2 5 2 and ignores '5 1'"},
      {"light source: 0,5 1 0 1\n",
       "light source: Lumvera reads '0,5 1 0 1' as 0 5 1 0 and ignores '1'"},
      {"rays from objects: yes 0,5\n",
       "rays from objects: Lumvera reads 'yes 0,5' as yes 0 and ignores '5'"},
      {"source spectrum: 660 1 730 0.5\n",
       "source spectrum: Lumvera reads '660 1 730 0.5' as 660 1 and ignores '730 0.5'"},
      // Read as they look.
      {"ray density: 100000\n", ""},
      {"domain size: 2,2,1\n", ""},
      {"domain size: 100,100,100\n", ""},
      {"domain size: 3x1x2.6\n", ""},
      {"light source: 0,1,0 1\n", ""},
      {"light source: 0 1 0 1x\n", ""},
      {"leaf material (top): (0.1, 0, 0.5, 0, 1.4)\n", ""},
      {"Russian roulette: 0.1 0.7\n", ""},
      {"position: -1,-1,-1\r\n", ""},
      {"reflectance model: blinn phong\n", ""},
      {"obstacles: ground,2.txt\n", ""},
      {"# ray density: 100,000\n", ""},
      {"ray density: 2000 rays per m2\n", ""},
      {"light source: 0 1 0 1 the sun\n", ""},
      {"unknown: 1,000\n", ""},
  };
  for (const Case& c : cases) {
    const std::vector<SpecificationProblem> problems = MisreadNumbers(c.line);
    if (*c.read == '\0') {
      EXPECT_TRUE(problems.empty()) << c.line;
      continue;
    }
    // ASSERT ends the test on a wrong count, so problems[0] is never read from an empty result.
    ASSERT_EQ(problems.size(), 1u) << c.line;
    EXPECT_EQ(problems[0].line, 1) << c.line;
    EXPECT_EQ(problems[0].text, std::string(c.read) + ADVICE) << c.line;
  }
}

TEST(NumberReadingCheckTest, FollowsSpectrumSamplesIntoTheLinesOfAMaterial) {
  const std::vector<SpecificationProblem> problems = MisreadNumbers(
      "# two bands\n"
      "spectrum samples: 2\n"
      "source spectrum: 660 1 730 0.5\n"
      "material: 0.1 0 0.5 0 1.4\n"
      "far red: 0,4 0 0,5 0 1,4\n"
      "ray density: 1e3\n");
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_EQ(problems[0].line, 5);
  EXPECT_EQ(problems[0].text, std::string("material: Lumvera reads '0,4 0 0,5 0 1,4' as 0 4 0 0 5 "
                                          "and ignores '0 1 4'") +
                                  ADVICE);
}

}  // namespace

}  // namespace lumvera
