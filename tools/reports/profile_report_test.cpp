// The beams of Beer's law under each light model, and the profile's unit and ground.
#include "tools/reports/profile_report.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace lumvera {

namespace {

// One level unit square and one upright one: G is 1/2 straight down.
ObjScene LevelAndUpright() {
  ObjScene scene;
  for (auto [x, y, z] : {std::array{0.0f, 0.0f, 0.0f},
                         {0, 0, 1},
                         {1, 0, 1},
                         {1, 0, 0},
                         {0, 0, 0.5f},
                         {1, 0, 0.5f},
                         {1, 1, 0.5f},
                         {0, 1, 0.5f}})
    scene.vertices.push_back({{x, y, z}});
  scene.corners = {0, 1, 2, 3, 4, 5, 6, 7};
  scene.faces = {{0, 4, 0, -1}, {4, 4, 1, -1}};
  scene.organ_names = {"level", "upright"};
  return scene;
}

FieldSettings TwoSources() {
  FieldSettings settings{};
  settings.light_source_count = 2;
  // Straight down with weight 0.5, and 60 degrees from the zenith towards -z with 0.5.
  const float s = static_cast<float>(std::sqrt(0.75));
  settings.light_sources[0] = {{0, -1, 0}, {}, {}, 0.5f};
  settings.light_sources[1] = {{0, -0.5f, -s}, {}, {}, 0.5f};
  return settings;
}

TEST(ProfileReportTest, BeersBeamsComeFromTheLightModelAndTheLeaves) {
  const ObjScene scene = LevelAndUpright();
  const std::vector<Organ> organs = CollectOrgans(scene);
  const FieldSettings settings = TwoSources();
  LightModel light;
  light.kind = LightKind::VERTICAL;
  std::vector<BeerBeam> beams = CanopyBeams(light, settings, scene, organs);
  ASSERT_EQ(beams.size(), 1u);
  EXPECT_NEAR(beams[0].extinction, 0.5, 1e-12);

  // Each source a beam: its share w cos / (sum of w cos), k = G(d) / cos. The slanted one
  // sees the level square at cos 60 and the upright one at sin 60.
  light.kind = LightKind::SOURCES;
  light.mean_cosine = 0.5 * 1 + 0.5 * 0.5;
  beams = CanopyBeams(light, settings, scene, organs);
  ASSERT_EQ(beams.size(), 2u);
  EXPECT_NEAR(beams[0].share, 0.5 / 0.75, 1e-6);
  EXPECT_NEAR(beams[0].extinction, 0.5, 1e-6);
  EXPECT_NEAR(beams[1].share, 0.25 / 0.75, 1e-6);
  EXPECT_NEAR(beams[1].extinction, (0.5 + std::sqrt(0.75)) / 2 / 0.5, 1e-6);

  light.kind = LightKind::SKY;
  light.mean_cosine = 2.0 / 3;
  beams = CanopyBeams(light, settings, scene, organs);
  ASSERT_EQ(beams.size(), 1u);
  EXPECT_NEAR(beams[0].extinction, 0.75, 1e-12);

  for (LightKind none : {LightKind::SITE, LightKind::FROM_OBJECTS}) {
    light.kind = none;
    EXPECT_TRUE(CanopyBeams(light, settings, scene, organs).empty());
  }
}

// Under vertical light the layers' light is a share of the ground's; a place's table in
// its physical unit; Beer's law only over a periodic domain.
TEST(ProfileReportTest, TheProfilesUnitFollowsTheRun) {
  const ObjScene scene = LevelAndUpright();
  const std::vector<Organ> organs = CollectOrgans(scene);
  FieldSettings settings = TwoSources();
  settings.spectrum_samples = 1;
  settings.source_spectrum[0].intensity = 1;
  LightModel light;
  light.kind = LightKind::VERTICAL;
  OrganTable table;
  for (double relative : {0.8, 0.1}) {
    OrganRow row;
    row.answered = true;
    row.area = 1;
    row.relative = relative;
    row.absorbed_per_area = relative;
    row.noise_percent = 10;
    row.absorbed = 100 * relative;
    table.rows.push_back(row);
  }
  ProfileRun run{&scene, &organs, &table, &light, &settings, 0, 1, 2, "t"};
  ProfileReport report = MakeProfileReport(run);
  EXPECT_EQ(report.light_unit, "share of the light on the ground");
  EXPECT_DOUBLE_EQ(report.ground_area, 1);  // the faces' rectangle in x and z
  EXPECT_FALSE(report.beer);
  // The level square and half the upright one below 0.5; the other half above.
  EXPECT_NEAR(report.profile.layers[0].absorbed, 0.8 + 0.05, 1e-12);
  EXPECT_NEAR(report.profile.layers[1].absorbed, 0.05, 1e-12);
  EXPECT_NEAR(report.profile.layers[0].error, std::hypot(0.08, 0.005), 1e-12);

  run.domain_ground = 4;
  report = MakeProfileReport(run);
  EXPECT_DOUBLE_EQ(report.ground_area, 4);
  ASSERT_TRUE(report.beer);
  EXPECT_EQ(report.beer_label, "Beer's law, k = 0.5");
  EXPECT_NEAR(report.profile.layers[1].beer, 1 - std::exp(-0.5 * 0.5 / 4), 1e-12);

  // A ground the run laid is no leaf: here the upright square stands for it.
  run.ground_organ = 1;
  report = MakeProfileReport(run);
  EXPECT_NEAR(report.profile.layers[0].leaf_area + report.profile.layers[1].leaf_area, 1, 1e-12);
  EXPECT_NEAR(report.profile.layers[0].absorbed, 0.8 / 4, 1e-12);
  EXPECT_EQ(report.beer_label, "Beer's law, k = 1");
  run.ground_organ = -1;

  table.physical_unit = "mol PAR";
  report = MakeProfileReport(run);
  EXPECT_EQ(report.light_unit, "mol PAR");
  EXPECT_FALSE(report.beer);
  EXPECT_NEAR(report.profile.layers[0].absorbed + report.profile.layers[1].absorbed, 90, 1e-9);
}

}  // namespace

}  // namespace lumvera
