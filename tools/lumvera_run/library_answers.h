// A step lit in-process as a master reads it from the field: per organ, the slots of
// its answer with the values the wire carries (single precision, six significant
// digits), so that the table, the noise and a day's sums come out as they do from a
// field.
#pragma once

#include <vector>

#include "lumvera/lumvera.h"
#include "tools/scene_input/organ_answer.h"

namespace lumvera {

// The answers of a step with answer_parameters slots per organ (as lumvera-run asks
// the field for them); an organ without triangles gets none, as from the field.
std::vector<OrganAnswer> LibraryAnswers(const lumvera::LightResult& result, int answer_parameters,
                                        int runs);

}  // namespace lumvera
