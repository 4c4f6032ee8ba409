// The unshaded leaf that "relative" divides by: 1 under vertical rays, the sources'
// weighted cosines, and the mean cosine of the sky's directions as Lumvera draws them.
#include "tools/reports/relative_light.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "light/test_sky.h"

namespace lumvera {

namespace {

TEST(RelativeLightTest, TheModelIsTheOneLumveraShoots) {
  FieldSettings settings{};
  settings.spectrum_samples = 2;
  settings.source_spectrum[0].intensity = 1;
  settings.source_spectrum[1].intensity = 0.5f;
  TestSky sky({0, 1});

  LightModel model = DescribeLightModel(settings, sky.table, false, "");
  EXPECT_EQ(model.kind, LightKind::VERTICAL);
  EXPECT_EQ(model.description, "vertical light from above");
  EXPECT_DOUBLE_EQ(model.unshaded_leaf, 1.5);

  // A sun 30 degrees high (the light travels down), and a second one straight above.
  settings.light_source_count = 1;
  settings.light_sources[0].direction[0] = static_cast<float>(std::cos(std::numbers::pi / 6));
  settings.light_sources[0].direction[1] = static_cast<float>(-std::sin(std::numbers::pi / 6));
  settings.light_sources[0].weight = 1;
  model = DescribeLightModel(settings, sky.table, false, "");
  EXPECT_EQ(model.kind, LightKind::SOURCES);
  EXPECT_EQ(model.description, "a light source 30\xC2\xB0 above the horizon");
  EXPECT_NEAR(model.mean_cosine, 0.5, 1e-6);
  EXPECT_NEAR(model.unshaded_leaf, 0.75, 1e-6);
  settings.light_source_count = 2;
  settings.light_sources[0].weight = 0.5f;
  settings.light_sources[1] = LightSource{{0, -1, 0}, {0, 0, 1}, {-1, 0, 0}, 0.5f};
  model = DescribeLightModel(settings, sky.table, false, "");
  EXPECT_EQ(model.description, "2 light sources");
  EXPECT_NEAR(model.mean_cosine, 0.75, 1e-6);

  // The sky wins over the sources when its table can be drawn from.
  model = DescribeLightModel(settings, sky.table, true, "sky.txt");
  EXPECT_EQ(model.kind, LightKind::SKY);
  EXPECT_EQ(model.description, "the sky of sky.txt");
  EXPECT_NEAR(model.mean_cosine, 2 / std::numbers::pi, 1e-9);
  EXPECT_EQ(DescribeLightModel(settings, sky.table, false, "sky.txt").kind, LightKind::SOURCES);

  settings.rays_from_objects = true;
  model = DescribeLightModel(settings, sky.table, true, "sky.txt");
  EXPECT_EQ(model.kind, LightKind::FROM_OBJECTS);
  EXPECT_EQ(model.unshaded_leaf, 0);
}

}  // namespace

}  // namespace lumvera
