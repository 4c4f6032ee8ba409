// A step's answers: their means and deviations from the groups' sums, the
// parameters an answer needs, and its slots as the field writes them and a
// master reads them back.
#include "light/step_answers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace lumvera {

namespace {

FieldSettings Settings(int samples, int runs) {
  FieldSettings settings{};
  settings.spectrum_samples = samples;
  settings.number_of_runs = runs;
  return settings;
}

TEST(StepAnswersTest, AnswerSizeFollowsSamplesAndRuns) {
  struct Case {
    int samples, runs, parameters;
  };
  const Case cases[] = {{1, 1, 1}, {3, 1, 3},  {5, 1, 5}, {1, 4, 4},
                        {2, 4, 6}, {5, 2, 12}, {9, 1, 5}, {0, 1, 1}};
  for (const Case& c : cases) {
    EXPECT_EQ(AnswerParameterCount(Settings(c.samples, c.runs)), c.parameters)
        << c.samples << " samples, " << c.runs << " runs";
  }
}

// Groups are the runs of queries of one module and master; the head's sums
// become the group's means and deviations over the runs, in double precision.
TEST(StepAnswersTest, GroupsAnswerTheirHeadsSums) {
  std::vector<Query> queries(4);
  for (Query& q : queries) q = Query{};
  queries[0].module_id = 7;
  queries[1].module_id = 7;
  queries[2].module_id = 7;
  queries[2].master = 1;
  queries[3].module_id = 8;
  queries[0].sum[0] = 6;
  queries[0].sum_sq[0] = 14;  // runs 1, 2, 3
  queries[0].sum[1] = 3;
  queries[0].sum_sq[1] = 3;
  queries[0].ratio_sum = 5;
  queries[0].ratio_sum_sq = 9;
  const QueryList list = {queries.data(), 4, 4};

  const std::vector<GroupAnswer> several = StepAnswers(Settings(2, 3), list);
  ASSERT_EQ(several.size(), 3u);
  EXPECT_EQ(several[0].head, 0);
  EXPECT_EQ(several[0].end, 2);
  EXPECT_EQ(several[1].head, 2);
  EXPECT_EQ(several[2].head, 3);
  EXPECT_DOUBLE_EQ(several[0].light[0], 2.0);
  EXPECT_DOUBLE_EQ(several[0].deviation[0], std::sqrt(14.0 / 3 - 4));
  EXPECT_DOUBLE_EQ(several[0].light[1], 1.0);
  EXPECT_DOUBLE_EQ(several[0].deviation[1], 0.0);
  EXPECT_DOUBLE_EQ(several[0].ratio, 5.0 / 3);
  EXPECT_DOUBLE_EQ(several[0].ratio_deviation,
                   std::sqrt(std::fabs(9.0 / 3 - (5.0 / 3) * (5.0 / 3))));

  const std::vector<GroupAnswer> one = StepAnswers(Settings(2, 1), list);
  EXPECT_EQ(one[0].light[0], 6.0);  // one run: the sums themselves
  EXPECT_EQ(one[0].deviation[0], 0.0);
}

// The slots of an answer, and the answer a master reads from them.
TEST(StepAnswersTest, SlotsFollowRunsSamplesAndTheModulesRoom) {
  GroupAnswer answer = {};
  answer.light[0] = 0.5;
  answer.light[1] = 0.25;
  answer.deviation[0] = 0.01;
  answer.deviation[1] = 0.02;
  answer.ratio = 2;
  answer.ratio_deviation = 0.1;
  struct Case {
    const char* name;
    int samples, runs, parameters;
    bool answered;
    std::vector<int> set;  // the slots that carry a value
  };
  const Case cases[] = {
      {"one run, room for both samples", 2, 1, 3, true, {0, 1}},
      {"one run, one parameter: still both slots, the wire sends one", 2, 1, 1, true, {0, 1}},
      {"runs, room for all", 2, 4, 6, true, {0, 1, 2, 3, 4, 5}},
      {"runs, room for the ratio only", 2, 4, 4, true, {0, 1}},
      {"runs, no room for the ratio", 2, 4, 1, false, {}},
      {"runs, no sample", 0, 4, 6, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const FieldSettings settings = Settings(c.samples, c.runs);
    AnswerSlots slots;
    ASSERT_EQ(AnswerSlotsOf(answer, settings, c.parameters, slots), c.answered);
    if (!c.answered) continue;
    EXPECT_EQ(slots.count, c.parameters);
    std::vector<int> set;
    for (int k = 0; k < MAX_ANSWER_PARAMETERS; ++k)
      if (slots.set[k]) set.push_back(k);
    EXPECT_EQ(set, c.set);
  }

  AnswerSlots slots;
  ASSERT_TRUE(AnswerSlotsOf(answer, Settings(2, 4), 6, slots));
  EXPECT_EQ(slots.value[0], 2.0);
  EXPECT_EQ(slots.value[2], 0.5);
  EXPECT_EQ(slots.value[5], 0.02);
  const GroupAnswer back = GroupAnswerOf(slots, Settings(2, 4));
  EXPECT_EQ(back.ratio, answer.ratio);
  EXPECT_EQ(back.ratio_deviation, answer.ratio_deviation);
  for (int k = 0; k < 2; ++k) {
    EXPECT_EQ(back.light[k], answer.light[k]);
    EXPECT_EQ(back.deviation[k], answer.deviation[k]);
  }
}

}  // namespace

}  // namespace lumvera
