// A step's answers from the sums of its query groups, and their slots.
#include "light/step_answers.h"

#include <cmath>

#include "light/light_step.h"

namespace lumvera {

namespace {

// A run count below 1 counts as one run, so the divisions by runs never divide by zero and a
// one-run step answers the raw sums.
int Runs(const FieldSettings& settings) {
  return settings.number_of_runs < 1 ? 1 : settings.number_of_runs;
}

// The mean of `sum` over the runs and the deviation that `sum_sq` gives it,
// in the order of operations the field has always used.
void MeanAndDeviation(double sum, double sum_sq, int runs, double& mean, double& deviation) {
  mean = sum / runs;
  // The fabs keeps rounding from handing sqrt a slightly negative variance. For example, sum 3 and
  // sum_sq 3 over 3 runs give mean 1, square 1 and deviation 0.
  const double square = sum_sq / runs;
  deviation = std::sqrt(std::fabs(square - mean * mean));
}

}  // namespace

std::vector<GroupAnswer> StepAnswers(const FieldSettings& settings, const QueryList& list) {
  const int n = SpectrumSampleCount(settings);
  const int runs = Runs(settings);
  std::vector<GroupAnswer> answers;
  // QueryGroupEnd of a head is the next group's head, so only heads are visited. Queries of
  // modules 7, 7, 7 (master 1) and 8 give heads 0, 2 and 3.
  for (int head = 0; head < list.count; head = QueryGroupEnd(list, head)) {
    const Query& sums = list.queries[head];
    GroupAnswer answer = {};
    answer.head = head;
    answer.end = QueryGroupEnd(list, head);
    for (int k = 0; k < n; ++k) {
      // With one run the sums are the answer, and the deviations and ratio keep the zeros of the
      // cleared answer.
      if (runs == 1)
        answer.light[k] = sums.sum[k];
      else
        MeanAndDeviation(sums.sum[k], sums.sum_sq[k], runs, answer.light[k], answer.deviation[k]);
    }
    if (runs > 1)
      MeanAndDeviation(sums.ratio_sum, sums.ratio_sum_sq, runs, answer.ratio,
                       answer.ratio_deviation);
    answers.push_back(answer);
  }
  return answers;
}

int AnswerParameterCount(const FieldSettings& settings) {
  // No samples still counts as one. For example, 2 samples with 4 runs need 2*2+2 = 6 parameters,
  // and 0 samples with 4 runs need 4.
  const int samples = SpectrumSampleCount(settings) > 0 ? SpectrumSampleCount(settings) : 1;
  return Runs(settings) > 1 ? 2 * samples + 2 : samples;
}

bool AnswerSlotsOf(const GroupAnswer& answer, const FieldSettings& settings, int parameter_count,
                   AnswerSlots& slots) {
  const int n = SpectrumSampleCount(settings);
  // Cleared first, so every slot that is not written stays unset with value 0.
  slots = AnswerSlots{};
  slots.count = parameter_count;
  const auto put = [&slots](int slot, double value) {
    // Slots beyond MAX_ANSWER_PARAMETERS are dropped rather than written. parameter_count is not
    // checked here.
    if (slot < 0 || slot >= MAX_ANSWER_PARAMETERS) return;
    slots.value[slot] = value;
    slots.set[slot] = true;
  };
  if (Runs(settings) == 1) {
    // Every sample gets slot k whatever parameter_count is; count tells a reader how many slots it
    // takes.
    for (int k = 0; k < n; ++k) put(k, answer.light[k]);
    return true;
  }
  if (n <= 0 || parameter_count < 2) return false;
  put(0, answer.ratio);
  put(1, answer.ratio_deviation);
  // The per-sample pairs go in only when all of them fit. With 2 samples, 6 parameters fill slots
  // 0 to 5, while 4 parameters fill only the ratio slots 0 and 1.
  if (parameter_count >= 2 * n + 2) {
    for (int k = 0; k < n; ++k) {
      put(2 + 2 * k, answer.light[k]);
      put(3 + 2 * k, answer.deviation[k]);
    }
  }
  return true;
}

GroupAnswer GroupAnswerOf(const AnswerSlots& slots, const FieldSettings& settings) {
  const int n = SpectrumSampleCount(settings);
  GroupAnswer answer = {};
  const auto get = [&slots](int slot) {
    // A slot counts only inside the array, below count and set; anything else reads as 0.
    return slot >= 0 && slot < MAX_ANSWER_PARAMETERS && slot < slots.count && slots.set[slot]
               ? slots.value[slot]
               : 0.0;
  };
  if (Runs(settings) == 1) {
    for (int k = 0; k < n; ++k) answer.light[k] = get(k);
    return answer;
  }
  answer.ratio = get(0);
  answer.ratio_deviation = get(1);
  // This is the layout AnswerSlotsOf writes: sample k's mean is at 2+2k and its deviation at 3+2k,
  // so sample 1 sits in slots 4 and 5.
  for (int k = 0; k < n; ++k) {
    answer.light[k] = get(2 + 2 * k);
    answer.deviation[k] = get(3 + 2 * k);
  }
  return answer;
}

}  // namespace lumvera
