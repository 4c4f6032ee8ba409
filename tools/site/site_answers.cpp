// Adding up the answers of a run's fields.
#include "tools/site/site_answers.h"

#include <algorithm>
#include <cmath>

namespace lumvera {

namespace {

// LIGHT slots add up times the factor, DEVIATION slots add up in squares, and the two RATIO kinds
// are not added at all.
enum class Slot { LIGHT, DEVIATION, RATIO, RATIO_DEVIATION };

// With several runs the answer is ratio, ratio sd, then a mean and a deviation per sample.
Slot KindOf(int slot, int runs) {
  // With one run every slot is a light. With several runs the slots are 0 ratio, 1 its deviation,
  // 2 and 4 means, and 3 and 5 deviations.
  if (runs <= 1) return Slot::LIGHT;
  if (slot == 0) return Slot::RATIO;
  if (slot == 1) return Slot::RATIO_DEVIATION;
  return slot % 2 == 0 ? Slot::LIGHT : Slot::DEVIATION;
}

}  // namespace

// Each organ starts out answered and stays so until some field fails to answer it.
SiteAnswerSum StartAnswerSum(std::size_t organs, const AnswerShape& slots) {
  SiteAnswerSum sum;
  sum.slots = slots;
  sum.organs.assign(organs, OrganSum{});
  return sum;
}

void AddFieldAnswers(SiteAnswerSum& sum, const std::vector<OrganAnswer>& answers,
                     const std::vector<LightVariance>& variances, double factor) {
  // Every call counts as a field, whatever its factor, and a count of 0 is what SummedAnswers
  // treats as a night.
  ++sum.fields;
  for (std::size_t o = 0; o < sum.organs.size(); ++o) {
    OrganSum& organ = sum.organs[o];
    // A missing or unanswered organ is marked unanswered, and no later field sets it back.
    if (o >= answers.size() || !answers[o].answered) {
      organ.answered = false;
      continue;
    }
    const AnswerSlots& slots = answers[o].slots;
    for (int i = 0; i < slots.count && i < MAX_ANSWER_PARAMETERS; ++i) {
      if (!slots.set[i]) continue;
      const double value = factor * slots.value[i];
      switch (KindOf(i, sum.slots.runs)) {
        case Slot::LIGHT:
          organ.values[i] += value;
          break;
        case Slot::DEVIATION:
          organ.values[i] += value * value;  // squares until the sum is read
          break;
        case Slot::RATIO:
        // Ratios are never added; SummedAnswers derives the ratio from the summed means.
        case Slot::RATIO_DEVIATION:
          break;
      }
      organ.set[i] = true;
    }
    if (o < variances.size()) {
      organ.light.light += factor * variances[o].light;
      // A variance scales with the factor squared: with a factor of 3, a variance of 0.02 adds
      // 0.18.
      organ.light.variance += factor * factor * variances[o].variance;
      organ.light.absorbs = organ.light.absorbs || variances[o].absorbs;
    }
  }
}

std::vector<OrganAnswer> SummedAnswers(const SiteAnswerSum& sum) {
  // The count is capped at the arrays' size, so a larger parameter count cannot index past them.
  const int parameters = std::min(sum.slots.parameters, MAX_ANSWER_PARAMETERS);
  std::vector<OrganAnswer> answers(sum.organs.size());
  for (std::size_t o = 0; o < sum.organs.size(); ++o) {
    const OrganSum& organ = sum.organs[o];
    OrganAnswer& answer = answers[o];
    answer.answered = organ.answered;
    if (!organ.answered) continue;
    // Sums are kept in single precision, as the field's answers they add up.
    AnswerSlots& slots = answer.slots;
    slots.count = parameters;
    for (int i = 0; i < parameters; ++i) {
      // With no fields every slot counts as set, so a night answers zeros; otherwise only the
      // slots some field set are set.
      slots.set[i] = sum.fields == 0 || organ.set[i];
      switch (KindOf(i, sum.slots.runs)) {
        case Slot::LIGHT:
          slots.value[i] = static_cast<float>(organ.values[i]);
          break;
        case Slot::DEVIATION:
          slots.value[i] = static_cast<float>(std::sqrt(organ.values[i]));
          break;
        case Slot::RATIO: {
          // The ratio is slot 2's summed mean over slot 4's, for example 2 / 0.75; if there is no
          // slot 4 or its sum is not positive, the ratio is 0.
          const double below = parameters > 4 ? organ.values[4] : 0;
          slots.value[i] = below > 0 ? static_cast<float>(organ.values[2] / below) : 0.0f;
          break;
        }
        case Slot::RATIO_DEVIATION:
          // The ratio's deviation cannot be derived from the sums, so it is marked unset.
          slots.set[i] = false;
          slots.value[i] = 0;
          break;
      }
    }
  }
  return answers;
}

}  // namespace lumvera
