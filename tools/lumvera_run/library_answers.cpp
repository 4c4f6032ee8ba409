// The field's answer slots from a library step: the same values and the same gaps.
#include "tools/lumvera_run/library_answers.h"

#include <cmath>
#include <cstdio>

#include "text/number_text.h"

namespace lumvera {

namespace {

// A value as the master reads it back from the field's six significant digits. The
// library's values have been through those digits once; six digits read into a float
// print as the same six digits, so the text is the field's.
void SetSlot(CommModule& module, int slot, double value) {
  char text[NUMBER_TEXT_SIZE];
  WriteGeneral(text, static_cast<double>(static_cast<float>(value)), 6);
  module.parameters[slot].value = static_cast<float>(ReadDoublePrefix(text, nullptr));
  module.parameters[slot].is_set = 1;
}

}  // namespace

std::vector<OrganAnswer> LibraryAnswers(const lumvera::LightResult& result, int answer_parameters,
                                        int runs) {
  const int n = result.samples;
  const int count =
      answer_parameters < MAX_MODULE_PARAMETERS ? answer_parameters : MAX_MODULE_PARAMETERS;
  std::vector<OrganAnswer> answers(result.organ_names.size());
  for (std::size_t o = 0; o < answers.size(); ++o) {
    const std::size_t row = o * static_cast<std::size_t>(n);
    // The field answers an organ's triangles, and with several runs only an answer with
    // room for the ratio.
    if (n <= 0 || count <= 0 || std::isnan(result.organ_light[row]) || (runs > 1 && count < 2))
      continue;
    CommModule& module = answers[o].module;
    module.symbol[0] = 'E';
    module.parameter_count = count;
    if (runs <= 1) {
      for (int k = 0; k < n && k < count; ++k) SetSlot(module, k, result.organ_light[row + k]);
    } else {
      SetSlot(module, 0, result.organ_ratio[o]);
      SetSlot(module, 1, result.organ_ratio_sd[o]);
      for (int k = 0; count >= 2 * n + 2 && k < n; ++k) {
        SetSlot(module, 2 + 2 * k, result.organ_light[row + k]);
        SetSlot(module, 3 + 2 * k, result.organ_light_sd[row + k]);
      }
    }
    answers[o].answered = true;
  }
  return answers;
}

}  // namespace lumvera
