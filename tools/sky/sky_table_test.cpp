// The sky table read back through Lumvera's own reader: both readings of one table, the
// draws against the model within Monte Carlo error, and the error of the discretisation.
#include "tools/sky/sky_table.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "light/light_scene.h"
#include "light/random.h"
#include "light/sky.h"
#include "light/sky_mean_cosine.h"
#include "model/angles.h"
#include "platform/platform.h"
#include "tools/sky/sky_integral.h"

namespace lumvera {

namespace {

constexpr double DEGREE = PI / 180;

// Every table at the default resolution stays within this of its model's mean cosine;
// the largest measured is 0.92 %, for cie:15 with the sun on the horizon.
constexpr double DEFAULT_RESOLUTION_BOUND = 0.01;

SunAngles SunAt(double elevation_degrees, double scene_azimuth_degrees) {
  return {(90 - elevation_degrees) * DEGREE, scene_azimuth_degrees * DEGREE};
}

std::vector<SkyModel> AllModels() {
  std::vector<SkyModel> models = {{SkyKind::UNIFORM, 0}, {SkyKind::OVERCAST, 0}};
  for (int type = 1; type <= CIE_SKY_TYPES; ++type) models.push_back({SkyKind::CIE, type});
  return models;
}

// The table's E[cos zenith] against the model's, relative.
double DiscretisationError(ModelSkyTable& table, const SkyModel& model, const SunAngles& sun) {
  const double exact = ModelMeanCosine(ShapeSky(model, sun));
  return (MeanSkyCosine(ViewSkyTable(table)) - exact) / exact;
}

// Reads the table's text through Lumvera's sky file reader into the scene's sky table.
bool ReadAsLumveraDoes(LightScene& scene, const ModelSkyTable& table) {
  const std::string path = std::string(LUMVERA_BINARY_DIR) + "/sky_table_test_" +
                           std::to_string(PlatformProcessId()) + ".txt";
  std::FILE* file = std::fopen(path.c_str(), "wb");
  const std::string text = SkyTableLines(table);
  std::fwrite(text.data(), 1, text.size(), file);
  std::fclose(file);
  const bool ok = ReadSkyFile(scene.sky, path.c_str(), scene.messages);
  std::remove(path.c_str());
  return ok;
}

TEST(SkyTableTest, LumveraReadsTheTableAsBuiltAndCanDrawFromIt) {
  struct Case {
    int columns;
    int rows;
  };
  const Case resolutions[] = {{DEFAULT_SKY_COLUMNS, DEFAULT_SKY_ROWS},
                              {2, 2},
                              {3, 2},
                              {2, 5},
                              {91, 73},
                              {MAX_SKY_COLUMNS, 3},
                              {4, MAX_SKY_ROWS}};
  const SkyModel models[] = {{SkyKind::UNIFORM, 0}, {SkyKind::OVERCAST, 0}, {SkyKind::CIE, 15}};
  for (const Case& r : resolutions) {
    for (const SkyModel& model : models) {
      const std::string what =
          SkyModelName(model) + " " + std::to_string(r.columns) + "x" + std::to_string(r.rows);
      const ModelSkyTable table = BuildSkyTable(model, SunAt(5, 10), r.columns, r.rows);
      LightScene scene;
      ASSERT_TRUE(ReadAsLumveraDoes(scene, table)) << what;
      const SkyTable& sky_table = scene.sky;
      ASSERT_EQ(sky_table.samples_per_row, r.columns) << what;
      ASSERT_EQ(sky_table.rows, r.rows) << what;
      for (std::size_t k = 0; k < table.samples.size(); ++k) {
        ASSERT_EQ(sky_table.samples[k].cumulative, table.samples[k].cumulative) << what << " " << k;
        ASSERT_EQ(sky_table.samples[k].radiance, table.samples[k].radiance) << what << " " << k;
      }
      EXPECT_EQ(SkySamplingProblem(sky_table, nullptr), nullptr) << what;
      // Every column can be drawn from: the last row rises everywhere, and so does every
      // column.
      const SkySample* last = table.samples.data() + (r.rows - 1) * r.columns;
      for (int i = 0; i < r.columns; ++i) {
        if (i > 0) {
          EXPECT_GT(last[i].cumulative, last[i - 1].cumulative) << what << " " << i;
        }
        EXPECT_GT(last[i].cumulative, table.samples[i].cumulative) << what << " " << i;
      }
    }
  }
}

TEST(SkyTableTest, TheLookupReadsRowZeroFromTheZenith) {
  struct Case {
    SkyModel model;
    double horizon;  // the mean radiance round the horizon
  };
  const Case cases[] = {
      {{SkyKind::UNIFORM, 0}, 1},
      {{SkyKind::OVERCAST, 0}, 1.0 / 3},
      {{SkyKind::CIE, 1}, 1 / (1 + 4 * std::exp(-0.7))},
      {{SkyKind::CIE, 12},
       MeanRadianceAtZenith(ShapeSky({SkyKind::CIE, 12}, SunAt(20, 60)), PI / 2)},
  };
  for (const Case& c : cases) {
    const std::string what = SkyModelName(c.model);
    const ModelSkyTable table = BuildSkyTable(c.model, SunAt(20, 60), 19, 37);
    LightScene scene;
    ASSERT_TRUE(ReadAsLumveraDoes(scene, table)) << what;
    const float up[3] = {0, 1, 0};
    const float north[3] = {0, 0, 1};
    const float west[3] = {1, 0, 0};
    const float down[3] = {0, -0.5f, 0.866f};
    EXPECT_EQ(LookupSky(scene.sky, up, scene.messages), 1.0f) << what;
    // Radiances are written with six significant digits.
    EXPECT_NEAR(LookupSky(scene.sky, north, scene.messages), c.horizon, 5e-6 * c.horizon) << what;
    EXPECT_NEAR(LookupSky(scene.sky, west, scene.messages), c.horizon, 5e-6 * c.horizon) << what;
    EXPECT_EQ(LookupSky(scene.sky, down, scene.messages), 0.0f) << what;
    // Half-way up, a ray reads the column of its zenith angle rounded down: 45 degrees
    // is column 9 of 19, and every row holds the same radiance.
    const float half[3] = {0.70710678f, 0.70710678f, 0};
    const double at_45 = MeanRadianceAtZenith(ShapeSky(c.model, SunAt(20, 60)), PI / 4);
    EXPECT_NEAR(LookupSky(scene.sky, half, scene.messages), at_45, 5e-6 * at_45) << what;
    for (int j = 0; j < table.rows; ++j)
      EXPECT_EQ(table.samples[j * table.columns + 9].radiance, table.samples[9].radiance) << what;
  }
}

// Directions drawn from the table as Lumvera draws them: their mean cosine and their
// spread over twelve sectors of azimuth, against the model itself.
TEST(SkyTableTest, DrawsFollowTheModelWithinMonteCarloError) {
  struct Case {
    SkyModel model;
    SunAngles sun;
  };
  const Case cases[] = {
      {{SkyKind::OVERCAST, 0}, SunAt(30, 0)},
      {{SkyKind::CIE, 12}, SunAt(30, 100)},
      {{SkyKind::CIE, 15}, SunAt(5, 250)},
  };
  constexpr int DRAWS = 400000;
  constexpr int SECTORS = 12;  // 30 degrees: three rows of the table each
  for (const Case& c : cases) {
    const std::string what = SkyModelName(c.model);
    const ModelSkyTable table =
        BuildSkyTable(c.model, c.sun, DEFAULT_SKY_COLUMNS, DEFAULT_SKY_ROWS);
    LightScene scene;
    ASSERT_TRUE(ReadAsLumveraDoes(scene, table)) << what;
    SeedScene(scene, 11);
    double sum = 0, sum_squares = 0;
    std::vector<int> counts(SECTORS, 0);
    for (int n = 0; n < DRAWS; ++n) {
      float v[3], xvec[3], yvec[3];
      SampleSkyDirection(scene.sky, scene.random, v, xvec, yvec);
      sum += v[1];
      sum_squares += static_cast<double>(v[1]) * v[1];
      double azimuth = std::atan2(v[0], v[2]);
      if (azimuth < 0) azimuth += 2 * PI;
      counts[static_cast<int>(azimuth / (2 * PI) * SECTORS) % SECTORS]++;
    }
    const SkyShape shape = ShapeSky(c.model, c.sun);
    const double mean = sum / DRAWS;
    const double standard_error = std::sqrt((sum_squares / DRAWS - mean * mean) / DRAWS);
    const double model_mean = ModelMeanCosine(shape);
    // Four standard errors, and the table's own error at this resolution.
    EXPECT_NEAR(mean, model_mean, 4 * standard_error + DEFAULT_RESOLUTION_BOUND * model_mean)
        << what;
    EXPECT_NEAR(mean, MeanSkyCosine(scene.sky), 4 * standard_error) << what;

    const double total = IntegrateSky(shape, {0, PI / 2, 0, 2 * PI}, 90, 360).weight;
    for (int s = 0; s < SECTORS; ++s) {
      const SkyPatch sector = {0, PI / 2, s * 2 * PI / SECTORS, (s + 1) * 2 * PI / SECTORS};
      const double p = IntegrateSky(shape, sector, 90, 30).weight / total;
      const double share = static_cast<double>(counts[s]) / DRAWS;
      // The table's own error here is far below the draws' (measured: within 2.2 standard
      // errors in every sector).
      EXPECT_NEAR(share, p, 4 * std::sqrt(p * (1 - p) / DRAWS)) << what << " sector " << s;
    }
  }
}

TEST(SkyTableTest, EveryModelAtTheDefaultResolutionIsWithinTheBound) {
  const std::vector<double> elevations = {0, 5, 20, 60, 90};
  for (const SkyModel& model : AllModels()) {
    for (double elevation : SkyDependsOnSun(model) ? elevations : std::vector<double>{45}) {
      const SunAngles sun = SunAt(elevation, 30);
      ModelSkyTable table = BuildSkyTable(model, sun, DEFAULT_SKY_COLUMNS, DEFAULT_SKY_ROWS);
      EXPECT_LT(std::fabs(DiscretisationError(table, model, sun)), DEFAULT_RESOLUTION_BOUND)
          << SkyModelName(model) << " " << elevation;
    }
  }
}

TEST(SkyTableTest, TheErrorShrinksAsTheResolutionGrows) {
  // Elevations drawn evenly within a band: the error falls with the square of the step.
  const SkyModel models[] = {{SkyKind::UNIFORM, 0},
                             {SkyKind::OVERCAST, 0},
                             {SkyKind::CIE, 7},
                             {SkyKind::CIE, 12},
                             {SkyKind::CIE, 15}};
  for (const SkyModel& model : models) {
    const SunAngles sun = SunAt(20, 0);
    double previous = 0;
    for (int halving = 0; halving < 3; ++halving) {
      const int steps = 18 << halving;
      ModelSkyTable table = BuildSkyTable(model, sun, steps + 1, 2 * steps + 1);
      const double error = std::fabs(DiscretisationError(table, model, sun));
      if (halving > 0) {
        EXPECT_GT(error, previous / 5) << SkyModelName(model) << " " << steps;
        EXPECT_LT(error, previous / 3) << SkyModelName(model) << " " << steps;
      }
      previous = error;
    }
  }
}

}  // namespace

}  // namespace lumvera
