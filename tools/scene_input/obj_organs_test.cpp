// The organs of an OBJ scene: their faces, areas and most used material, and material
// names read as material numbers.
#include "tools/scene_input/obj_organs.h"

#include <gtest/gtest.h>

#include <vector>

namespace lumvera {

namespace {

TEST(ObjOrgansTest, MaterialNamesReadAsNumbers) {
  struct Case {
    const char* name;
    bool valid;
    int top, bottom;
  };
  const Case cases[] = {{"3", true, 3, 0},    {"1/2", true, 1, 2},   {"12/7", true, 12, 7},
                        {"0", false, 0, 0},   {"leaf", false, 0, 0}, {"3/", false, 0, 0},
                        {"3/x", false, 0, 0}, {"-3", false, 0, 0},   {"99999999", false, 0, 0},
                        {"", false, 0, 0}};
  for (const Case& c : cases) {
    MaterialNumbers numbers = ReadMaterialNumbers(c.name);
    EXPECT_EQ(numbers.valid, c.valid) << c.name;
    EXPECT_EQ(numbers.top, c.top) << c.name;
    EXPECT_EQ(numbers.bottom, c.bottom) << c.name;
  }
}

TEST(ObjOrgansTest, OrgansCollectTheirFacesAreaAndMostUsedMaterial) {
  ObjScene scene;
  // A unit square (area 1) and a triangle of area 2.
  scene.vertices = {{{0, 0, 0}}, {{1, 0, 0}}, {{1, 0, 1}}, {{0, 0, 1}}, {{2, 0, 0}}, {{0, 0, 2}}};
  scene.corners = {0, 1, 2, 3, 0, 4, 5, 0, 1, 2};
  scene.organ_names = {"empty", "leaf", "stem"};
  scene.material_names = {"3", "4"};
  scene.faces = {{0, 4, 1, 0}, {4, 3, 2, 1}, {7, 3, 1, 1}, {0, 4, 1, 1}};
  std::vector<Organ> organs = CollectOrgans(scene);
  ASSERT_EQ(organs.size(), 2u);
  EXPECT_EQ(organs[0].name, "leaf");
  EXPECT_EQ(organs[0].faces, (std::vector<std::size_t>{0, 2, 3}));
  EXPECT_DOUBLE_EQ(organs[0].area, 2.5);
  EXPECT_EQ(organs[0].material, 1);
  EXPECT_TRUE(organs[0].mixed_materials);
  EXPECT_EQ(organs[1].name, "stem");
  EXPECT_DOUBLE_EQ(organs[1].area, 2.0);
  EXPECT_FALSE(organs[1].mixed_materials);
}

TEST(ObjOrgansTest, UndefinedMaterialNamesTheFirstOrganAndSide) {
  ObjScene scene;
  scene.material_names = {"2", "3/9", "leaf"};
  struct Case {
    std::int32_t material;
    int material_parameter, material_count;
    const char* problem;
  };
  const Case cases[] = {
      {0, 0, 2, ""},  // the leaf bottom is always there
      {1, 0, 3, "organ 'leaf': its bottom material 9 is not defined: the light model has 3"},
      {1, 0, 9, ""},
      {1, -1, 2, ""},   // without a material parameter the names are not material numbers
      {2, 0, 2, ""},    // nor is a name that is no number
      {-1, 0, 2, ""}};  // an organ without usemtl
  for (const Case& c : cases) {
    Organ organ;
    organ.name = "leaf";
    organ.material = c.material;
    const std::string problem =
        UndefinedOrganMaterial(scene, {organ}, c.material_parameter, c.material_count);
    EXPECT_EQ(problem.substr(0, std::string(c.problem).size()), c.problem) << c.material;
    EXPECT_EQ(problem.empty(), *c.problem == 0) << c.material;
  }
}

}  // namespace

}  // namespace lumvera
