// The ground --ground lays: its reflectance read from the option, its quad
// inside the domain over all of it, and its material lines.
#include "tools/scene_input/ground_plane.h"

#include <gtest/gtest.h>

namespace lumvera {

TEST(GroundPlane, ReflectanceIsANumberFromZeroToOne) {
  const struct Case {
    const char* text;
    bool ok;
    double reflectance;
  } cases[] = {{"0", true, 0},     {"0.15", true, 0.15}, {"1", true, 1}, {"1.2", false, 0},
               {"-0.1", false, 0}, {"0.1x", false, 0},   {"", false, 0}, {"nan", false, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    GroundOption ground;
    std::string error;
    EXPECT_EQ(ReadGroundReflectance(c.text, ground, error), c.ok);
    if (c.ok) {
      EXPECT_TRUE(ground.given);
      EXPECT_DOUBLE_EQ(ground.reflectance, c.reflectance);
    } else {
      EXPECT_EQ(error,
                std::string("--ground takes a reflectance from 0 to 1, not '") + c.text + "'");
    }
  }
}

TEST(GroundPlane, TheQuadCoversTheDomainJustAboveItsBottom) {
  const Domain domain = {{2.6f, 1.3f, 1.7f}, {-1.3f, -0.05f, -0.85f}, {26, 13, 17}};
  const std::array<float, 12> v = GroundCorners(domain);
  for (int corner = 0; corner < 4; ++corner) {
    const double point[3] = {v[3 * corner], v[3 * corner + 1], v[3 * corner + 2]};
    EXPECT_TRUE(InsideDomain(domain, point)) << corner;
    EXPECT_GT(point[1], domain.position[1]);
    EXPECT_LT(point[1], domain.position[1] + 0.001 * domain.size[1]);
  }
  // The whole of the domain's x and z range.
  EXPECT_EQ(v[0], domain.position[0]);
  EXPECT_EQ(v[2], domain.position[2]);
  EXPECT_EQ(v[6], domain.position[0] + domain.size[0]);
  EXPECT_EQ(v[8], domain.position[2] + domain.size[2]);
}

TEST(GroundPlane, OneMaterialLinePerSample) {
  GroundOption ground;
  ground.reflectance = 0.2;
  EXPECT_EQ(GroundMaterialLines(ground, 1), "material: 0.2 0 0 0 1\n");
  EXPECT_EQ(GroundMaterialLines(ground, 3),
            "material: 0.2 0 0 0 1\nsample 2: 0.2 0 0 0 1\nsample 3: 0.2 0 0 0 1\n");
  EXPECT_EQ(GroundMaterialNumber(2), 3);  // after the two leaf materials
}

}  // namespace lumvera
