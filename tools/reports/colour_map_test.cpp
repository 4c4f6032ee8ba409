// The colour map: its two ends, and lightness that rises all the way, which is what
// makes it readable in grey and for colour-blind eyes.
#include "tools/reports/colour_map.h"

#include <gtest/gtest.h>

#include <cmath>

namespace lumvera {

namespace {

double Luma(Colour c) { return 0.2126 * c.r + 0.7152 * c.g + 0.0722 * c.b; }

TEST(ColourMapTest, DarkVioletToYellowWithRisingLightness) {
  Colour low = MapColour(0), high = MapColour(1);
  EXPECT_GT(low.b, low.g);
  EXPECT_GT(high.r, 200);
  EXPECT_GT(high.g, 200);
  EXPECT_LT(high.b, 100);
  double previous = -1;
  for (int i = 0; i <= 100; ++i) {
    double luma = Luma(MapColour(i / 100.0));
    EXPECT_GT(luma, previous) << i;
    previous = luma;
  }
}

TEST(ColourMapTest, ValuesOutsideTheRangeAreClamped) {
  struct Case {
    double t, same_as;
  };
  const Case cases[] = {{-5, 0}, {7, 1}, {std::nan(""), 0}, {INFINITY, 1}, {-INFINITY, 0}};
  for (const Case& c : cases) {
    Colour a = MapColour(c.t), b = MapColour(c.same_as);
    EXPECT_EQ(a.r, b.r) << c.t;
    EXPECT_EQ(a.g, b.g) << c.t;
    EXPECT_EQ(a.b, b.b) << c.t;
  }
}

}  // namespace

}  // namespace lumvera
