// Adding up the answers of a run's fields: lights at their worth, deviations and variances
// in squares, the ratio of the sums, and organs that a field did not answer.
#include "tools/site/site_answers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace lumvera {

namespace {

// Builds an answered organ whose given values fill the slots in order, each one marked set.
OrganAnswer Answer(std::vector<float> values) {
  OrganAnswer answer;
  answer.answered = true;
  answer.slots.count = static_cast<int>(values.size());
  for (std::size_t i = 0; i < values.size(); ++i) {
    answer.slots.value[i] = values[i];
    answer.slots.set[i] = true;
  }
  return answer;
}

TEST(SiteAnswersTest, OneRunAddsTheLightsAtTheirWorthAndTheVariancesInSquares) {
  // The shape {2, 1, 2} means two samples, one run and two parameters, so both slots are plain
  // lights.
  SiteAnswerSum sum = StartAnswerSum(2, {2, 1, 2});
  AddFieldAnswers(sum, {Answer({1.0f, 0.5f}), Answer({0.25f, 0})},
                  {{1.5, 0.01, true}, {0.25, 0.04, true}}, 2.0);
  AddFieldAnswers(sum, {Answer({0.5f, 0.5f}), Answer({1.0f, 1.0f})},
                  {{1.0, 0.02, true}, {2.0, 0.01, true}}, 3.0);
  const std::vector<OrganAnswer> answers = SummedAnswers(sum);
  ASSERT_EQ(answers.size(), 2u);
  ASSERT_TRUE(answers[0].answered);
  EXPECT_EQ(answers[0].slots.count, 2);
  EXPECT_FLOAT_EQ(answers[0].slots.value[0], 2 * 1.0f + 3 * 0.5f);
  EXPECT_FLOAT_EQ(answers[0].slots.value[1], 2 * 0.5f + 3 * 0.5f);
  EXPECT_FLOAT_EQ(answers[1].slots.value[0], 2 * 0.25f + 3 * 1.0f);
  EXPECT_DOUBLE_EQ(sum.organs[0].light.light, 2 * 1.5 + 3 * 1.0);
  // Variances are scaled by the square of each factor: 2² = 4 and 3² = 9.
  EXPECT_DOUBLE_EQ(sum.organs[0].light.variance, 4 * 0.01 + 9 * 0.02);
  EXPECT_DOUBLE_EQ(sum.organs[1].light.variance, 4 * 0.04 + 9 * 0.01);
  EXPECT_EQ(sum.fields, 2);
}

TEST(SiteAnswersTest, SeveralRunsAddMeansAndDeviationsAndTakeTheRatioOfTheSums) {
  // ratio, ratio sd, mean 1, sd 1, mean 2, sd 2
  SiteAnswerSum sum = StartAnswerSum(1, {2, 5, 6});
  // The second field counts at half, so mean 1 sums to 1 + 0.5·2 = 2 and mean 2 sums to 0.5 +
  // 0.5·0.5 = 0.75.
  AddFieldAnswers(sum, {Answer({2.0f, 0.1f, 1.0f, 0.3f, 0.5f, 0.1f})}, {}, 1.0);
  AddFieldAnswers(sum, {Answer({4.0f, 0.2f, 2.0f, 0.4f, 0.5f, 0.2f})}, {}, 0.5);
  const AnswerSlots slots = SummedAnswers(sum)[0].slots;
  EXPECT_FLOAT_EQ(slots.value[2], 1.0f + 0.5f * 2.0f);
  // Deviations are scaled before squaring: 0.3 from the first field and 0.5·0.4 = 0.2 from the
  // second.
  EXPECT_FLOAT_EQ(slots.value[3], std::sqrt(0.3f * 0.3f + 0.2f * 0.2f));
  EXPECT_FLOAT_EQ(slots.value[4], 0.5f + 0.25f);
  EXPECT_FLOAT_EQ(slots.value[5], std::sqrt(0.1f * 0.1f + 0.1f * 0.1f));
  // The ratio is 2 / 0.75 from the summed means, not anything taken from the fields' own ratios of
  // 2 and 4.
  EXPECT_FLOAT_EQ(slots.value[0], 2.0f / 0.75f);
  EXPECT_TRUE(slots.set[0]);
  EXPECT_FALSE(slots.set[1]) << "the ratio's deviation is not known";
}

TEST(SiteAnswersTest, AnOrganAFieldDidNotAnswerHasNoAnswerAndANightAnswersNothing) {
  SiteAnswerSum sum = StartAnswerSum(2, {1, 1, 1});
  AddFieldAnswers(sum, {Answer({1.0f}), Answer({1.0f})}, {}, 1.0);
  // OrganAnswer{} is not answered, so organ 1 loses its answer even though the first field gave
  // one.
  AddFieldAnswers(sum, {Answer({1.0f}), OrganAnswer{}}, {}, 1.0);
  const std::vector<OrganAnswer> answers = SummedAnswers(sum);
  EXPECT_TRUE(answers[0].answered);
  EXPECT_FALSE(answers[1].answered);

  // A sum with no field added stands for a night: the organ stays answered and its slot is set to
  // 0.
  const std::vector<OrganAnswer> night = SummedAnswers(StartAnswerSum(1, {1, 1, 1}));
  ASSERT_TRUE(night[0].answered);
  EXPECT_EQ(night[0].slots.count, 1);
  EXPECT_TRUE(night[0].slots.set[0]);
  EXPECT_EQ(night[0].slots.value[0], 0);
}

}  // namespace

}  // namespace lumvera
