// Parallel rays from light sources and the sky: entry into the domain, the
// choice of source, the disc, dropped rays, and the shadow of one leaf on
// another.
#include "light/shoot_from_sources.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "geometry/vector.h"
#include "light/sky.h"
#include "light/test_light_scene.h"
#include "model/angles.h"

namespace lumvera {

namespace {

class ShootFromSourcesTest : public testing::Test {
 protected:
  void SetUp() override {
    UseTestSettings(scene);
    scene.messages = LogTo(log);
    const float low[3] = {-1, -1, -1};
    const float size[3] = {2, 2, 2};
    UseGrid(scene, 2, 2, 2, low, size);
  }

  // The draws from the scene's sequential stream.
  void PickSourceDirection(bool from_sky, float dir[3], float xvec[3], float yvec[3]) {
    lumvera::PickSourceDirection(scene.settings, scene.sky, scene.random, from_sky, dir, xvec,
                                 yvec);
  }

  // A source whose light travels along `dir` (normalised here), with the
  // frame the specification file reader gives it.
  void AddSource(float x, float y, float z, float weight) {
    FieldSettings& settings = scene.settings;
    LightSource& source = settings.light_sources[settings.light_source_count++];
    source.direction[0] = x;
    source.direction[1] = y;
    source.direction[2] = z;
    Normalize(source.direction);
    if (std::fabs(source.direction[1]) > 0.999f) {
      source.xvec[0] = 0;
      source.xvec[1] = 0;
      source.xvec[2] = 1;
    } else {
      const float up[3] = {0, 1, 0};
      CrossProduct(source.direction, up, source.xvec);
      Normalize(source.xvec);
    }
    CrossProduct(source.direction, source.xvec, source.yvec);
    source.weight = weight;
  }

  MessageLog log;
  LightScene scene;
};

TEST_F(ShootFromSourcesTest, EnterGridFindsTheEntryFace) {
  struct Case {
    const char* name;
    float pt[3];
    float dir[3];
    bool enters;
    float entry[3];
  } cases[] = {
      // Straight down: y is the entry axis, x and z stay.
      {"down", {0.3f, 0.2f, -0.4f}, {0, -1, 0}, true, {0.3f, 1, -0.4f}},
      {"up", {0.3f, 0.2f, -0.4f}, {0, 1, 0}, true, {0.3f, -1, -0.4f}},
      {"along_x", {0.5f, 0, 0.5f}, {1, 0, 0}, true, {-1, 0, 0.5f}},
      {"beside", {1.5f, 0, 0}, {0, -1, 0}, false, {0, 0, 0}},
      // Down at 45 degrees in x from a point at the centre: the top face.
      {"slanted", {0, 0, 0}, {0.70710678f, -0.70710678f, 0}, true, {-1, 1, 0}},
      {"no_direction", {0, 0, 0}, {0, 0, 0}, false, {0, 0, 0}},
  };
  for (const Case& c : cases) {
    float pt[3] = {c.pt[0], c.pt[1], c.pt[2]};
    EXPECT_EQ(EnterGrid(scene.settings, scene.grid, pt, c.dir), c.enters) << c.name;
    if (!c.enters) continue;
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(pt[i], c.entry[i], 2e-4f) << c.name << " axis " << i;
    // Just inside: the entry point lies in the domain.
    for (int i = 0; i < 3; ++i) {
      EXPECT_GE(pt[i], scene.grid.position[i]) << c.name;
      EXPECT_LE(pt[i], scene.grid.position[i] + scene.grid.domain_size[i]) << c.name;
    }
  }
  // A vertical ray keeps x and z bit for bit.
  float pt[3] = {0.3f, 0.2f, -0.4f};
  const float down[3] = {0, -1, 0};
  ASSERT_TRUE(EnterGrid(scene.settings, scene.grid, pt, down));
  EXPECT_EQ(pt[0], 0.3f);
  EXPECT_EQ(pt[2], -0.4f);
  EXPECT_LT(pt[1], 1.0f);
}

TEST_F(ShootFromSourcesTest, SourcesArePickedByTheirWeights) {
  AddSource(0, -1, 0, 0.75f);
  AddSource(1, -1, 0, 0.25f);
  SeedScene(scene, 3);
  const int draws = 20000;
  int first = 0;
  for (int k = 0; k < draws; ++k) {
    float dir[3], xvec[3], yvec[3];
    PickSourceDirection(false, dir, xvec, yvec);
    const LightSource& source = scene.settings.light_sources[dir[0] == 0 ? 0 : 1];
    if (dir[0] == 0) ++first;
    for (int i = 0; i < 3; ++i) {
      ASSERT_EQ(dir[i], source.direction[i]);
      ASSERT_EQ(xvec[i], source.xvec[i]);
      ASSERT_EQ(yvec[i], source.yvec[i]);
    }
  }
  EXPECT_NEAR(first / static_cast<double>(draws), 0.75, 4 * std::sqrt(0.75 * 0.25 / draws));
}

// Uniform in the disc: inside the radius, and E[x^2] = E[y^2] = r^2 / 4.
TEST_F(ShootFromSourcesTest, DiscPointsAreUniform) {
  SeedScene(scene, 5);
  const int draws = 20000;
  const float r = 2;
  double xx = 0, yy = 0;
  for (int k = 0; k < draws; ++k) {
    double x, y;
    SampleDisc(scene.random, r, &x, &y);
    ASSERT_LT(x * x + y * y, r * r);
    xx += x * x;
    yy += y * y;
  }
  // x^2 has mean 1 and variance 2/3 over the disc of radius 2.
  const double tolerance = 4 * std::sqrt(2.0 / 3.0 / draws);
  EXPECT_NEAR(xx / draws, 1.0, tolerance);
  EXPECT_NEAR(yy / draws, 1.0, tolerance);
}

// A black leaf over the whole floor of the domain under light straight down:
// the disc (radius sqrt 2 around the box) is wider than the domain, so the
// rays beside it are dropped; those traced all hit, and the leaf absorbs its
// area per unit density.
TEST_F(ShootFromSourcesTest, RaysBesideTheDomainAreDroppedAndNotCounted) {
  Primitive* leaf = AddHorizontalLeaf(scene, -1, -1, 1, 1, 0);
  AddSource(0, -1, 0, 1);
  const float density = 1000;
  scene.settings.ray_density = density;
  scene.settings.verbose = 1;
  SeedScene(scene, 9);
  log.clear();
  ASSERT_TRUE(ShootFromSources(scene).ok());
  const std::string err = LogText(log);
  unsigned long traced = 0, hit = 0;
  const auto at = err.find("% rays hit an object (");
  ASSERT_NE(at, std::string::npos) << err;
  ASSERT_EQ(
      std::sscanf(err.c_str() + at, "%% rays hit an object (%lu out of %lu rays)", &hit, &traced),
      2)
      << err;
  EXPECT_EQ(hit, traced);
  EXPECT_EQ(err.find("Lumvera - 100.00% rays hit an object"), err.rfind("Lumvera - "));
  const double shot = std::floor(2 * PI * density);
  const double p = 4 / (2 * PI);
  EXPECT_LT(traced, shot);
  EXPECT_NEAR(traced, shot * p, 4 * std::sqrt(shot * p * (1 - p)));
  EXPECT_FLOAT_EQ(leaf->intensity[0], static_cast<float>(traced));
  EXPECT_NEAR(leaf->intensity[0] / density, 4.0, 4 * std::sqrt(shot * p * (1 - p)) / density);
}

// A bounding sphere larger than the box's is replaced for good by the box's
// sphere; the rays are numbered down to 1 at verbose level 2.
TEST_F(ShootFromSourcesTest, SphereChoiceAndVerboseLines) {
  AddHorizontalLeaf(scene, -0.3f, -0.4f, 0.3f, 0.4f, 0);
  AddSource(0, -1, 0, 1);
  scene.settings.ray_density = 10 / (0.25f * static_cast<float>(PI));  // 10 rays in radius 0.5
  scene.grid.sphere_radius = 7;
  scene.settings.verbose = 2;
  log.clear();
  ASSERT_TRUE(ShootFromSources(scene).ok());
  std::string err = TakeLogText(log);
  EXPECT_FLOAT_EQ(scene.grid.sphere_radius, 0.5f);
  EXPECT_FLOAT_EQ(scene.grid.sphere_center[0], 0.0f);
  EXPECT_EQ(err.find("Lumvera - sphere around bounding box is smaller than the bounding sphere\n"
                     "All primitives are in sphere at: (0,0,0) rad 0.5\n"
                     "Lumvera - tracing ray 10 from ("),
            0u)
      << err;
  EXPECT_NE(err.find("Lumvera - tracing ray 1 from ("), std::string::npos);
  EXPECT_EQ(err.find("tracing ray 0 "), std::string::npos);
  EXPECT_NE(err.find(" out of 10 rays).\n"), std::string::npos) << err;

  // The next run keeps the box's sphere.
  scene.settings.verbose = 1;
  log.clear();
  ASSERT_TRUE(ShootFromSources(scene).ok());
  EXPECT_TRUE(AllAt(log, MessageLevel::PROGRESS));
  err = TakeLogText(log);
  EXPECT_EQ(err.find("Lumvera - bounding sphere is smaller than the sphere around bounding box \n"
                     "All primitives are in sphere at: (0,0,0) rad 0.5\n"),
            0u)
      << err;
}

// A primitive far outside the domain makes a huge sphere; the rays are shot
// from the sphere around the domain instead, which every useful ray crosses.
TEST_F(ShootFromSourcesTest, SphereIsCutToTheDomain) {
  AddHorizontalLeaf(scene, -0.3f, -0.4f, 0.3f, 0.4f, 0);
  AddHorizontalLeaf(scene, 1000, 0, 1001, 1, 0);
  AddSource(0, -1, 0, 1);
  scene.settings.ray_density = 0;
  ASSERT_TRUE(ShootFromSources(scene).ok());
  float radius = 0;
  for (int i = 0; i < 3; ++i) {
    radius += scene.grid.domain_size[i] * scene.grid.domain_size[i];
    EXPECT_FLOAT_EQ(scene.grid.sphere_center[i],
                    scene.grid.position[i] + scene.grid.domain_size[i] / 2)
        << i;
  }
  EXPECT_FLOAT_EQ(scene.grid.sphere_radius, std::sqrt(radius) / 2);
}

// Light travelling down at angle theta (tan theta = 1/2) in x: the upper leaf
// (x from -0.5 to 0.5 at height 1) shades x from 0 to 0.5 of the lower leaf
// at height 0. Horizontal leaves catch cos(theta) per unit area of the beam.
TEST_F(ShootFromSourcesTest, DirectionalLightCastsTheExpectedShadow) {
  // One ray after another, and in blocks.
  for (bool blocks : {false, true}) {
    SCOPED_TRACE(blocks ? "in blocks" : "one stream");
    UseTestSettings(scene);
    const float low[3] = {-3, -1, -3};
    const float size[3] = {6, 4, 6};
    UseGrid(scene, 6, 4, 6, low, size);
    Primitive* upper = AddHorizontalLeaf(scene, -0.5f, -0.5f, 0.5f, 0.5f, 1);
    Primitive* lower = AddHorizontalLeaf(scene, -0.5f, -0.5f, 0.5f, 0.5f, 0);
    AddSource(0.5f, -1, 0, 1);
    const float density = 4000;
    scene.settings.ray_density = density;
    if (blocks) scene.settings.threads = 2;
    SeedScene(scene, 17);
    ASSERT_TRUE(ShootFromSources(scene).ok());
    const double cos_theta = 1 / std::sqrt(1.25);
    const struct {
      const Primitive* leaf;
      double lit_area;
    } expected[] = {{upper, 1.0}, {lower, 0.5}};
    for (const auto& e : expected) {
      const double mean = e.lit_area * cos_theta;
      const double sigma = std::sqrt(mean * density) / density;
      EXPECT_NEAR(e.leaf->intensity[0] / density, mean, 4 * sigma) << e.lit_area;
    }
  }
}

// A usable sky sends its rays down into the scene, entering through the upper
// faces: a floor that is black on top and clear underneath absorbs them.
TEST_F(ShootFromSourcesTest, SkyRaysTravelIntoTheScene) {
  Primitive* floor = AddHorizontalLeaf(scene, -1, -1, 1, 1, -0.5f);
  Material& clear = scene.settings.material_table[1];
  clear.transmittance[0] = 1;
  clear.trans_power[0] = -1;
  floor->materials[1] = &clear;
  // Weight evenly over the elevations and the azimuths.
  scene.sky.samples_per_row = 2;
  scene.sky.rows = 2;
  scene.sky.samples = new SkySample[4]{{0, 1}, {0.5f, 1}, {0.5f, 1}, {1, 1}};
  scene.settings.sky_loaded = true;
  scene.settings.ray_density = 200;
  SeedScene(scene, 4);
  ASSERT_TRUE(ShootFromSources(scene).ok());
  // Elevations e are uniform, and the 2 x 2 floor spanning the domain
  // catches 4 sin(e) per unit density: 8 / pi on average. Rays travelling up
  // would pass its clear underside and leave nothing.
  const double mean = 8 / PI;
  EXPECT_NEAR(floor->intensity[0] / 200, mean, 4 * std::sqrt(mean * 200) / 200);
  for (int k = 0; k < 200; ++k) {
    float dir[3], xvec[3], yvec[3];
    PickSourceDirection(true, dir, xvec, yvec);
    ASSERT_LE(dir[1], 0.0f);
    ASSERT_NEAR(dir[0] * xvec[0] + dir[1] * xvec[1] + dir[2] * xvec[2], 0.0f, 1e-5f);
    ASSERT_NEAR(dir[0] * yvec[0] + dir[1] * yvec[1] + dir[2] * yvec[2], 0.0f, 1e-5f);
  }
}

// A sky that cannot be sampled is reported where it would be used, and the
// light sources shine alone; without them the rays fall vertically.
TEST_F(ShootFromSourcesTest, UnusableSkyFallsBack) {
  Primitive* floor = AddHorizontalLeaf(scene, -1, -1, 1, 1, 0);
  scene.sky.samples_per_row = 1;
  scene.sky.rows = 1;
  scene.sky.samples = new SkySample[1]{{1, 1}};
  scene.settings.sky_loaded = true;
  scene.settings.ray_density = 100;
  log.clear();
  ASSERT_TRUE(ShootFromSources(scene).ok());
  ASSERT_TRUE(ShootFromSources(scene).ok());
  EXPECT_TRUE(AllAt(log, MessageLevel::WARNING));
  EXPECT_EQ(LogText(log),
            "Lumvera - the sky table cannot be sampled: it needs at least two samples per row "
            "and two rows. No rays come from the sky.\n");
  // Two runs of vertical rays over the 2 x 2 box at 100 per unit area.
  EXPECT_FLOAT_EQ(floor->intensity[0], 800.0f);
}

}  // namespace

}  // namespace lumvera
