// One field, driven step by step over the files transport.
#include "tools/field_driver/field_session.h"

#include <chrono>
#include <cstdio>

#include "comm/comm_master.h"
#include "tools/field_driver/interruption.h"
#include "tools/field_driver/scene_modules.h"
#include "tools/support/run_say.h"

namespace lumvera {

namespace {

// The turtle sent with every organ: at the origin, upright. Lumvera takes the
// organ's geometry from its data block, so the turtle only completes the module.
TurtleState UprightTurtle() {
  TurtleState turtle{};
  turtle.heading[1] = 1;
  turtle.left[0] = 1;
  turtle.up[2] = -1;
  return turtle;
}

// Sends every organ as one module with its faces in the data block; false when the
// field did not take the data block.
bool SendOrgans(MasterLink& link, const ObjScene& scene, const std::vector<Organ>& organs,
                const SessionSettings& settings, std::string& error) {
  const TurtleState turtle = UprightTurtle();
  std::string block;
  for (std::size_t o = 0; o < organs.size(); ++o) {
    CommModule modules[2];
    MakeOrganModules(organs[o], scene, settings.answer_parameters, settings.material_parameter,
                     modules);
    if (CMSendCommSymbol(link, 0, static_cast<std::uint32_t>(o), modules, &turtle) != 1) {
      error = "the field program does not take the data block of organ '" + organs[o].name + "'";
      return false;
    }
    // The organ's whole data block goes out as one string: the field reads the same lines.
    block.clear();
    for (std::size_t f : organs[o].faces) AppendFaceLines(scene, scene.faces[f], block);
    if (!block.empty()) CMSendString(link, 0, block.c_str());
  }
  return true;
}

// The wire's answer as the slots the rest of lumvera-run reads.
AnswerSlots SlotsOfModule(const CommModule& module) {
  AnswerSlots slots{};
  slots.count = module.parameter_count;
  for (int i = 0; i < module.parameter_count && i < MAX_MODULE_PARAMETERS; ++i) {
    slots.set[i] = module.parameters[i].is_set != 0;
    slots.value[i] = module.parameters[i].value;
  }
  return slots;
}

void ReceiveAnswers(MasterLink& link, std::vector<OrganAnswer>& answers) {
  std::uint32_t id = 0;
  CommModule module{};
  while (CMGetModule(link, 0, &id, &module)) {
    // With "remove objects" off an earlier step's copy answers too; the last one is
    // the copy sent in this step.
    if (id < answers.size()) answers[id] = OrganAnswer{true, SlotsOfModule(module)};
  }
}

}  // namespace

bool RunFieldSession(const SessionSettings& settings, const ObjScene& scene,
                     const std::vector<Organ>& organs, const StepReport& report,
                     std::vector<OrganAnswer>& answers, std::string& error) {
  MasterLink link;
  SetProcessName(link, RUN_PROGRAM_NAME);
  const int added = CMAddProcess(link, settings.environment_path.c_str());
  if (settings.field_started) settings.field_started();
  if (added != 0) {
    error = "the field program could not be started";
    CMCloseFields(link);
    return false;
  }
  WatchFieldProcess(CMFieldProcessId(link, 0));
  bool ok = true;
  for (int step = 1; ok && step <= settings.steps && InterruptingSignal() == 0; ++step) {
    const auto start = std::chrono::steady_clock::now();
    answers.assign(organs.size(), OrganAnswer{});
    LimitStep(static_cast<unsigned>(settings.timeout_seconds));
    CMBeginTransmission(link);
    ok = SendOrgans(link, scene, organs, settings, error);
    if (CMEndTransmission(link, 0) != 1) {
      error = "the field program ended during step " + std::to_string(step) + " without answering";
      ok = false;
    }
    if (ok) ReceiveAnswers(link, answers);
    LimitStep(0);
    if (StepTimedOut()) {
      error = "the field program did not finish step " + std::to_string(step) + " within " +
              std::to_string(settings.timeout_seconds) + " s and was stopped";
      ok = false;
    }
    if (!ok) break;
    const std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - start;
    if (report) report(step, seconds.count());
  }
  if (ok) CMTerminateFields(link);
  WatchFieldProcess(0);
  CMCloseFields(link);
  return ok;
}

}  // namespace lumvera
