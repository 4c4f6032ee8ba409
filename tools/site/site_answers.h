// The answers of a run's fields added up per organ, each field's at its worth, into one
// answer per organ in the units of the global light: 1 per unit area is what an unshaded
// horizontal black leaf absorbs over the run.
#pragma once

#include <vector>

#include "tools/reports/noise_estimate.h"
#include "tools/scene_input/organ_answer.h"

namespace lumvera {

struct AnswerShape {
  int samples = 1;
  int runs = 1;
  int parameters = 1;  // the answer's parameters (AnswerParameterCount)
};

struct OrganSum {
  bool answered = true;  // by every field so far
  double values[MAX_ANSWER_PARAMETERS] = {};
  bool set[MAX_ANSWER_PARAMETERS] = {};
  LightVariance light;  // the light of the samples and its variance, added up alike
};

struct SiteAnswerSum {
  AnswerShape slots;
  std::vector<OrganSum> organs;
  int fields = 0;
};

SiteAnswerSum StartAnswerSum(std::size_t organs, const AnswerShape& slots);

// Adds one field's answers times factor. Lights (means, with several runs) add up times the
// factor; deviations and variances add up in squares, the fields being independent.
// variances holds each organ's answer's light and its variance (AnswerVariance).
void AddFieldAnswers(SiteAnswerSum& sum, const std::vector<OrganAnswer>& answers,
                     const std::vector<LightVariance>& variances, double factor);

// The answer of every organ. With several runs the ratio of samples 1 and 2 is that of the
// added means, and its deviation is not known. No field at all (a night) answers 0.
std::vector<OrganAnswer> SummedAnswers(const SiteAnswerSum& sum);

}  // namespace lumvera
