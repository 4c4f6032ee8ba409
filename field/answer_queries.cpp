// Answering the queries of a step: the light each query group received, sent
// back to its master.
#include "field/answer_queries.h"

#include <cstdint>

#include "comm/communication.h"
#include "light/light_scene.h"
#include "light/light_step.h"
#include "light/step_answers.h"
#include "model/message.h"
#include "model/settings.h"

namespace lumvera {

static_assert(MAX_ANSWER_PARAMETERS == MAX_MODULE_PARAMETERS);

namespace {

// The answer's module: its values in single precision, as the wire carries them.
CommModule AnswerModule(const AnswerSlots& slots) {
  CommModule module = {};
  module.parameter_count = slots.count;
  for (int k = 0; k < MAX_MODULE_PARAMETERS; ++k) {
    if (!slots.set[k]) continue;
    module.parameters[k].value = static_cast<float>(slots.value[k]);
    module.parameters[k].is_set = 1;
  }
  return module;
}

void SendAnswer(LightScene& scene, FieldLink& link, const GroupAnswer& answer) {
  const Query& head = scene.queries.queries[answer.head];
  AnswerSlots slots;
  if (!AnswerSlotsOf(answer, scene.settings, head.parameter_count, slots)) return;
  const CommModule module = AnswerModule(slots);
  if (scene.settings.verbose && scene.settings.number_of_runs <= 1) {
    LumveraMessage(scene.messages, MessageLevel::PROGRESS,
                   "intensity reaching primitive %d is %g\n", answer.head,
                   static_cast<double>(module.parameters[0].value));
  }
  AnswerCommModule(link, head.master, static_cast<std::uint32_t>(head.module_id), &module);
}

}  // namespace

Status AnswerQueries(LightScene& scene, FieldLink& link, const FieldProgress& progress) {
  StepWatch watch;
  WatchFieldProgress(progress, scene.messages, watch);
  return LightStep(scene, watch,
                   [&](const GroupAnswer& answer) { SendAnswer(scene, link, answer); });
}

}  // namespace lumvera
