// The picture: one outlined path per face in painter's order over the obstacles, the
// organ's colour on a scale of round ticks (or the user's), the scale bar, the north
// arrow, the title line, and names that cannot break the XML.
#include "tools/reports/svg_picture.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <fstream>
#include <regex>

#include "tools/reports/colour_map.h"
#include "tools/reports/title_lines.h"

namespace lumvera {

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
  // 800 units for the longer side, 10 of margin, the title line above; north (+z) up and
  // east (-x) on the right, so the corner at the origin is the bottom right one.
  EXPECT_NE(svg.find("<path d=\"M810 836L810 36 10 36 10 836Z\""), std::string::npos) << svg;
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
  EXPECT_NE(group.find("<path d=\"M943.3 969.3L943.3 -97.3 -123.3 -97.3 -123.3 969.3Z\""),
            std::string::npos)
      << group;
}

TEST_F(SvgPictureTest, TheScaleBarIsRoundInMetresAndTheArrowPointsNorth) {
  // 1 unit (a metre by default) is 800 picture units: the bar near a third of the width
  // is 0.2 m long.
  std::string svg = Draw({0, 90});
  EXPECT_NE(svg.find(">0.2 m</text>"), std::string::npos);
  EXPECT_NE(svg.find("<line x1=\"15.0\" y1=\"860.0\" x2=\"175.0\" y2=\"860.0\"/>"),
            std::string::npos)
      << svg;
  // From above, north (+z) points up the picture, as on a map.
  const std::string arrow = svg.substr(svg.find("<g id=\"north-arrow\""));
  EXPECT_NE(arrow.find("<line x1=\"790.0\" y1=\"883.0\" x2=\"790.0\" y2=\"853.0\"/>"),
            std::string::npos)
      << arrow;
  // Looking north from the level, north points away: a circle with a cross; looking
  // south, at the viewer: a circle with a dot.
  svg = Draw({0, 0});
  EXPECT_EQ(svg.find("r=\"2\"/>"), std::string::npos);
  svg = Draw({180, 0});
  EXPECT_NE(svg.find("r=\"2\"/>"), std::string::npos);
  // With centimetres as the OBJ's unit, 1 m is 80 000 picture units: 2 mm near a third.
  picture_.metres_per_unit = 0.01;
  svg = Draw({0, 90});
  EXPECT_NE(svg.find(">0.002 m</text>"), std::string::npos);
}

// The first corner of each face's path, in the order drawn.
std::vector<std::pair<double, double>> FirstCorners(const std::string& svg) {
  std::vector<std::pair<double, double>> corners;
  std::string faces = svg.substr(svg.find("<g id=\"faces\""));
  faces = faces.substr(0, faces.find("</g>"));
  std::regex corner("<path d=\"M(-?[0-9.]+) (-?[0-9.]+)L");
  for (auto it = std::sregex_iterator(faces.begin(), faces.end(), corner);
       it != std::sregex_iterator(); ++it)
    corners.push_back({std::stod((*it)[1]), std::stod((*it)[2])});
  return corners;
}

// Seen from above, a leaf to the north is drawn above one to the south, and one to the
// east to the right of one to the west, whichever scene axis is north.
TEST_F(SvgPictureTest, TheTopViewHasNorthUpAndEastRight) {
  struct Case {
    double north[3];
    float northern[2];  // x and z of the northern leaf's corner; the southern at 0, 0
    float eastern[2];
  };
  const Case cases[] = {
      {{0, 0, 1}, {0, 5}, {-5, 0}},
      {{-1, 0, 0}, {-5, 0}, {0, -5}},
  };
  for (const Case& c : cases) {
    for (const float* other : {c.northern, c.eastern}) {
      scene_.vertices.clear();
      for (const float* at : {other, static_cast<const float*>(nullptr)}) {
        const float x = at ? at[0] : 0, z = at ? at[1] : 0;
        for (auto [dx, dz] : {std::pair{0, 0}, {0, 1}, {1, 1}, {1, 0}})
          scene_.vertices.push_back({{x + dx, 0, z + dz}});
      }
      PictureView view;
      std::copy(c.north, c.north + 3, view.north);
      const auto corners = FirstCorners(Draw(view));
      ASSERT_EQ(corners.size(), 2u);
      if (other == c.northern) {
        EXPECT_LT(corners[0].second + 100, corners[1].second) << c.north[0] << c.north[2];
        EXPECT_NEAR(corners[0].first, corners[1].first, 1) << c.north[0] << c.north[2];
      } else {
        EXPECT_GT(corners[0].first, corners[1].first + 100) << c.north[0] << c.north[2];
        EXPECT_NEAR(corners[0].second, corners[1].second, 1) << c.north[0] << c.north[2];
      }
    }
  }
}

// A title longer than the picture is wide goes on in lines below, each within the width,
// and the drawing moves down under them.
TEST_F(SvgPictureTest, ALongTitleIsBrokenIntoLinesWithinThePicture) {
  picture_.title = "/home/someone/experiments/" + std::string(150, 'x') +
                   "/canopy_of_the_long_name.obj under vertical light from above, 2026-01-01 12:00";
  const std::string svg = Draw({0, 90});
  const std::vector<std::string> lines = Matches(
      svg,
      "<text x=\"10\" y=\"[0-9]+\" font-family=\"sans-serif\" font-size=\"14\">([^<]*)</text>");
  ASSERT_GE(lines.size(), 2u) << svg;
  const double width = std::stod(svg.substr(svg.find("width=\"") + 7));
  for (const std::string& line : lines) EXPECT_LE(TextWidth(line, 14), width - 20) << line;
  EXPECT_EQ(lines[0], "/home/someone/experiments/");
  const double shift = 18.0 * (lines.size() - 1);
  // So does a long caption, below the legend.
  picture_.caption = "colour: absorbed per m\xc2\xb2 (\xc2\xb5mol/s PAR); obstacles in grey; " +
                     std::string(80, 'y');
  const std::string captioned = Draw({0, 90});
  const std::vector<std::string> caption = Matches(
      captioned,
      "<text x=\"10\" y=\"[0-9]+\" font-family=\"sans-serif\" font-size=\"12\">([^<]*)</text>");
  ASSERT_EQ(caption.size(), 2u) << captioned;
  for (const std::string& line : caption) EXPECT_LE(TextWidth(line, 12), width - 20) << line;
  char drawing[64];
  std::snprintf(drawing, sizeof drawing, "<path d=\"M810 %gL810 %g", 836 + shift, 36 + shift);
  EXPECT_NE(svg.find(drawing), std::string::npos) << svg;
}

// At a place, the sun's path: the sun in the east drawn right of the inset's centre, the
// noon sun in the south below it, a sun below the horizon left out.
TEST_F(SvgPictureTest, TheSunsPathIsAnInsetWithNorthMarked) {
  EXPECT_EQ(Draw({0, 90}).find("id=\"sun-path\""), std::string::npos);
  picture_.sun_path = {{-5, 60}, {10, 90}, {60, 180}};
  const std::string svg = Draw({0, 90});
  const std::size_t at = svg.find("<g id=\"sun-path\"");
  ASSERT_NE(at, std::string::npos);
  const std::string inset = svg.substr(at, svg.find("</g>\n</g>", at) - at);
  const double cx = std::stod(Matches(inset, "<circle cx=\"([0-9.]+)\"")[0]);
  const double cy = std::stod(Matches(inset, "<circle cx=\"[0-9.]+\" cy=\"([0-9.]+)\"")[0]);
  EXPECT_NE(inset.find("font-weight=\"bold\">N</text>"), std::string::npos);
  const std::vector<std::string> xs =
      Matches(inset, "<circle cx=\"([0-9.]+)\" cy=\"[0-9.]+\" r=\"1.8\"");
  const std::vector<std::string> ys =
      Matches(inset, "<circle cx=\"[0-9.]+\" cy=\"([0-9.]+)\" r=\"1.8\"");
  ASSERT_EQ(xs.size(), 2u);
  // 36 units from the zenith to the horizon: 80 degrees from the zenith is 32 east.
  EXPECT_NEAR(std::stod(xs[0]) - cx, 32, 0.1);
  EXPECT_NEAR(std::stod(ys[0]), cy, 0.1);
  EXPECT_NEAR(std::stod(xs[1]), cx, 0.1);
  EXPECT_NEAR(std::stod(ys[1]) - cy, 12, 0.1);
  // The inset stays inside the picture.
  const double height = std::stod(svg.substr(svg.find("height=\"") + 8));
  EXPECT_LT(cy + 36 + 11, height - 24);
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

}  // namespace lumvera
