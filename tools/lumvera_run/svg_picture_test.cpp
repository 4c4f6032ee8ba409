// The picture: one path per face in painter's order for the chosen view, the organ's
// colour from the map, the colour bar's range, and names that cannot break the XML.
#include "tools/lumvera_run/svg_picture.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <fstream>
#include <regex>

#include "tools/lumvera_run/colour_map.h"

namespace {

// Two unit squares, "low" at y = 0 and "high" at y = 1, over each other.
ObjScene StackedSquares() {
  ObjScene scene;
  for (float y : {0.0f, 1.0f}) {
    for (auto [x, z] : {std::pair{0, 0}, {0, 1}, {1, 1}, {1, 0}})
      scene.vertices.push_back({{static_cast<float>(x), y, static_cast<float>(z)}});
  }
  scene.corners = {0, 1, 2, 3, 4, 5, 6, 7};
  scene.faces = {{0, 4, 0, -1}, {4, 4, 1, -1}};
  scene.organ_names = {"low", "high"};
  return scene;
}

class SvgPictureTest : public testing::Test {
 protected:
  void SetUp() override {
    int fd = mkstemp(path_);
    ASSERT_GE(fd, 0);
    close(fd);
  }
  void TearDown() override { std::remove(path_); }

  std::string Draw(const PictureView& view, const std::string& title = "t") {
    ObjScene scene = StackedSquares();
    std::vector<Organ> organs = CollectOrgans(scene);
    std::string error;
    EXPECT_TRUE(WriteSvgPicture(path_, scene, organs, {0.2, 0.8}, {true, true}, view, title, error))
        << error;
    std::ifstream file(path_);
    return std::string(std::istreambuf_iterator<char>(file), {});
  }

  static std::vector<std::string> Fills(const std::string& svg) {
    std::vector<std::string> fills;
    std::regex path("<path d=\"[^\"]*\" fill=\"(#[0-9a-f]{6})\"/>");
    for (auto it = std::sregex_iterator(svg.begin(), svg.end(), path); it != std::sregex_iterator(); ++it)
      fills.push_back((*it)[1]);
    return fills;
  }

  char path_[64] = "/tmp/lumvera-run-svg-XXXXXX";
};

std::string Hex(Colour c) {
  char text[8];
  std::snprintf(text, sizeof text, "#%02x%02x%02x", c.r, c.g, c.b);
  return text;
}

TEST_F(SvgPictureTest, NearerFacesAreDrawnLast) {
  struct Case {
    PictureView view;
    std::vector<std::string> order;  // organs' colours, first drawn first
  };
  const std::string low = Hex(MapColour(0)), high = Hex(MapColour(1));
  const Case cases[] = {
      {{0, 90}, {low, high}},
      {{30, 45}, {low, high}},
      {{0, -90}, {high, low}},
      {{200, -10}, {high, low}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Fills(Draw(c.view)), c.order) << c.view.azimuth_degrees << "," << c.view.elevation_degrees;
  }
}

TEST_F(SvgPictureTest, FromAboveTheSquareFillsTheDrawingAndTheBarShowsTheRange) {
  const std::string svg = Draw({0, 90}, "a <b> & \"c\"");
  // 800 units for the longer side, 10 of margin.
  EXPECT_NE(svg.find("<path d=\"M10 10L10 810 810 810 810 10Z\""), std::string::npos) << svg;
  EXPECT_NE(svg.find(">0.8</text>"), std::string::npos);
  EXPECT_NE(svg.find(">0.2</text>"), std::string::npos);
  EXPECT_NE(svg.find("<title>a &lt;b&gt; &amp; &quot;c&quot;</title>"), std::string::npos);
  EXPECT_EQ(svg.rfind("</svg>\n"), svg.size() - 7);
}

TEST_F(SvgPictureTest, OrganWithoutAnswerIsGrey) {
  ObjScene scene = StackedSquares();
  std::vector<Organ> organs = CollectOrgans(scene);
  std::string error;
  ASSERT_TRUE(WriteSvgPicture(path_, scene, organs, {0.5, 0}, {true, false}, {}, "t", error));
  std::ifstream file(path_);
  const std::string svg(std::istreambuf_iterator<char>(file), {});
  EXPECT_EQ(Fills(svg), (std::vector<std::string>{Hex(MapColour(0.5)), "#999999"}));
  EXPECT_FALSE(WriteSvgPicture("/nonexistent/p.svg", scene, organs, {0.5, 0}, {true, false}, {}, "t", error));
  EXPECT_EQ(error, "cannot write the picture /nonexistent/p.svg (No such file or directory)");
}

}  // namespace
