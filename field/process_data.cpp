// One pass of the main loop per simulation step of the master.
#include "field/process_data.h"

#include <cstdint>
#include <cstdio>

#include "comm/communication.h"
#include "field/answer_queries.h"
#include "field/process_comm_module.h"
#include "field/progress_report.h"
#include "geometry/grid.h"
#include "geometry/primitive.h"
#include "light/light_scene.h"
#include "light/query_list.h"
#include "model/message.h"
#include "model/settings.h"

namespace lumvera {

namespace {

// " %g" for each of the module's values, and the line end.
std::string ModuleValues(const CommModule& module) {
  // Writes " %g" for each value, bounded by both parameter_count and MAX_MODULE_PARAMETERS; values
  // 2.5 and 1 give " 2.5 1\n".
  std::string text;
  char value[32];
  for (int i = 0; i < module.parameter_count && i < MAX_MODULE_PARAMETERS; ++i) {
    std::snprintf(value, sizeof value, " %g", static_cast<double>(module.parameters[i].value));
    text += value;
  }
  return text + "\n";
}

void ReportModulePair(const MessageSink& messages, const ModulePair two_modules) {
  LumveraMessage(messages, MessageLevel::PROGRESS, "comm. symbol has %d parameters:\n      %s",
                 two_modules[0].parameter_count, ModuleValues(two_modules[0]).c_str());
  LumveraMessage(messages, MessageLevel::PROGRESS, "next symbol '%s' has %d parameters:\n      %s",
                 two_modules[1].symbol, two_modules[1].parameter_count,
                 ModuleValues(two_modules[1]).c_str());
}

// The scene of a new step: only the obstacles of the primitive file.
Status RebuildScene(LightScene& scene) {
  // The grid and query list are allocated anew, the field primitive list is emptied, and only then
  // is the grid filled from the file primitives, so the previous step's module objects are gone.
  Status status = AllocateGridAndQueries(scene);
  if (!status.ok()) return status;
  if (!ResetPrimitiveList(scene.field_primitives))
    return Failure(StatusCode::OUT_OF_MEMORY, "Not enough memory for array of primitives!");
  FillGrid(scene.settings, scene.messages, scene.grid, scene.file_primitives);
  return {};
}

}  // namespace

Status ProcessData(LightScene& scene, FieldLink& link, const FieldProgress& progress) {
  const FieldSettings& settings = scene.settings;
  // Kept across steps: turtle items that the master does not send keep
  // what they held.
  int master = 0;
  std::uint32_t module_id = 0;
  ModulePair two_modules = {};
  TurtleState turtle = {};
  // The step counter has no bound; the loop ends only when EndTransmission reports the master's
  // end or a call fails.
  for (std::uint32_t step = 0;; ++step) {
    scene.run.step = step;
    bool got_data = false;
    // Hits are zeroed per step, so the reported total sums all runs of this step only.
    scene.hits = 0;
    if (settings.verbose != 0)
      LumveraMessage(scene.messages, MessageLevel::PROGRESS, "start processing data.\n");
    if (settings.remove_objects) {
      Status status = RebuildScene(scene);
      if (!status.ok()) return status;
    }
    // Each step is opened before its modules are read.
    BeginTransmission(link);
    while (ReadCommModule(link, &master, &module_id, two_modules, &turtle)) {
      got_data = true;
      if (settings.verbose != 0) ReportModulePair(scene.messages, two_modules);
      Status status =
          ProcessCommModule(scene, link, master, static_cast<int>(module_id), two_modules, turtle);
      if (!status.ok()) return status;
    }
    // The rest of the step is read up to the master's Control line even when no module came, as
    // with a strings-only link; without it the link would not reach the finish.
    SkipStringsOfStep(link);
    // Queries are answered only when at least one module was read in this step.
    if (got_data) {
      Status status = AnswerQueries(scene, link, progress);
      if (!status.ok()) return status;
      if (settings.verbose != 0) {
        LumveraMessage(scene.messages, MessageLevel::PROGRESS, "total number of hits: %lld\n",
                       static_cast<long long>(scene.hits));
        LumveraMessage(scene.messages, MessageLevel::PROGRESS, "data processed.\n");
      }
    } else if (settings.verbose != 0) {
      LumveraMessage(scene.messages, MessageLevel::PROGRESS, "no data input.\n");
    }
    // A nonzero result means the master has finished: the loop ends with a success status.
    if (EndTransmission(link) != 0) return {};
  }
}

}  // namespace lumvera
