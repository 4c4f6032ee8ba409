// Light sources at or below the horizon are named with their line and what their light does.
#include "specification/light_source_check.h"

#include <gtest/gtest.h>

namespace lumvera {

namespace {

// Only the fourth and fifth lines are named. The first two have a positive y, the third is a
// comment, the sixth has two numbers where three are needed, and the last is another directive.
// The fifth shows that 1,0,0 is read as three numbers.
TEST(LightSourceCheckTest, NamesSourcesAtOrBelowTheHorizon) {
  const std::vector<SpecificationProblem> problems = LowLightSources(
      "light source: 0 1 0 1\n"
      "light source: -0.5 0.2 0 1\n"
      "# light source: 0 -1 0 1\n"
      "light source: 0 -1 0 1\n"
      "light source: 1,0,0 2\n"
      "light source: 0 0\n"
      "ray density: 100\n");
  ASSERT_EQ(problems.size(), 2u);
  EXPECT_EQ(problems[0].line, 4);
  EXPECT_EQ(problems[0].text,
            "light source: the direction 0 -1 0 (from the scene towards the light) points below "
            "the horizon, so its light comes from below the ground and travels upwards; give the "
            "direction towards the light, as 0 1 0 for a sun straight above");
  EXPECT_EQ(problems[1].line, 5);
  EXPECT_EQ(problems[1].text,
            "light source: the direction 1 0 0 (from the scene towards the light) lies in the "
            "horizon, so its light travels along the ground and reaches a canopy only from the "
            "side; give the direction towards the light, as 0 1 0 for a sun straight above");
}

}  // namespace

}  // namespace lumvera
