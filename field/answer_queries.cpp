// Answering the queries of a step: the light each query group received, sent
// back to its master.
#include "field/answer_queries.h"

#include <cmath>
#include <cstdint>
#include <vector>

#include "comm/communication.h"
#include "light/light_scene.h"
#include "light/light_step.h"
#include "model/message.h"
#include "model/settings.h"

namespace lumvera {

namespace {

// The mean and standard deviation of `sum` and `sum_sq` over `runs`, put
// into slots `slot` and `slot` + 1; the sums become the means.
void SetMeanAndDeviation(double& sum, double& sum_sq, int runs, CommModule& answer, int slot) {
  sum /= runs;
  sum_sq /= runs;
  answer.parameters[slot].value = static_cast<float>(sum);
  answer.parameters[slot].is_set = 1;
  answer.parameters[slot + 1].value = static_cast<float>(std::sqrt(std::fabs(sum_sq - sum * sum)));
  answer.parameters[slot + 1].is_set = 1;
}

void AnswerOneRun(FieldLink& link, const FieldSettings& settings, const MessageSink& messages,
                  const Query& head, int index, int n) {
  CommModule answer = {};
  for (int k = 0; k < n; ++k) {
    answer.parameters[k].value = static_cast<float>(head.sum[k]);
    answer.parameters[k].is_set = 1;
  }
  answer.parameter_count = head.parameter_count;
  if (settings.verbose) {
    LumveraMessage(messages, MessageLevel::PROGRESS, "intensity reaching primitive %d is %g\n",
                   index, static_cast<double>(answer.parameters[0].value));
  }
  AnswerCommModule(link, head.master, static_cast<std::uint32_t>(head.module_id), &answer);
}

// Several runs: the ratio of sample 0 to sample 1 first, then each sample's
// mean and deviation when the module has room for all of them.
void AnswerSeveralRuns(FieldLink& link, Query& head, int n, int runs) {
  if (head.parameter_count < 2) return;
  CommModule answer = {};
  answer.parameter_count = head.parameter_count;
  SetMeanAndDeviation(head.ratio_sum, head.ratio_sum_sq, runs, answer, 0);
  if (head.parameter_count >= 2 * n + 2) {
    for (int k = 0; k < n; ++k)
      SetMeanAndDeviation(head.sum[k], head.sum_sq[k], runs, answer, 2 + 2 * k);
  }
  AnswerCommModule(link, head.master, static_cast<std::uint32_t>(head.module_id), &answer);
}

}  // namespace

Status AnswerQueries(LightScene& scene, FieldLink& link) {
  Status status = RunLightStep(scene);
  if (!status.ok()) return status;
  const FieldSettings& settings = scene.settings;
  QueryList& list = scene.queries;
  const int n = SpectrumSampleCount(settings);
  const int runs = settings.number_of_runs < 1 ? 1 : settings.number_of_runs;
  int head = 0;
  while (head < list.count) {
    if (runs == 1) {
      AnswerOneRun(link, settings, scene.messages, list.queries[head], head, n);
    } else if (n > 0) {
      AnswerSeveralRuns(link, list.queries[head], n, runs);
    }
    head = QueryGroupEnd(list, head);
  }
  return {};
}

}  // namespace lumvera
