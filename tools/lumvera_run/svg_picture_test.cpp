// The picture: one outlined path per face in painter's order over the obstacles, the
// organ's colour on a scale of round ticks (or the user's), the scale bar, the north
// arrow, the title line, and names that cannot break the XML.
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
    organs_ = CollectOrgans(scene_);
    picture_.scene = &scene_;
    picture_.organs = &organs_;
    picture_.value = {0.2, 0.8};
    picture_.answered = {true, true};
    picture_.title = "t";
  }
  void TearDown() override { std::remove(path_); }

  std::string Draw(const PictureView& view, const PictureScale& scale = {}) {
    std::string error;
    EXPECT_TRUE(WriteSvgPicture(path_, picture_, view, scale, error)) << error;
    std::ifstream file(path_);
    return std::string(std::istreambuf_iterator<char>(file), {});
  }

  static std::vector<std::string> Matches(const std::string& svg, const std::string& pattern) {
    std::vector<std::string> found;
    std::regex expression(pattern);
    for (auto it = std::sregex_iterator(svg.begin(), svg.end(), expression);
         it != std::sregex_iterator(); ++it)
      found.push_back((*it)[1]);
    return found;
  }
  static std::vector<std::string> Fills(const std::string& svg) {
    return Matches(svg, "<path d=\"[^\"]*\" fill=\"(#[0-9a-f]{6})\"/>");
  }
  static std::vector<std::string> TickLabels(const std::string& svg) {
    const std::string bar = svg.substr(svg.find("<g id=\"colour-bar\">"));
    return Matches(bar.substr(0, bar.find("</g>")), ">([^<]*)</text>");
  }

  ObjScene scene_ = StackedSquares();
  std::vector<Organ> organs_;
  Picture picture_;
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
    EXPECT_EQ(Fills(Draw(c.view)), c.order)
        << c.view.azimuth_degrees << "," << c.view.elevation_degrees;
  }
}

TEST_F(SvgPictureTest, FromAboveTheSquareFillsTheDrawingUnderItsTitle) {
  picture_.title = "a <b> & \"c\"";
  picture_.caption = "colour: relative";
  const std::string svg = Draw({0, 90});
  // 800 units for the longer side, 10 of margin, the title line above.
  EXPECT_NE(svg.find("<path d=\"M10 36L10 836 810 836 810 36Z\""), std::string::npos) << svg;
  EXPECT_NE(svg.find("<title>a &lt;b&gt; &amp; &quot;c&quot;</title>"), std::string::npos);
  EXPECT_NE(svg.find("font-size=\"14\">a &lt;b&gt; &amp; &quot;c&quot;</text>"), std::string::npos);
  EXPECT_NE(svg.find(">colour: relative</text>"), std::string::npos);
  EXPECT_EQ(svg.rfind("</svg>\n"), svg.size() - 7);
}

// The bar used to read 0.258057 and 0.629378; now its ends are round, or the user's.
TEST_F(SvgPictureTest, TheColourScaleHasRoundTicksOrTheUsersRange) {
  picture_.value = {0.258057, 0.629378};
  std::string svg = Draw({0, 90});
  EXPECT_EQ(TickLabels(svg), (std::vector<std::string>{"0.2", "0.3", "0.4", "0.5", "0.6", "0.7"}));
  EXPECT_EQ(Fills(svg), (std::vector<std::string>{Hex(MapColour(0.058057 / 0.5)),
                                                  Hex(MapColour(0.429378 / 0.5))}));

  svg = Draw({0, 90}, PictureScale{true, 0, 2});
  EXPECT_EQ(TickLabels(svg), (std::vector<std::string>{"0", "0.5", "1", "1.5", "2"}));
  EXPECT_EQ(Fills(svg),
            (std::vector<std::string>{Hex(MapColour(0.258057 / 2)), Hex(MapColour(0.629378 / 2))}));
  // Beyond the fixed range a value takes the colour of its end.
  svg = Draw({0, 90}, PictureScale{true, 0.3, 0.5});
  EXPECT_EQ(Fills(svg), (std::vector<std::string>{Hex(MapColour(0)), Hex(MapColour(1))}));
}

// The ground and a wall go under the leaves, in grey; a wall far off is cut at the
// drawing's edge instead of shrinking the canopy.
TEST_F(SvgPictureTest, ObstaclesAreDrawnFirstAndCutAtTheDrawingsEdge) {
  picture_.obstacles = {
      {4, {{-0.5f, -1, -0.5f}, {-0.5f, -1, 1.5f}, {1.5f, -1, 1.5f}, {1.5f, -1, -0.5f}}},
      {3, {{100, 0, 0}, {101, 0, 0}, {100, 1, 0}, {0, 0, 0}}}};
  const std::string svg = Draw({0, 90});
  const std::size_t obstacles = svg.find("<g id=\"obstacles\" clip-path=\"url(#drawing)\"");
  const std::size_t faces = svg.find("<g id=\"faces\" clip-path=\"url(#drawing)\"");
  ASSERT_NE(obstacles, std::string::npos);
  ASSERT_LT(obstacles, faces);
  const std::string group = svg.substr(obstacles, faces - obstacles);
  // The level ground lighter than the upright wall.
  EXPECT_EQ(Matches(group, "<path d=\"M[^\"]*Z\" fill=\"(#[0-9a-f]{6})\"/>"),
            (std::vector<std::string>{"#ececec", "#c4c4c4"}))
      << group;
  // The drawing grows by a quarter of the canopy's size on each side at most: 1.5 x 1.5.
  EXPECT_NE(svg.find("<clipPath id=\"drawing\"><rect x=\"10.0\" y=\"36.0\" width=\"800.0\" "
                     "height=\"800.0\"/>"),
            std::string::npos);
  // The ground reaches past the edge, 1.5 units of 533.3 picture units each.
  EXPECT_NE(group.find("<path d=\"M-123.3 -97.3L-123.3 969.3 943.3 969.3 943.3 -97.3Z\""),
            std::string::npos)
      << group;
}

TEST_F(SvgPictureTest, TheScaleBarIsRoundInTheObjsUnitsAndTheArrowPointsNorth) {
  // 1 unit is 800 picture units: the bar near a third of the width is 0.2 long.
  std::string svg = Draw({0, 90});
  EXPECT_NE(svg.find(">0.2 (OBJ units)</text>"), std::string::npos);
  EXPECT_NE(svg.find("<line x1=\"15.0\" y1=\"860.0\" x2=\"175.0\" y2=\"860.0\"/>"),
            std::string::npos)
      << svg;
  // From above with azimuth 0, +z (north) points down the picture.
  const std::string arrow = svg.substr(svg.find("<g id=\"north-arrow\""));
  EXPECT_NE(arrow.find("<line x1=\"790.0\" y1=\"841.0\" x2=\"790.0\" y2=\"871.0\"/>"),
            std::string::npos)
      << arrow;
  // Looking along -z, north points at the viewer: a circle with a dot.
  svg = Draw({0, 0});
  EXPECT_NE(svg.find("r=\"2\"/>"), std::string::npos);
  svg = Draw({180, 0});
  EXPECT_EQ(svg.find("r=\"2\"/>"), std::string::npos);
}

TEST_F(SvgPictureTest, OrganWithoutAnswerIsDarkGrey) {
  picture_.value = {0.5, 0};
  picture_.answered = {true, false};
  EXPECT_EQ(Fills(Draw({})), (std::vector<std::string>{Hex(MapColour(0.5)), "#808080"}));
  std::string error;
  EXPECT_FALSE(WriteSvgPicture("/nonexistent/p.svg", picture_, {}, {}, error));
  EXPECT_EQ(error, "cannot write the picture /nonexistent/p.svg (No such file or directory)");
}

}  // namespace
