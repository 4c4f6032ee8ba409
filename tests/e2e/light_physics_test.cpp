// The light model through the real program: Lumvera is driven by the master
// half of the library over files and semaphores, and its answers are checked
// against the light the scene must absorb, within the Monte Carlo error.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "comm/comm_master.h"
#include "tests/e2e/master_fixture.h"

namespace lumvera {

namespace {

using namespace master_fixture;

// A horizontal rectangle at height y from (x0, z0) to (x1, z1), listed so
// that its normal points up.
struct Leaf {
  float x0, z0, x1, z1, y;
};

class LightPhysicsTest : public InScratchDirectory {
 protected:
  void TearDown() override {
    CMTerminateFields(link);
    InScratchDirectory::TearDown();
  }

  // One step: each leaf is E(0) followed by F with a data block holding the
  // leaf as one polygon; module i answers for leaf i.
  std::vector<Answer> SendLeaves(const std::vector<Leaf>& leaves) {
    EXPECT_EQ(CMBeginTransmission(link), 1);
    TurtleState turtle = UprightTurtle();
    for (std::size_t i = 0; i < leaves.size(); ++i) {
      CommModule modules[2] = {Module("E", {0}), Module("F", {1})};
      EXPECT_EQ(CMSendCommSymbol(link, 0, static_cast<std::uint32_t>(i), modules, &turtle), 1);
      const Leaf& l = leaves[i];
      const float corners[4][2] = {{l.x0, l.z0}, {l.x0, l.z1}, {l.x1, l.z1}, {l.x1, l.z0}};
      CMSendString(link, 0, "polygon\n");
      for (const auto& c : corners) {
        char line[128];
        std::snprintf(line, sizeof line, "%g %g %g\n", c[0], l.y, c[1]);
        CMSendString(link, 0, line);
      }
    }
    EXPECT_EQ(CMEndTransmission(link, 0), 1);
    return ReadAnswers(link, 0);
  }
};

const char* BLACK_LEAVES =
    "leaf material (top): 0 0 0 0 1\n"
    "leaf material (bottom): 0 0 0 0 1\n";

// Vertical rays over a black 2 x 1 floor half covered by a black 1 x 1 leaf:
// each absorbs an area of 1 per unit density, together exactly the box's 2.
// The same seed gives the same answers in a second process.
TEST_F(LightPhysicsTest, BlackLeavesUnderVerticalRaysAbsorbTheirAreaAndRepeat) {
  const std::string specification = std::string("domain size: 4x4x4\nposition: -2 -2 -2\n") +
                                    "grid size: 4x4x4\nseed: 5\nray density: 2000\n" + BLACK_LEAVES;
  const std::vector<Leaf> leaves = {{0, 0, 1, 1, 1}, {0, 0, 2, 1, 0}};
  std::vector<Answer> first[2];
  for (int process = 0; process < 2; ++process) {
    CMResetFieldTable(link);
    StartLumvera(specification);
    first[process] = SendLeaves(leaves);
    EXPECT_EQ(CMTerminateFields(link), 1);
    CMCloseFields(link);
  }
  ASSERT_EQ(first[0].size(), 2u);
  const double sigma = std::sqrt(4000 * 0.25) / 2000;
  for (const Answer& a : first[0]) {
    ASSERT_EQ(a.values.size(), 1u);
    EXPECT_NEAR(a.values[0], 1.0, 4 * sigma) << "leaf " << a.id;
  }
  EXPECT_NEAR(first[0][0].values[0] + first[0][1].values[0], 2.0, 1e-4);
  ASSERT_EQ(first[1].size(), 2u);
  for (int i = 0; i < 2; ++i) EXPECT_EQ(first[1][i].values, first[0][i].values) << "leaf " << i;
}

// Light from a source in direction (-0.5, 1, 0) travels down at theta with
// tan theta = 1/2: the upper leaf shades half of the lower one. Horizontal
// leaves catch cos theta per unit area of the beam.
TEST_F(LightPhysicsTest, DirectionalLightCastsTheShadowOfOneLeafOnAnother) {
  StartLumvera(std::string("domain size: 6x6x6\nposition: -3 -3 -3\ngrid size: 6x6x6\n") +
               "seed: 8\nray density: 4000\nlight source: -0.5 1 0 1\n" + BLACK_LEAVES);
  const std::vector<Answer> answers =
      SendLeaves({{-0.5f, -0.5f, 0.5f, 0.5f, 1}, {-0.5f, -0.5f, 0.5f, 0.5f, 0}});
  ASSERT_EQ(answers.size(), 2u);
  const double cos_theta = 1 / std::sqrt(1.25);
  const double lit[] = {1.0, 0.5};
  for (int i = 0; i < 2; ++i) {
    const double mean = lit[i] * cos_theta;
    const double sigma = std::sqrt(mean * 4000) / 4000;
    EXPECT_NEAR(answers[i].values[0], mean, 4 * sigma) << "leaf " << i;
  }
}

// Rays from a 1 x 1 rhombus facing up under a sky that is 1 within 45 degrees
// of the zenith and 0 below: the cosine lobe puts half its rays within 45
// degrees, so the answer is 1/2.
TEST_F(LightPhysicsTest, RaysFromAnObjectPickUpTheOpenSky) {
  WriteFile("sky.txt", "# zenith to horizon\n3 1\n0 1\n0 0\n0 0\n");
  StartLumvera(
      "domain size: 4x4x4\nposition: -2 -2 -2\ngrid size: 4x4x4\nseed: 3\n"
      "ray density: 2000\nsky file: sky.txt\nrays from objects: yes 0\n");
  ASSERT_EQ(CMBeginTransmission(link), 1);
  TurtleState turtle = UprightTurtle();
  CommModule modules[2] = {Module("E", {0}), Module("P", {1, 1})};
  EXPECT_EQ(CMSendCommSymbol(link, 0, 4, modules, &turtle), 0);
  ASSERT_EQ(CMEndTransmission(link, 0), 1);
  const std::vector<Answer> answers = ReadAnswers(link, 0);
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_EQ(answers[0].id, 4u);
  // 1 x 2000 x pi rays, each bringing back 0 or 1.
  const double rays = std::floor(2000 * 3.14159265358979);
  EXPECT_NEAR(answers[0].values[0], 0.5, 4 * 0.5 / std::sqrt(rays));
}

}  // namespace

}  // namespace lumvera
