// Rays from a queried object: the ray counts of both versions, the weights
// per sample, the division of the sums, and the sky the rays bring back.
#include "light/shoot_from_query.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "light/sky.h"
#include "light/test_light_scene.h"
#include "model/query.h"

namespace lumvera {

namespace {

class ShootFromQueryTest : public testing::Test {
 protected:
  void SetUp() override {
    UseTestSettings(scene);
    scene.messages = LogTo(log);
    scene.settings.rays_from_objects = true;
    const float low[3] = {-1, -1, -1};
    const float size[3] = {2, 2, 2};
    UseGrid(scene, 2, 2, 2, low, size);
    query = Query{};
    query.emission_origin[1] = -0.5f;
    query.emission_normal[1] = 1;
    query.emission_edge1[0] = 0.1f;
    query.emission_edge2[2] = 0.1f;
    query.emission_area = 0.01f;
    for (float& value : answer) value = 0.0f;
  }

  // A sky of one sample: the same value in every upward direction.
  void UseEvenSky(float radiance) {
    scene.sky.samples_per_row = 1;
    scene.sky.rows = 1;
    scene.sky.samples = new SkySample[1]{{0, radiance}};
  }

  MessageLog log;
  LightScene scene;
  Query query;
  float answer[MAX_SPECTRUM_SAMPLES];
};

struct CountCase {
  const char* name;
  float version;
  int ray_counts[2];
  bool one_ray_per_spectrum;
  const char* shooting;
  int counts_after[2];
  float values[2];
};

// Under an even sky of 0.7 every ray brings back 0.7 times its weight.
TEST_F(ShootFromQueryTest, RayCountsAndDivisors) {
  UseEvenSky(0.7f);
  const CountCase cases[] = {
      // 0.01 x 500 x pi = 15.7: 15 rays, the sum divided by 15.
      {"version_1",
       1.0f,
       {0, 0},
       false,
       "Lumvera - shooting 15 rays.\n",
       {15, 15},
       {0.7f, 7 * 0.7f / 15}},
      // No counts in the module: 0.01 x 500 = 5 rays, the sum divided by 500.
      {"area_counts",
       2.0f,
       {0, 0},
       false,
       "Lumvera - shooting 5 rays.\n",
       {5, 5},
       {5 * 0.7f / 500, 2 * 0.7f / 500}},
      // The module's counts: the largest is the base, each sum divided by its count.
      {"module_counts",
       2.0f,
       {10, 20},
       false,
       "Lumvera - shooting 20 rays.\n",
       {10, 20},
       {0.7f, 0.35f}},
      // One ray per spectrum: 20 rays of weights 1 x 10/20 and 0.5 x 20/20.
      {"all_samples",
       2.0f,
       {10, 20},
       true,
       "Lumvera - shooting 20 rays.\n",
       {10, 20},
       {20 * 0.5f * 0.7f / 10, 20 * 0.5f * 0.7f / 20}},
  };
  for (const CountCase& c : cases) {
    scene.settings.version = c.version;
    scene.settings.spectrum_samples = 2;
    scene.settings.source_spectrum[1].intensity = 0.5f;
    scene.settings.one_ray_per_spectrum = c.one_ray_per_spectrum;
    scene.settings.verbose = 1;
    query.ray_counts[0] = c.ray_counts[0];
    query.ray_counts[1] = c.ray_counts[1];
    for (float& value : answer) value = 0.0f;
    answer[2] = 99;
    log.clear();
    ASSERT_TRUE(ShootFromQuery(scene, query, answer).ok());
    const std::string err = TakeLogText(log);
    EXPECT_EQ(err.substr(0, err.find('\n') + 1), c.shooting) << c.name;
    for (int s = 0; s < 2; ++s) {
      EXPECT_EQ(query.ray_counts[s], c.counts_after[s]) << c.name;
      EXPECT_NEAR(answer[s], c.values[s], 1e-5f) << c.name << " sample " << s;
    }
    EXPECT_EQ(answer[2], 99) << c.name;  // beyond the samples: left alone
  }
}

// Cosine-weighted rays under a sky of 1 within 45 degrees of the zenith and 0
// below: the answer is the share of the lobe within 45 degrees, sin^2 45 = 1/2.
TEST_F(ShootFromQueryTest, RaysUnderAnOpenSkyPickUpItsValue) {
  scene.sky.samples_per_row = 3;
  scene.sky.rows = 1;
  scene.sky.samples = new SkySample[3]{{0, 1}, {0, 0}, {0, 0}};
  scene.settings.version = 2.0f;
  query.emission_area = 0.5f;
  query.emission_origin[0] = -0.25f;
  query.emission_origin[2] = -0.25f;
  query.emission_edge1[0] = 0.5f;
  query.emission_edge2[2] = 1.0f;
  scene.settings.ray_density = 20000;  // 10000 rays
  SeedScene(scene, 23);
  ASSERT_TRUE(ShootFromQuery(scene, query, answer).ok());
  EXPECT_EQ(query.ray_counts[0], 10000);
  // The sum over the rays is divided by the density: twice the value is
  // the mean per ray.
  EXPECT_NEAR(answer[0] * 2.0, 0.5, 4 * 0.5 / std::sqrt(10000.0));
}

// A lobe exponent below 0 sends every ray along the normal.
TEST_F(ShootFromQueryTest, NegativeExponentShootsAlongTheNormal) {
  scene.sky.samples_per_row = 2;
  scene.sky.rows = 1;
  scene.sky.samples = new SkySample[2]{{0, 0.25f}, {0, 0.0f}};
  query.emission_exponent = -1;
  scene.settings.verbose = 2;
  log.clear();
  ASSERT_TRUE(ShootFromQuery(scene, query, answer).ok());
  const std::string err = LogText(log, MessageLevel::TRACE);
  EXPECT_NE(err.find("in dir (0, 1, 0)"), std::string::npos) << err;
  EXPECT_NEAR(answer[0], 0.25f, 1e-6f);
}

// An object only sees the sky its rays reach: under a black roof the whole
// answer is what escapes past the roof's edge.
TEST_F(ShootFromQueryTest, RaysAbsorbedOnTheWayBringBackNoSky) {
  UseEvenSky(0.7f);
  AddHorizontalLeaf(scene, -1, -1, 1, 1, 0);  // black, over the whole domain
  query.emission_exponent = -1;               // every ray straight up into the roof
  ASSERT_TRUE(ShootFromQuery(scene, query, answer).ok());
  EXPECT_EQ(answer[0], 0.0f);

  // With a roof over half of the emitter, half of the rays reach the sky.
  const float low[3] = {-1, -1, -1};
  const float size[3] = {2, 2, 2};
  UseGrid(scene, 2, 2, 2, low, size);
  AddHorizontalLeaf(scene, -1, -1, 0.05f, 1, 0);
  scene.settings.ray_density = 50000;
  ASSERT_TRUE(ShootFromQuery(scene, query, answer).ok());
  const double n = std::trunc(0.01 * 50000 * M_PI);  // rays of version 1 for this emitter
  EXPECT_NEAR(answer[0], 0.35, 4 * 0.7 * std::sqrt(0.25 / n));
}

// A triangle emits from itself only: a black roof over the other half of its
// parallelogram stops none of its upward rays.
TEST_F(ShootFromQueryTest, TriangleEmitsFromItselfOnly) {
  UseEvenSky(0.7f);
  const float roof[9] = {0.5f, 0, -0.5f, 0.5f, 0, 0.5f, -0.5f, 0, 0.5f};  // x + z >= 0
  Primitive* prim = AddFieldPrimitive(scene, PRIM_TRIANGLE, 9, roof);
  prim->materials[0] = prim->materials[1] = &scene.settings.material_table[0];
  EnterIntoGrid(scene, prim);
  query.emission_origin[0] = query.emission_origin[2] = -0.5f;
  query.emission_edge1[0] = 1;  // the triangle x + z < 0 below the roof's gap
  query.emission_edge2[2] = 1;
  query.emission_area = 0.5f;
  query.emission_exponent = -1;
  query.emission_triangle = true;
  ASSERT_TRUE(ShootFromQuery(scene, query, answer).ok());
  EXPECT_NEAR(answer[0], 0.7f, 1e-4);  // every ray reaches the sky

  // As a parallelogram, about half of its rays go into the roof.
  query.emission_triangle = false;
  ASSERT_TRUE(ShootFromQuery(scene, query, answer).ok());
  EXPECT_LT(answer[0], 0.6f);
}

TEST_F(ShootFromQueryTest, QueryWithoutEmissionDirectionIsAnsweredWithZero) {
  UseEvenSky(1);
  query.emission_normal[1] = 0;
  answer[0] = 5;
  log.clear();
  ASSERT_TRUE(ShootFromQuery(scene, query, answer).ok());
  EXPECT_TRUE(AllAt(log, MessageLevel::WARNING));
  EXPECT_EQ(LogText(log),
            "Lumvera - a query without emission direction sends no rays; it is answered with "
            "0.\n");
  EXPECT_EQ(answer[0], 0.0f);
}

}  // namespace

}  // namespace lumvera
