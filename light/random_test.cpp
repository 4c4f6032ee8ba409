// The generator's sequences, which fix every ray the light model shoots.
#include "light/random.h"

#include <gtest/gtest.h>

#include "light/light_scene.h"

namespace lumvera {

namespace {

// One run of draws: when seeded, the shared stream is reseeded first, then only the first count
// entries of expected are compared and the rest are ignored.
struct SequenceCase {
  bool seeded;
  std::int32_t seed;
  double expected[3];
  int count;
};

TEST(RandomTest, SequencesMatchTheGeneratorBitForBit) {
  const SequenceCase cases[] = {
      {true, 0, {0.17082803610628972, 0.7499019804849638, 0.09637165562356742}, 3},
      {true, 1, {0.041630344771878214, 0.45449244472862915, 0.8348172181669149}, 3},
      {true, -1, {0.3000257274407012, 0, 0}, 1},
  };
  // One stream serves every case in turn, so an unseeded case would go on from the state the
  // previous case left.
  RandomStream stream = {};
  for (const SequenceCase& c : cases) {
    if (c.seeded) SeedRandom(stream, c.seed);
    for (int i = 0; i < c.count; ++i) {
      EXPECT_DOUBLE_EQ(NextRandom(stream), c.expected[i]) << "seed " << c.seed << " draw " << i;
    }
  }
}

// A new scene's sequential stream was never seeded.
TEST(RandomTest, UnseededSequenceStartsFromZeroState) {
  LightScene scene;
  // From state 0 the first step gives (a * 0 + 11) mod 2^48 = 11, so the draw is exactly 11 / 2^48
  // and needs an exact comparison.
  EXPECT_EQ(NextRandom(scene.random), 11.0 / 281474976710656.0);
  EXPECT_DOUBLE_EQ(NextRandom(scene.random), 0.0009853946746503084);
  EXPECT_DOUBLE_EQ(NextRandom(scene.random), 0.04163100159461308);
}

TEST(RandomTest, ReseedingRepeatsTheSequenceAndValuesStayBelowOne) {
  RandomStream stream = {};
  SeedRandom(stream, 12345);
  double first[100];
  for (double& v : first) v = NextRandom(stream);
  // Seeding sets the whole state, multiplier and addend, so the hundred draws repeat exactly.
  SeedRandom(stream, 12345);
  for (double v : first) {
    const double again = NextRandom(stream);
    EXPECT_EQ(again, v);
    EXPECT_GE(again, 0.0);
    EXPECT_LT(again, 1.0);
  }
}

}  // namespace

}  // namespace lumvera
