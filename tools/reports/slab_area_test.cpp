// A triangle's area between two heights, against areas known in closed form.
#include "tools/reports/slab_area.h"

#include <gtest/gtest.h>

#include <limits>

namespace lumvera {

namespace {

constexpr double INF = std::numeric_limits<double>::infinity();

TEST(SlabAreaTest, TrianglesShareTheirAreaAmongSlabsExactly) {
  struct Case {
    const char* what;
    double corners[3][3];
    double low, high;
    double area;
  };
  const Case cases[] = {
      // Upright right triangle, legs 1 along x and y: width 1 - y at height y.
      {"lower half", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, 0, 0.5, 0.375},
      {"upper half", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, 0.5, 1, 0.125},
      {"middle band",
       {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}},
       0.25,
       0.75,
       0.5 * (0.75 * 0.75 - 0.25 * 0.25)},
      {"whole, open bounds", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, -INF, INF, 0.5},
      {"beside the slab", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, 1, 2, 0},
      // Leaning at 45 degrees in y and z, legs 2 along x and 2 along the slope.
      {"leaning, lower half",
       {{0, 0, 0}, {2, 0, 0}, {0, 1.4142135623730951, 1.4142135623730951}},
       0,
       0.70710678118654757,
       2 - 0.5},
      // A level triangle counts in the slab whose half-open range holds it, once.
      {"level, inside", {{0, 0.5, 0}, {1, 0.5, 0}, {0, 0.5, 1}}, 0, 1, 0.5},
      {"level, on the lower bound", {{0, 1, 0}, {1, 1, 0}, {0, 1, 1}}, 1, 2, 0.5},
      {"level, on the upper bound", {{0, 1, 0}, {1, 1, 0}, {0, 1, 1}}, 0, 1, 0},
  };
  for (const Case& c : cases)
    EXPECT_NEAR(TriangleAreaBetween(c.corners, c.low, c.high), c.area, 1e-12) << c.what;
}

TEST(SlabAreaTest, TheSlabsOfATriangleAddUpToItsArea) {
  const double corners[3][3] = {{0.3, -0.2, 0.1}, {1.7, 0.9, -0.4}, {-0.5, 2.3, 0.8}};
  const double whole = TriangleAreaBetween(corners, -INF, INF);
  double sum = 0;
  for (int s = 0; s < 7; ++s)
    sum += TriangleAreaBetween(corners, -0.2 + s * 2.5 / 7, -0.2 + (s + 1) * 2.5 / 7);
  EXPECT_NEAR(sum, whole, 1e-12);
}

}  // namespace

}  // namespace lumvera
