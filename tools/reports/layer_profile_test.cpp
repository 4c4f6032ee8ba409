// The layers of a canopy against scenes whose answers are known: level leaves, a leaf
// that spans layers, errors that add as independent ones, and Beer's law.
#include "tools/reports/layer_profile.h"

#include <gtest/gtest.h>

#include <cmath>

namespace lumvera {

namespace {

// One organ per square of side `side` at height y, corners in x and z from 0.
void AddSquare(ObjScene& scene, const std::string& name, double side, double y) {
  const std::uint32_t first = static_cast<std::uint32_t>(scene.vertices.size());
  const float s = static_cast<float>(side), h = static_cast<float>(y);
  for (auto [x, z] : {std::pair{0.0f, 0.0f}, {0.0f, s}, {s, s}, {s, 0.0f}})
    scene.vertices.push_back({{x, h, z}});
  scene.organ_names.push_back(name);
  const std::size_t corner = scene.corners.size();
  for (std::uint32_t i = 0; i < 4; ++i) scene.corners.push_back(first + i);
  scene.faces.push_back({corner, 4, static_cast<std::int32_t>(scene.organ_names.size() - 1), -1});
}

// An upright unit square from height 0 to 1.
void AddWall(ObjScene& scene, const std::string& name) {
  const std::uint32_t first = static_cast<std::uint32_t>(scene.vertices.size());
  for (auto [x, y] : {std::pair{0.0f, 0.0f}, {1.0f, 0.0f}, {1.0f, 1.0f}, {0.0f, 1.0f}})
    scene.vertices.push_back({{x, y, 0.5f}});
  scene.organ_names.push_back(name);
  const std::size_t corner = scene.corners.size();
  for (std::uint32_t i = 0; i < 4; ++i) scene.corners.push_back(first + i);
  scene.faces.push_back({corner, 4, static_cast<std::int32_t>(scene.organ_names.size() - 1), -1});
}

TEST(LayerProfileTest, LevelLeavesFallIntoTheirLayersWithTheirLight) {
  ObjScene scene;
  AddSquare(scene, "low", 2, 0);   // area 4
  AddSquare(scene, "high", 1, 1);  // area 1
  const std::vector<Organ> organs = CollectOrgans(scene);
  const std::vector<OrganLight> light = {{true, 0.25, 0.1}, {true, 0.9, 0.05}};
  const LayerProfile profile = MakeLayerProfile(scene, organs, light, 4);
  ASSERT_EQ(profile.layers.size(), 4u);
  const double area[4] = {4, 0, 0, 1};
  const double absorbed[4] = {1, 0, 0, 0.9};
  const double error[4] = {0.1, 0, 0, 0.05};
  for (int l = 0; l < 4; ++l) {
    EXPECT_DOUBLE_EQ(profile.layers[l].bottom, 0.25 * l) << l;
    EXPECT_DOUBLE_EQ(profile.layers[l].top, 0.25 * (l + 1)) << l;
    EXPECT_NEAR(profile.layers[l].leaf_area, area[l], 1e-12) << l;
    EXPECT_NEAR(profile.layers[l].absorbed, absorbed[l], 1e-12) << l;
    EXPECT_NEAR(profile.layers[l].error, error[l], 1e-12) << l;
    EXPECT_TRUE(std::isnan(profile.layers[l].beer)) << l;
  }
}

// A wall from 0 to 1 spans both layers: half its area and light, and half its error, in
// each; the level square's error adds to the lower one's as an independent error.
TEST(LayerProfileTest, AnOrganSpanningLayersSharesItsAreaLightAndError) {
  ObjScene scene;
  AddWall(scene, "wall");
  AddSquare(scene, "floor", 1, 0);
  const std::vector<Organ> organs = CollectOrgans(scene);
  const std::vector<OrganLight> light = {{true, 0.6, 0.08}, {true, 0.2, 0.03}};
  const LayerProfile profile = MakeLayerProfile(scene, organs, light, 2);
  EXPECT_NEAR(profile.layers[0].leaf_area, 1.5, 1e-12);
  EXPECT_NEAR(profile.layers[1].leaf_area, 0.5, 1e-12);
  EXPECT_NEAR(profile.layers[0].absorbed, 0.3 + 0.2, 1e-12);
  EXPECT_NEAR(profile.layers[1].absorbed, 0.3, 1e-12);
  EXPECT_NEAR(profile.layers[0].error, std::hypot(0.04, 0.03), 1e-12);
  EXPECT_NEAR(profile.layers[1].error, 0.04, 1e-12);
  // An organ whose error is unknown leaves its layers' error unknown, and no other.
  const LayerProfile unknown =
      MakeLayerProfile(scene, organs, {{true, 0.6, 0.08}, {true, 0.2, std::nan("")}}, 2);
  EXPECT_TRUE(std::isnan(unknown.layers[0].error));
  EXPECT_NEAR(unknown.layers[1].error, 0.04, 1e-12);
}

TEST(LayerProfileTest, BeersLawFollowsTheLeafAreaIndexFromTheTop) {
  ObjScene scene;
  AddSquare(scene, "low", 2, 0);
  AddSquare(scene, "high", 1, 1);
  AddWall(scene, "wall");
  const std::vector<Organ> organs = CollectOrgans(scene);
  const double down[3] = {0, -1, 0};
  // Level leaves show all their area downwards, the wall none: (4 + 1) / 6.
  EXPECT_NEAR(MeanProjection(scene, organs, down), 5.0 / 6, 1e-12);
  const double slant[3] = {0, -std::sqrt(0.5), std::sqrt(0.5)};
  EXPECT_NEAR(MeanProjection(scene, organs, slant), std::sqrt(0.5), 1e-12);

  LayerProfile profile = MakeLayerProfile(scene, organs, {}, 2);
  // Over a ground of 4: LAI 0.25 + 0.125 in the top layer (the high square and half the
  // wall), 1 + 0.125 below it.
  AddBeerLaw(profile, 4, 2, 0.8, {{0.75, 0.5}, {0.25, 1}});
  auto share = [](double k, double above, double below) {
    return std::exp(-k * above) - std::exp(-k * below);
  };
  const double top = 0.375, bottom = 0.375 + 1.125;
  EXPECT_NEAR(profile.layers[1].beer,
              2 * 0.8 * (0.75 * share(0.5, 0, top) + 0.25 * share(1, 0, top)), 1e-12);
  EXPECT_NEAR(profile.layers[0].beer,
              2 * 0.8 * (0.75 * share(0.5, top, bottom) + 0.25 * share(1, top, bottom)), 1e-12);
}

}  // namespace

}  // namespace lumvera
