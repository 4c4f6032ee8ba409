// Organs to modules: faces split into fans of at most 20 vertices with nothing cut,
// material numbers placed where the field reads them, answer sizes.
#include "tools/field_driver/scene_modules.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <sstream>

namespace lumvera {

namespace {

// A face of n corners whose vertex i lies at x = i, so lines name their corner.
ObjScene FanScene(std::uint32_t n) {
  ObjScene scene;
  for (std::uint32_t i = 0; i < n; ++i) {
    scene.vertices.push_back({{static_cast<float>(i), 0, 0}});
    scene.corners.push_back(i);
  }
  scene.faces.push_back({0, n, 0, -1});
  scene.organ_names = {"leaf"};
  return scene;
}

// The data block lines of the scene's first face, each with its line end.
std::vector<std::string> FaceLines(const ObjScene& scene) {
  std::string text;
  AppendFaceLines(scene, scene.faces[0], text);
  std::vector<std::string> lines;
  for (std::size_t start = 0; start < text.size();) {
    std::size_t end = text.find('\n', start);
    end = end == std::string::npos ? text.size() : end + 1;
    lines.push_back(text.substr(start, end - start));
    start = end;
  }
  return lines;
}

TEST(SceneModulesTest, BigFacesGoOutAsFansThatTogetherAreTheWholeFan) {
  for (std::uint32_t n : {3u, 4u, 20u, 21u, 25u, 40u, 58u}) {
    ObjScene scene = FanScene(n);
    const std::vector<std::string> lines = FaceLines(scene);
    // The triangles the field builds from each polygon: (v0, v[d+1], v[d+2]).
    std::vector<std::array<int, 3>> triangles;
    std::vector<int> polygon;
    auto flush = [&] {
      EXPECT_GE(polygon.size(), 3u) << n;
      EXPECT_LE(polygon.size(), 20u) << n;
      for (std::size_t d = 0; d + 2 < polygon.size(); ++d)
        triangles.push_back({polygon[0], polygon[d + 1], polygon[d + 2]});
      polygon.clear();
    };
    ASSERT_EQ(lines.front(), "polygon\n");
    for (std::size_t i = 1; i < lines.size(); ++i) {
      if (lines[i] == "polygon\n") {
        flush();
        continue;
      }
      ASSERT_EQ(lines[i].back(), '\n');
      polygon.push_back(std::atoi(lines[i].c_str()));
    }
    flush();
    std::vector<std::array<int, 3>> whole;
    for (int i = 1; i + 1 < static_cast<int>(n); ++i) whole.push_back({0, i, i + 1});
    EXPECT_EQ(triangles, whole) << n << " corners";
  }
}

TEST(SceneModulesTest, VertexLinesKeepFullPrecision) {
  ObjScene scene;
  scene.vertices = {{{0.1f, -1234.5678f, 3e-7f}}, {{1, 0, 0}}, {{0, 0, 1}}};
  scene.corners = {0, 1, 2};
  scene.faces = {{0, 3, 0, -1}};
  const std::vector<std::string> lines = FaceLines(scene);
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[1], "0.100000001 -1234.56775 3.00000011e-07\n");
  std::istringstream first(lines[1]);
  float x, y, z;
  first >> x >> y >> z;
  EXPECT_EQ(x, 0.1f);
  EXPECT_EQ(y, -1234.5678f);
  EXPECT_EQ(z, 3e-7f);
}

TEST(SceneModulesTest, FollowingModuleCarriesMaterialsAtTheMaterialParameter) {
  ObjScene scene;
  scene.material_names = {"3/4", "5", "bark"};
  struct Case {
    std::int32_t material;
    int material_parameter;
    int count;  // parameters of the following module
    float top, bottom;
  };
  const Case cases[] = {
      {0, 1, 3, 3, 4},  {1, 0, 1, 5, 0},   {2, 0, 0, 0, 0},  {-1, 0, 0, 0, 0},
      {0, -1, 0, 0, 0}, {0, 19, 20, 3, 0}, {0, 20, 0, 0, 0},
  };
  for (const Case& c : cases) {
    Organ organ;
    organ.material = c.material;
    CommModule modules[2];
    MakeOrganModules(organ, scene, 6, c.material_parameter, modules);
    EXPECT_STREQ(modules[0].symbol, "E");
    EXPECT_EQ(modules[0].parameter_count, 6);
    EXPECT_STREQ(modules[1].symbol, ORGAN_MODULE_SYMBOL);
    ASSERT_EQ(modules[1].parameter_count, c.count) << c.material << " at " << c.material_parameter;
    if (c.count == 0) continue;
    const int k = c.material_parameter;
    EXPECT_EQ(modules[1].parameters[k].value, c.top);
    EXPECT_EQ(modules[1].parameters[k].is_set, 1);
    if (c.bottom > 0) {
      EXPECT_EQ(modules[1].parameters[k + 1].value, c.bottom);
    }
    for (int i = 0; i < k; ++i) EXPECT_EQ(modules[1].parameters[i].is_set, 0);
  }
}

}  // namespace

}  // namespace lumvera
