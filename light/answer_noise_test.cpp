// The noise of an answer's light, from the light with one run and from the runs'
// deviations with several.
#include "light/answer_noise.h"

#include <gtest/gtest.h>

#include <cmath>

namespace lumvera {

namespace {

AnswerSlots Answer(std::vector<float> values) {
  AnswerSlots slots{};
  slots.count = static_cast<int>(values.size());
  for (std::size_t i = 0; i < values.size(); ++i) {
    slots.value[i] = values[i];
    slots.set[i] = true;
  }
  return slots;
}

TEST(AnswerNoiseTest, FromTheLightWithOneRunAndFromTheDeviationsWithSeveral) {
  struct Case {
    const char* name;
    std::vector<float> values;
    int samples, runs;
    std::vector<double> absorptance;
    bool known;
    double relative;
  };
  const Case cases[] = {
      // A black leaf that absorbed 1 at 100 rays per unit area: 100 rays, 10 %.
      {"black", {1}, 1, 1, {1}, true, 0.1},
      // A leaf that keeps a tenth: ten times the rays for the same light.
      {"pale", {1}, 1, 1, {0.1}, true, std::sqrt(0.1) / 10},
      {"two samples", {1, 3}, 2, 1, {1, 1}, true, 0.05},
      {"no light", {0}, 1, 1, {1}, false, 0},
      {"white", {0}, 1, 1, {0}, true, 0},
      // Three runs, a mean of 2 and a deviation of 0.4: 0.4 / sqrt(2) over 2.
      {"runs", {1, 0, 2, 0.4f}, 1, 3, {1}, true, 0.4 / std::sqrt(2.0) / 2},
  };
  for (const Case& c : cases) {
    const NoiseEstimate noise =
        EstimateNoise(Answer(c.values), c.samples, c.runs, 100, c.absorptance);
    EXPECT_EQ(noise.known, c.known) << c.name;
    EXPECT_NEAR(noise.relative, c.relative, 1e-6) << c.name;
  }
}

}  // namespace

}  // namespace lumvera
