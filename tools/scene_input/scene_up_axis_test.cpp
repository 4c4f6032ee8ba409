// A z-up scene turned to y up: up becomes y, the file's north (+y) Lumvera's north (+z), and
// a face keeps its upper side.
#include "tools/scene_input/scene_up_axis.h"

#include <gtest/gtest.h>

#include <sstream>

namespace lumvera {

namespace {

std::array<float, 3> Cross(const float a[3], const float b[3], const float c[3]) {
  const float u[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
  const float v[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
  return {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
}

TEST(SceneUpAxisTest, AZUpSceneIsTurnedSoThatItsUpperSidesFaceY) {
  // A horizontal leaf of a z-up world at height 2, its upper side towards +z.
  std::istringstream in("o leaf\nv 0 0 2\nv 1 0 2\nv 0 1 2\nf 1 2 3\n");
  ObjScene scene;
  std::string error;
  ASSERT_TRUE(ReadObj(in, scene, error)) << error;
  TurnToYUp(scene);
  const ObjVertex* v = scene.vertices.data();
  EXPECT_EQ(v[0].xyz[1], 2.0f) << "the height is y";
  // East (+x) goes to -x and north (+y) to +z, as Lumvera's frame has them.
  EXPECT_EQ(v[1].xyz[0], -1.0f);
  EXPECT_EQ(v[2].xyz[2], 1.0f);
  const std::array<float, 3> normal = Cross(v[0].xyz, v[1].xyz, v[2].xyz);
  EXPECT_GT(normal[1], 0) << "the upper side still faces up";
  EXPECT_EQ(normal[0], 0);
  EXPECT_EQ(normal[2], 0);
}

TEST(SceneUpAxisTest, ReadsItsWords) {
  UpAxis up = UpAxis::Y;
  std::string error;
  ASSERT_TRUE(ParseUpAxis("z", up, error));
  EXPECT_EQ(up, UpAxis::Z);
  ASSERT_TRUE(ParseUpAxis("y", up, error));
  EXPECT_EQ(up, UpAxis::Y);
  EXPECT_FALSE(ParseUpAxis("Z+", up, error));
  EXPECT_EQ(error,
            "--up needs y (the default, Lumvera's own) or z (as many modelling programs "
            "write), not 'Z+'");
}

}  // namespace

}  // namespace lumvera
