// The mean cosine of a sky table's draws, against bands whose mean of sin(elevation)
// is known in closed form.
#include "light/sky_mean_cosine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "light/test_sky.h"
#include "model/angles.h"

namespace lumvera {

namespace {

constexpr double QUARTER = PI / 4;  // the band between 45 and 90 degrees

TEST(SkyMeanCosineTest, FollowsTheDrawsOfTheLastRow) {
  struct Case {
    std::vector<float> last_row;
    double mean_cosine;
  };
  const Case cases[] = {
      // Elevations even over a quarter turn: the mean of sin is 2 / pi.
      {{0, 1}, 2 / PI},
      // All weight between 45 and 90 degrees.
      {{0, 0, 1}, std::cos(QUARTER) / QUARTER},
      // Half and half: the mean of the two bands.
      {{0, 0.5f, 1}, 0.5 * (1 - std::cos(QUARTER)) / QUARTER + 0.5 * std::cos(QUARTER) / QUARTER},
      // Cumulative weights need not start at 0.
      {{2, 2, 3}, std::cos(QUARTER) / QUARTER},
      // A last row that never rises gives no draws.
      {{1, 1, 1}, 0},
  };
  for (const Case& c : cases) {
    TestSky sky(c.last_row);
    EXPECT_NEAR(MeanSkyCosine(sky.table), c.mean_cosine, 1e-9) << c.last_row.size();
  }
}

}  // namespace

}  // namespace lumvera
