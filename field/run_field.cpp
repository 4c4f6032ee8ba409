// The field program's start, steps and end.
#include "field/run_field.h"

#include <cstdio>
#include <string>

#include "comm/communication.h"
#include "field/field_messages.h"
#include "field/process_data.h"
#include "field/progress_report.h"
#include "field/specification_file.h"
#include "light/light_scene.h"
#include "light/query_list.h"

namespace lumvera {

namespace {

void Call(const std::function<void()>& hook) {
  if (hook) hook();
}

// A fatal error ends the field with its message and status 0, once the steps
// of every rank are over.
int Fail(const FieldHooks& hooks, const Status& status) {
  Call(hooks.end_steps);
  Call(hooks.end_ranks);
  std::fprintf(stderr, "%s\n", status.message.c_str());
  std::fflush(stderr);
  return 0;
}

}  // namespace

int RunField(LightScene& scene, FieldLink& link, int argc, char** argv, const char* default_name,
             const FieldHooks& hooks) {
  // The communication library edits the argument list; the name is kept first.
  const std::string program_name = argc > 0 && argv[0] != nullptr ? argv[0] : default_name;
  Status status = FieldInitialize(link, &argc, &argv);
  if (!status.ok()) {
    // Sockets asked for, or a "-C" switch that failed: the link closed, then the message.
    FieldTerminate(link);
    return Fail(hooks, status);
  }
  if (hooks.linked) hooks.linked(link);
  ConnectFieldScene(scene);
  FieldProgress progress;
  progress.on = TakeProgressSwitch(argc, argv);
  if (argc < 2) {
    PrintUsage();
    Call(hooks.end_steps);
    Call(hooks.end_ranks);
    return 0;
  }
  status = ReadSpecificationFile(scene, argv[1]);
  if (!status.ok()) return Fail(hooks, status);
  if (hooks.ready) hooks.ready(scene);
  std::fprintf(stderr, "Field process %s initialized.\n", program_name.c_str());
  status = ProcessData(scene, link, progress);
  if (!status.ok()) return Fail(hooks, status);
  Call(hooks.end_steps);
  FreeGridAndQueries(scene);
  std::fprintf(stderr, "Field process %s exiting.\n", program_name.c_str());
  FieldTerminate(link);
  Call(hooks.end_ranks);
  // A normal end is reported as 1; fatal errors end the process with 0.
  return 1;
}

}  // namespace lumvera
