// A pass's tallies: the sequential stream keeps its float sums bit for bit
// until one saturates, and rays in blocks sum exactly in any order.
#include "light/light_tallies.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

#include "geometry/primitive.h"
#include "light/light_scene.h"
#include "light/test_light_scene.h"
#include "light/walk_context.h"

namespace lumvera {

namespace {

// A scene of two records whose deposits are handed over as a walk would.
struct TwoRecords {
  LightScene scene;
  Primitive prims[2] = {};

  explicit TwoRecords(int threads) {
    UseTestSettings(scene);
    scene.settings.threads = threads;
    scene.trace.primitives = {&prims[0], &prims[1]};
  }

  // The records' sums after one pass that hands over `deposits`, `chunk` at a time.
  void Pass(const std::vector<Deposit>& deposits, std::size_t chunk = 1 << 16) {
    StartTallies(scene);
    for (std::size_t at = 0; at < deposits.size(); at += chunk) {
      const std::size_t end = std::min(deposits.size(), at + chunk);
      const std::vector<Deposit> part(deposits.begin() + at, deposits.begin() + end);
      AddDeposits(part, scene.trace, &scene.tallies, nullptr);
    }
    FinishTallies(scene);
  }
};

std::vector<Deposit> Repeated(std::uint32_t record, float amount, std::size_t count) {
  return std::vector<Deposit>(count, Deposit{record, 0, amount});
}

// Sums that do not saturate are today's float sums bit for bit, whatever
// rounding they took on the way (no increment small enough to be lost).
TEST(LightTallies, TheSequentialStreamKeepsTheFloatSumsThatHold) {
  std::mt19937 random(3);
  std::uniform_real_distribution<float> weight(0.5f, 1.0f);
  std::vector<Deposit> deposits;
  float expected[2] = {0.25f, 0};
  for (int i = 0; i < 100000; ++i) {
    const Deposit d = {static_cast<std::uint32_t>(i % 2), 0, weight(random)};
    deposits.push_back(d);
    expected[d.record] += d.amount;
  }
  TwoRecords two(-1);
  two.prims[0].intensity[0] = 0.25f;  // a sum a pass adds to
  two.Pass(deposits);
  EXPECT_EQ(two.prims[0].intensity[0], expected[0]);
  EXPECT_EQ(two.prims[1].intensity[0], expected[1]);
}

// Past 2^24 equal increments a float sum stops growing, and short of it a
// float sum of many small increments drifts by its rounding: those sums
// are the tallies', sequential or in blocks.
TEST(LightTallies, SaturatedSumsAreTheExactOnes) {
  const struct Case {
    const char* name;
    float amount;
    std::size_t count;
    double exact;
  } cases[] = {
      {"an increment lost", 1.0f, (std::size_t{1} << 24) + 1000, 16777216.0 + 1000},
      {"rounded increments", 0.125f / (1 << 20), std::size_t{1} << 24, 2.0},
  };
  for (const Case& c : cases) {
    for (const int threads : {-1, 2}) {
      SCOPED_TRACE(std::string(c.name) + (threads < 0 ? ", sequential" : ", in blocks"));
      TwoRecords two(threads);
      two.Pass(Repeated(1, c.amount, c.count));
      EXPECT_EQ(two.prims[1].intensity[0], static_cast<float>(c.exact));
      EXPECT_EQ(two.prims[0].intensity[0], 0.0f);  // never struck
    }
  }
}

// Rays in blocks: the same deposits handed over in any order and any
// chunks give the same bits.
TEST(LightTallies, BlocksSumInAnyOrder) {
  std::mt19937 random(9);
  std::uniform_real_distribution<float> weight(0.0f, 1.0f);
  std::vector<Deposit> deposits;
  for (int i = 0; i < 50000; ++i)
    deposits.push_back({static_cast<std::uint32_t>(i % 2), 0, weight(random) * (i % 7 + 1)});
  TwoRecords forwards(2);
  forwards.Pass(deposits);
  std::shuffle(deposits.begin(), deposits.end(), random);
  TwoRecords shuffled(2);
  shuffled.Pass(deposits, 999);
  for (int r = 0; r < 2; ++r) {
    SCOPED_TRACE(r);
    EXPECT_EQ(std::memcmp(&forwards.prims[r].intensity[0], &shuffled.prims[r].intensity[0],
                          sizeof(float)),
              0);
    EXPECT_GT(forwards.prims[r].intensity[0], 0.0f);
  }
}

}  // namespace

}  // namespace lumvera
