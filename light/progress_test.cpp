// The ray progress that the shooting loops report: every 4096th ray and the last
// of each pass, and nothing at all while nobody watches.
#include "light/progress.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "light/shoot_from_above.h"
#include "light/shoot_from_sources.h"
#include "light/test_light_scene.h"

namespace lumvera {

namespace {

// Every (done, total) the watcher heard, in order.
using Heard = std::vector<std::pair<std::uint64_t, std::uint64_t>>;

void Listen(void* heard, std::uint64_t done, std::uint64_t total) {
  static_cast<Heard*>(heard)->emplace_back(done, total);
}

class RayProgressTest : public testing::Test {
 protected:
  void SetUp() override {
    UseTestSettings(scene);
    const float low[3] = {-2, -1, -2};
    const float size[3] = {4, 2, 4};
    UseGrid(scene, 4, 2, 4, low, size);
    AddHorizontalLeaf(scene, -1, -1.5f, 1, 1.5f, 0);  // 2 x 3
    scene.progress = {Listen, &heard};
  }

  Heard heard;
  LightScene scene;
};

// 9000 rays for sample 1 and 4500 for sample 2, each its own pass.
TEST_F(RayProgressTest, VerticalRaysReportEveryIntervalAndEachPassEnd) {
  scene.settings.ray_density = 1500;
  scene.settings.spectrum_samples = 2;
  scene.settings.source_spectrum[1].intensity = 0.5f;
  ASSERT_TRUE(ShootFromAbove(scene).ok());
  const Heard expected = {{4096, 9000}, {8192, 9000}, {9000, 9000}, {4096, 4500}, {4500, 4500}};
  EXPECT_EQ(heard, expected);
}

// Rays in blocks on several threads are heard as their blocks are added up, in
// order: the same reports as one stream gives.
TEST_F(RayProgressTest, RaysInBlocksReportTheSameAsOneStream) {
  scene.settings.ray_density = 1500;
  scene.settings.spectrum_samples = 2;
  scene.settings.source_spectrum[1].intensity = 0.5f;
  scene.settings.threads = 3;
  ASSERT_TRUE(ShootFromAbove(scene).ok());
  const Heard expected = {{4096, 9000}, {8192, 9000}, {9000, 9000}, {4096, 4500}, {4500, 4500}};
  EXPECT_EQ(heard, expected);
}

// Rays that miss the domain are dropped but still count as done, so the pass
// reaches its total.
TEST_F(RayProgressTest, ParallelRaysReachTheirTotalThoughSomeAreDropped) {
  LightSource& source = scene.settings.light_sources[0];
  source = LightSource{{0, -1, 0}, {0, 0, 1}, {-1, 0, 0}, 1};
  scene.settings.light_source_count = 1;
  scene.settings.ray_density = 2000;
  ASSERT_TRUE(ShootFromSources(scene).ok());
  ASSERT_FALSE(heard.empty());
  const std::uint64_t total = heard.back().second;
  EXPECT_GT(total, 4096u);
  EXPECT_EQ(heard.back().first, total);
  for (std::size_t i = 0; i + 1 < heard.size(); ++i) {
    EXPECT_EQ(heard[i].second, total);
    EXPECT_EQ(heard[i].first, (i + 1) * RAY_PROGRESS_INTERVAL);
  }
}

}  // namespace

}  // namespace lumvera
