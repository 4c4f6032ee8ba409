// The field's answer slots from a library step: the same values and the same gaps.
#include "tools/lumvera_run/library_answers.h"

#include <cmath>

#include "text/number_text.h"

namespace lumvera {

namespace {

// A value as the master reads it back from the field's six significant digits of its
// single-precision value.
double AsSent(double value) {
  char text[NUMBER_TEXT_SIZE];
  WriteGeneral(text, static_cast<double>(static_cast<float>(value)), 6);
  return static_cast<float>(ReadDoublePrefix(text, nullptr));
}

// An organ's row of the result as the answer of its group.
GroupAnswer OrganGroupAnswer(const lumvera::LightResult& result, std::size_t organ, int runs) {
  GroupAnswer answer = {};
  const std::size_t row = organ * static_cast<std::size_t>(result.samples);
  for (int k = 0; k < result.samples && k < MAX_SPECTRUM_SAMPLES; ++k) {
    answer.light[k] = result.organ_light[row + k];
    if (runs > 1) answer.deviation[k] = result.organ_light_sd[row + k];
  }
  if (runs > 1) {
    answer.ratio = result.organ_ratio[organ];
    answer.ratio_deviation = result.organ_ratio_sd[organ];
  }
  return answer;
}

}  // namespace

std::vector<OrganAnswer> LibraryAnswers(const lumvera::LightResult& result, int answer_parameters,
                                        int runs) {
  FieldSettings shape{};
  shape.spectrum_samples = result.samples;
  shape.number_of_runs = runs;
  const int count =
      answer_parameters < MAX_ANSWER_PARAMETERS ? answer_parameters : MAX_ANSWER_PARAMETERS;
  std::vector<OrganAnswer> answers(result.organ_names.size());
  for (std::size_t o = 0; o < answers.size(); ++o) {
    // The field answers an organ's triangles only.
    const std::size_t row = o * static_cast<std::size_t>(result.samples);
    if (result.samples <= 0 || count <= 0 || std::isnan(result.organ_light[row])) continue;
    AnswerSlots& slots = answers[o].slots;
    if (!AnswerSlotsOf(OrganGroupAnswer(result, o, runs), shape, count, slots)) continue;
    for (int i = 0; i < MAX_ANSWER_PARAMETERS; ++i) {
      if (slots.set[i]) slots.value[i] = AsSent(slots.value[i]);
      if (i >= count) slots.set[i] = false;
    }
    answers[o].answered = true;
  }
  return answers;
}

}  // namespace lumvera
