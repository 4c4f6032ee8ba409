// The 3-D page: the scene's arrays in base64 (corners, corner counts, organs), the organs'
// colours from the pictures' scale, the table rows, names that cannot end a script, and
// three.js with its licence in the page.
#include "tools/reports/view_3d_page.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <fstream>
#include <regex>

#include "tools/reports/base64.h"
#include "tools/reports/colour_map.h"
#include "tools/reports/view_3d_library.h"

namespace lumvera {

namespace {

// A triangle and a square, organs "low" and "hi</script>gh" (a name no page may take
// for the end of its data).
ObjScene TriangleAndSquare() {
  ObjScene scene;
  const float corners[7][3] = {{0, 0, 0}, {1, 0, 0}, {0, 0, 1},              // triangle
                               {0, 1, 0}, {0, 1, 1}, {1, 1, 1}, {1, 1, 0}};  // square
  for (const auto& c : corners) scene.vertices.push_back({{c[0], c[1], c[2]}});
  scene.corners = {0, 1, 2, 3, 4, 5, 6};
  scene.faces = {{0, 3, 0, -1}, {3, 4, 1, -1}};
  scene.organ_names = {"low", "hi</script>gh"};
  return scene;
}

template <typename T>
std::string Base64Of(std::initializer_list<T> values) {
  std::string text;
  AppendBase64(std::data(values), values.size() * sizeof(T), text);
  return text;
}

// The text of the page's array element of that name.
std::string Field(const std::string& page, const std::string& name) {
  std::smatch found;
  if (!std::regex_search(page, found, std::regex("id=\"lumvera-" + name + "\">([^<]*)</script>")))
    return "?";
  return found[1];
}

class View3dPageTest : public testing::Test {
 protected:
  void SetUp() override {
    if (!EmbeddedThreeLibrary().present) GTEST_SKIP() << View3dUnavailable();
    int fd = mkstemp(path_);
    ASSERT_GE(fd, 0);
    close(fd);
    organs_ = CollectOrgans(scene_);
    picture_.scene = &scene_;
    picture_.organs = &organs_;
    picture_.value = {0.2, 0.8};
    picture_.answered = {true, true};
    picture_.title = "canopy & sky";
    table_.value_names = {"light 1"};
    for (const Organ& organ : organs_)
      table_.rows.push_back({organ.name, organ.area, true, {"0.5"}});
  }
  void TearDown() override { std::remove(path_); }

  std::string Write(const PictureScale& scale = {}) {
    std::string error;
    const double north[3] = {0, 0, 1};
    EXPECT_TRUE(WriteView3dPage(path_, picture_, scale, north, table_, error)) << error;
    std::ifstream file(path_);
    return std::string(std::istreambuf_iterator<char>(file), {});
  }

  char path_[32] = "/tmp/view_3d_pageXXXXXX";
  ObjScene scene_ = TriangleAndSquare();
  std::vector<Organ> organs_;
  Picture picture_;
  OrganTable table_;
};

TEST_F(View3dPageTest, CarriesTheFacesAsTypedArrays) {
  const std::string page = Write();
  EXPECT_EQ(Field(page, "corners"),
            Base64Of<float>({0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 0, 0, 1, 1, 1, 1, 1, 1, 1, 0}));
  EXPECT_EQ(Field(page, "cornerCounts"), Base64Of<std::uint32_t>({3, 4}));
  EXPECT_EQ(Field(page, "faceOrgans"), Base64Of<std::uint32_t>({0, 1}));
  EXPECT_EQ(Field(page, "obstacleCornerCounts"), "");
}

// The values 0.2 and 0.8 widen to a scale from 0.2 to 0.8, so the organs take the map's
// ends; a fixed scale of 0 to 1 puts them a fifth in from each end.
TEST_F(View3dPageTest, ColoursTheOrgansAsTheSvgDoes) {
  struct Case {
    PictureScale scale;
    double low, high;
  };
  const Case cases[] = {{{}, 0, 1}, {{true, 0, 1}, 0.2, 0.8}};
  for (const Case& c : cases) {
    const Colour a = MapColour(c.low), b = MapColour(c.high);
    EXPECT_EQ(Field(Write(c.scale), "organColours"),
              Base64Of<unsigned char>({a.r, a.g, a.b, b.r, b.g, b.b}));
  }
}

TEST_F(View3dPageTest, ShowsTheTableRowsAndKeepsNamesInsideTheirScript) {
  const std::string page = Write();
  EXPECT_NE(page.find("\"header\":[\"organ\",\"area\",\"light 1\",\"absorbed per area\","
                      "\"relative\",\"noise %\"]"),
            std::string::npos);
  EXPECT_NE(page.find(R"("hi\u003c/script>gh\t1\t0.5\t0\t-\t-")"), std::string::npos);
  EXPECT_EQ(page.find("hi</script>"), std::string::npos);
  EXPECT_NE(page.find("<title>canopy &amp; sky</title>"), std::string::npos);
}

TEST_F(View3dPageTest, EmbedsThreeJsWithItsLicence) {
  const std::string page = Write();
  const ThreeLibrary three = EmbeddedThreeLibrary();
  EXPECT_NE(page.find("three.js " + std::string(three.version) + " (MIT licence)"),
            std::string::npos);
  EXPECT_NE(page.find("Permission is hereby granted, free of charge"), std::string::npos);
  EXPECT_NE(page.find(std::string(three.module.substr(0, 200))), std::string::npos);
  EXPECT_NE(page.find("class OrbitControls"), std::string::npos);
}

}  // namespace

}  // namespace lumvera
