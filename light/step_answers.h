// What a step answers for each group of queries (the triangles of one
// polygon, or of one organ) at full precision, and where each value goes
// among the parameters of the module the field sends back: the one layout
// the field writes and a master reads.
#pragma once

#include <vector>

#include "model/query.h"
#include "model/settings.h"

namespace lumvera {

// The parameters of a module, and so of an answer, at most.
constexpr int MAX_ANSWER_PARAMETERS = 20;

struct GroupAnswer {
  int head;  // the group's first query, which holds its sums
  int end;   // one past its last query
  // With one run, the light the group absorbed per spectrum sample; with
  // several, its mean over the runs and the standard deviation, and the mean
  // and deviation of the ratio of sample 0 to sample 1.
  double light[MAX_SPECTRUM_SAMPLES];
  double deviation[MAX_SPECTRUM_SAMPLES];
  double ratio;
  double ratio_deviation;
};

// Every group's answer, in list order, from the sums a step left in its
// heads.
std::vector<GroupAnswer> StepAnswers(const FieldSettings& settings, const QueryList& list);

// The parameters an answer needs for all its values: one per sample with one
// run; with several, the ratio's mean and deviation and a mean and deviation
// per sample.
int AnswerParameterCount(const FieldSettings& settings);

// An answer's values in the parameters of a module: slot k holds value[k]
// when set[k].
struct AnswerSlots {
  int count;
  double value[MAX_ANSWER_PARAMETERS];
  bool set[MAX_ANSWER_PARAMETERS];
};

// The slots of the answer to a module of parameter_count parameters. With one
// run, the light of each sample; with several, the ratio's mean and deviation,
// then each sample's mean and deviation when the module has room for all of
// them. False when no answer is sent: several runs and fewer than two
// parameters, or no spectrum sample.
bool AnswerSlotsOf(const GroupAnswer& answer, const FieldSettings& settings, int parameter_count,
                   AnswerSlots& slots);

// The values of an answer read back from its slots, as a master has them;
// what the slots do not hold is 0.
GroupAnswer GroupAnswerOf(const AnswerSlots& slots, const FieldSettings& settings);

}  // namespace lumvera
