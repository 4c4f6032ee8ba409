// The shares of the light entering a domain: the organs and the ground apart,
// steps added at their worth, and the summary line.
#include "tools/reports/light_shares.h"

#include <gtest/gtest.h>

#include <cmath>

namespace lumvera {

namespace {

// Two samples; three organs, the last the ground.
lumvera::LightResult Step(double scale) {
  lumvera::LightResult result;
  result.samples = 2;
  result.organ_names = {"a", "b", "ground"};
  result.organ_light = {0.25 * scale, 0.15 * scale, std::nan(""),
                        std::nan(""), 0.3 * scale,  0.2 * scale};
  result.entered_light = {0.6 * scale, 0.4 * scale};
  result.escaped_up_light = {0.06 * scale, 0.04 * scale};
  return result;
}

}  // namespace

TEST(LightShares, CanopyGroundAndEscapedOfTheEnteredLight) {
  const LightShares step = SharesOfStep(Step(1), 2);
  ASSERT_TRUE(step.known);
  EXPECT_DOUBLE_EQ(step.entered, 1.0);
  EXPECT_DOUBLE_EQ(step.canopy, 0.4);  // the unanswered organ adds nothing
  EXPECT_DOUBLE_EQ(step.ground, 0.5);
  EXPECT_DOUBLE_EQ(step.escaped, 0.1);
  EXPECT_EQ(SharesLine(step),
            "of the light entering the domain, the canopy absorbed 40 %, the ground 50 % and "
            "10 % escaped upward (the canopy's reflectance)");

  LightShares day;
  AddShares(day, step, 2);
  AddShares(day, SharesOfStep(Step(3), 2), 0.5);
  EXPECT_DOUBLE_EQ(day.entered, 3.5);
  EXPECT_NEAR(day.canopy / day.entered, 0.4, 1e-12);

  const LightShares no_ground = SharesOfStep(Step(1), -1);
  EXPECT_DOUBLE_EQ(no_ground.canopy, 0.9);
  EXPECT_EQ(SharesLine(no_ground),
            "of the light entering the domain, the canopy absorbed 90 % and 10 % escaped upward "
            "(the canopy's reflectance)");

  // Light that went through to the bottom is named as the rest.
  lumvera::LightResult open = Step(1);
  open.entered_light = {1.2, 0.8};
  EXPECT_EQ(SharesLine(SharesOfStep(open, 2)),
            "of the light entering the domain, the canopy absorbed 20 %, the ground 25 % and "
            "5 % escaped upward (the canopy's reflectance); 50 % left otherwise (through the "
            "bottom or the sides, or at the depth limit)");

  lumvera::LightResult from_objects = Step(1);
  from_objects.entered_light.clear();
  EXPECT_EQ(SharesLine(SharesOfStep(from_objects, -1)), "");
}

}  // namespace lumvera
