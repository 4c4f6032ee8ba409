// Vertical rays from above: ray counts, strata, the hit-share line, and the
// light that black leaves absorb.
#include "light/shoot_from_above.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "light/test_light_scene.h"

namespace lumvera {

namespace {

class ShootFromAboveTest : public testing::Test {
 protected:
  void SetUp() override {
    UseTestSettings(scene);
    scene.messages = LogTo(log);
    const float low[3] = {-2, -1, -2};
    const float size[3] = {4, 2, 4};
    UseGrid(scene, 4, 2, 4, low, size);
  }

  MessageLog log;
  LightScene scene;
};

// One "shooting ray" trace line of verbose 2: the ray's number and origin.
struct ShotRay {
  int i;
  float x, y, z;
  std::string line;
};

// Shoots the scene's vertical rays at verbose 2 and reads back the rays'
// trace lines in the order they came.
std::vector<ShotRay> ShotRays(LightScene& scene, MessageLog& log) {
  log.clear();
  EXPECT_TRUE(ShootFromAbove(scene).ok());
  std::istringstream lines(LogText(log, MessageLevel::TRACE));
  std::vector<ShotRay> shots;
  std::string line;
  while (std::getline(lines, line)) {
    ShotRay shot = {0, 0, 0, 0, line};
    if (std::sscanf(line.c_str(), "Lumvera - shooting ray %d from (%f, %f, %f)", &shot.i, &shot.x,
                    &shot.y, &shot.z) == 4)
      shots.push_back(shot);
  }
  return shots;
}

struct CountCase {
  const char* name;
  float density;
  int samples;
  float intensity[2];
  bool one_ray_per_spectrum;
  const char* expected;
};

// A black leaf of 2 x 3 covers the whole box, so every ray traced hits it.
TEST_F(ShootFromAboveTest, RayCountsAndTheHitShareLine) {
  AddHorizontalLeaf(scene, -1, -1.5f, 1, 1.5f, 0);
  const char* box = "All primitives are in box: (-1,0,-1.5) to (1,0,1.5)\n";
  const CountCase cases[] = {
      {"one_sample",
       500,
       1,
       {1, 1},
       false,
       "Lumvera - shooting 3000 rays.\n"
       "Lumvera - 100.00% rays hit an object (3000 out of 3000 rays).\n"},
      {"two_passes",
       500,
       2,
       {1, 0.5f},
       false,
       "Lumvera - shooting 3000 rays.\n"
       "Lumvera - 100.00% rays hit an object (4500 out of 4500 rays).\n"},
      {"one_ray_per_spectrum",
       500,
       2,
       {1, 0.5f},
       true,
       "Lumvera - shooting 3000 rays.\n"
       "Lumvera - 100.00% rays hit an object (3000 out of 3000 rays).\n"},
      // 3000 x 0.1 is 300 rays, not 301: the product is a single-precision
      // number, in which 0.1's rounding does not show.
      {"single_precision_share",
       500,
       2,
       {1, 0.1f},
       false,
       "Lumvera - shooting 3000 rays.\n"
       "Lumvera - 100.00% rays hit an object (3300 out of 3300 rays).\n"},
      // 6 x 3.5 = 21 rays; half of them is 10.5, which traces rays 0 to 10.
      {"rounding_up",
       3.5f,
       1,
       {0.5f, 1},
       false,
       "Lumvera - shooting 21 rays.\n"
       "Lumvera - 100.00% rays hit an object (11 out of 11 rays).\n"},
  };
  for (const CountCase& c : cases) {
    scene.settings.ray_density = c.density;
    scene.settings.spectrum_samples = c.samples;
    scene.settings.source_spectrum[0].intensity = c.intensity[0];
    scene.settings.source_spectrum[1].intensity = c.intensity[1];
    scene.settings.one_ray_per_spectrum = c.one_ray_per_spectrum;
    scene.settings.verbose = 1;
    log.clear();
    ASSERT_TRUE(ShootFromAbove(scene).ok());
    EXPECT_TRUE(AllAt(log, MessageLevel::PROGRESS)) << c.name;
    EXPECT_EQ(TakeLogText(log), std::string(box) + c.expected) << c.name;
  }
}

// A vertical leaf has a box without extent in x: no rays, no strata, and the
// share line still reads sensibly.
TEST_F(ShootFromAboveTest, FlatBoxShootsNothing) {
  const float v[9] = {0, -0.5f, -1, 0, 0.5f, -1, 0, 0, 1};
  EnterIntoGrid(scene, AddFieldPrimitive(scene, PRIM_TRIANGLE, 9, v));
  scene.settings.stratified_sampling = true;
  scene.settings.verbose = 1;
  log.clear();
  ASSERT_TRUE(ShootFromAbove(scene).ok());
  EXPECT_EQ(LogText(log),
            "All primitives are in box: (0,-0.5,-1) to (0,0.5,1)\n"
            "Lumvera - shooting 0 rays.\n"
            "Lumvera - 0.00% rays hit an object (0 out of 0 rays).\n");
}

// A leaf far beside the domain (4 x 2 x 4 here) widens the primitives' box,
// but rays are shot only over the part of the box above the domain: a master's
// stray module must not cost billions of rays.
TEST_F(ShootFromAboveTest, RaysCoverOnlyTheBoxAboveTheDomain) {
  AddHorizontalLeaf(scene, -1, -1, 1, 1, 0);
  AddHorizontalLeaf(scene, 1000, 0, 1001, 1, 0);
  scene.settings.ray_density = 10;
  scene.settings.verbose = 1;
  log.clear();
  ASSERT_TRUE(ShootFromAbove(scene).ok());
  const std::string err = LogText(log);
  // The box over the domain: x from -1 to 2, z from -1 to 1.
  EXPECT_NE(err.find("Lumvera - shooting 60 rays.\n"), std::string::npos) << err;
}

TEST(StratumLayoutTest, StrataFollowTheBoxShape) {
  struct Case {
    double m;
    float range_x, range_z;
    int size_x, size_z;
  } cases[] = {
      {100, 1, 1, 10, 10}, {100, 0.3f, 0.3f, 10, 10}, {100, 4, 1, 20, 5},       {100, 0, 2, 0, 0},
      {100, 2, 0, 0, 0},   {0.5, 1, 1, 0, 0},         {100, 1, 0.001f, 316, 0},
  };
  for (const Case& c : cases) {
    const StratumLayout layout = MakeStratumLayout(c.m, c.range_x, c.range_z);
    EXPECT_EQ(layout.size[0], c.size_x) << c.m << " " << c.range_x << "x" << c.range_z;
    EXPECT_EQ(layout.size[1], c.size_z) << c.m << " " << c.range_x << "x" << c.range_z;
    if (layout.size[0] > 0) {
      EXPECT_FLOAT_EQ(layout.step[0] * layout.size[0], c.range_x);
    }
    if (layout.size[1] > 0) {
      EXPECT_FLOAT_EQ(layout.step[1] * layout.size[1], c.range_z);
    }
  }
}

// 100 rays over a square box: ray i lies in stratum (i mod 10, i div 10).
TEST_F(ShootFromAboveTest, StratifiedRaysFillOneStratumEach) {
  AddHorizontalLeaf(scene, -1, -1, 1, 1, 0);
  scene.settings.ray_density = 25;
  scene.settings.stratified_sampling = true;
  scene.settings.verbose = 2;
  int rays = 0;
  for (const ShotRay& shot : ShotRays(scene, log)) {
    EXPECT_EQ(shot.i, rays);
    EXPECT_FLOAT_EQ(shot.y, 1 - TOP_OFFSET);
    EXPECT_EQ(static_cast<int>(std::floor((shot.x + 1) / 0.2f)), shot.i % 10) << shot.line;
    EXPECT_EQ(static_cast<int>(std::floor((shot.z + 1) / 0.2f)), shot.i / 10) << shot.line;
    ++rays;
  }
  EXPECT_EQ(rays, 100);
}

// In blocks (the threads directive) the strata are numbered in tiles: each
// stratum still gets exactly one ray, eight rays in a row cover four strata
// by two, and a block of 1024 a patch of 32 by 32. The box, 5.5 x 4.5 at 64
// rays per unit area, has 44 x 36 strata: two bands and two patches, the
// last of each cut short.
TEST_F(ShootFromAboveTest, StrataInBlocksAreNumberedInTiles) {
  const float low[3] = {-3, -1, -3};
  const float size[3] = {6, 2, 6};
  UseGrid(scene, 6, 2, 6, low, size);
  AddHorizontalLeaf(scene, -2.75f, -2.25f, 2.75f, 2.25f, 0);
  scene.settings.ray_density = 64;
  scene.settings.stratified_sampling = true;
  scene.settings.threads = 1;
  scene.settings.verbose = 2;
  constexpr int ACROSS = 44, DEEP = 36;
  std::vector<int> rays_in(ACROSS * DEEP, 0);
  int rays = 0;
  for (const ShotRay& shot : ShotRays(scene, log)) {
    const int i = shot.i;
    const float x = shot.x, z = shot.z;
    const std::string& line = shot.line;
    EXPECT_EQ(i, rays) << "rays of strata keep their order";
    const int column = static_cast<int>(std::floor((x + 2.75f) / 0.125f));
    const int row = static_cast<int>(std::floor((z + 2.25f) / 0.125f));
    ASSERT_TRUE(column >= 0 && column < ACROSS && row >= 0 && row < DEEP) << line;
    ++rays_in[row * ACROSS + column];
    if (i < 8) {
      EXPECT_EQ(column, i % 4) << line;
      EXPECT_EQ(row, i / 4) << line;
    }
    if (i < 1024) {
      EXPECT_TRUE(column < 32 && row < 32) << line;
    }
    ++rays;
  }
  EXPECT_EQ(rays, ACROSS * DEEP);
  for (int s = 0; s < ACROSS * DEEP; ++s)
    EXPECT_EQ(rays_in[s], 1) << "stratum " << s % ACROSS << ", " << s / ACROSS;
}

// A black 0.5 x 0.5 leaf above a black 2 x 2 floor: the leaf absorbs its
// area, the floor its area less the leaf's shadow (per unit ray density),
// within four binomial standard deviations; one ray after another, and in
// blocks whose neighbouring rays go in beams.
TEST_F(ShootFromAboveTest, BlackLeavesAbsorbTheirArea) {
  for (int blocks_and_strata = 0; blocks_and_strata < 4; ++blocks_and_strata) {
    const bool stratified = blocks_and_strata % 2 == 1;
    const bool blocks = blocks_and_strata >= 2;
    UseTestSettings(scene);
    if (blocks) scene.settings.threads = 2;
    const float low[3] = {-2, -1, -2};
    const float size[3] = {4, 2, 4};
    UseGrid(scene, 4, 2, 4, low, size);
    Primitive* floor = AddHorizontalLeaf(scene, -1, -1, 1, 1, -0.9f);
    Primitive* leaf = AddHorizontalLeaf(scene, -0.25f, -0.25f, 0.25f, 0.25f, 0.5f);
    const float density = 2000;
    scene.settings.ray_density = density;
    scene.settings.stratified_sampling = stratified;
    SeedScene(scene, 42);
    ASSERT_TRUE(ShootFromAbove(scene).ok());
    const double rays = 4.0 * density;
    const double p = 0.25 / 4.0;
    const double sigma = std::sqrt(rays * p * (1 - p)) / density;
    EXPECT_NEAR(leaf->intensity[0] / density, 0.25, 4 * sigma) << stratified << blocks;
    EXPECT_NEAR(floor->intensity[0] / density, 3.75, 4 * sigma) << stratified << blocks;
    EXPECT_NEAR((leaf->intensity[0] + floor->intensity[0]) / density, 4.0, 1e-6);
  }
}

}  // namespace

}  // namespace lumvera
