// The sums of a queried object's ray weights: the float the sequential stream
// keeps while it holds, the exact tally where it stops growing and for blocks.
#include "light/query_sums.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

namespace lumvera {

namespace {

TEST(QuerySumsTest, KeptFloatsStandUntilTheyStopGrowing) {
  const TallyScale scale = TallyScaleFor(1.0);
  QuerySums small, saturated;
  float expected = 0.0f;
  for (int i = 0; i < 1000; ++i) {
    AddRayWeight(small, 0, 0.1f, scale);
    expected += 0.1f;
  }
  // Past 2^24 a float sum of ones no longer grows.
  const long ones = (1L << 24) + 1000;
  for (long i = 0; i < ones; ++i) AddRayWeight(saturated, 1, 1.0f, scale);
  EXPECT_EQ(saturated.kept[1], 16777216.0f);

  float settled[MAX_SPECTRUM_SAMPLES];
  SettleQuerySums(small, true, scale, settled);
  EXPECT_EQ(std::memcmp(&settled[0], &expected, sizeof expected), 0) << "the same bits as before";
  SettleQuerySums(saturated, true, scale, settled);
  EXPECT_EQ(settled[1], static_cast<float>(ones));
}

TEST(QuerySumsTest, BlocksAddUpAlikeInAnyOrder) {
  const TallyScale scale = TallyScaleFor(2.0);
  std::mt19937 draw(3);
  std::uniform_real_distribution<float> weight(0.0f, 2.0f);
  std::vector<QuerySums> blocks(40);
  for (QuerySums& block : blocks)
    for (int r = 0; r < 1024; ++r) AddRayWeight(block, 0, weight(draw), scale);
  float first = 0.0f;
  for (int order = 0; order < 3; ++order) {
    QuerySums total;
    for (const QuerySums& block : blocks) total.exact[0] += block.exact[0];
    float settled[MAX_SPECTRUM_SAMPLES];
    SettleQuerySums(total, false, scale, settled);
    if (order == 0) first = settled[0];
    EXPECT_EQ(std::memcmp(&settled[0], &first, sizeof first), 0);
    EXPECT_NEAR(settled[0], 40 * 1024, 40 * 1024 * 0.02);
    std::shuffle(blocks.begin(), blocks.end(), draw);
  }
}

}  // namespace

}  // namespace lumvera
