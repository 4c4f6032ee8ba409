// Entry point of Lumvera: open the link, read the specification file, run the
// steps of the master, close down.
#include <cstdio>
#include <string>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "comm/communication.h"
#include "field/field_messages.h"
#include "field/process_data.h"
#include "field/progress_report.h"
#include "field/query_list.h"
#include "field/specification_file.h"
#include "light/light_scene.h"

using namespace lumvera;

namespace {

// The field's one light scene: its settings, grid, primitives, sky and queries.
LightScene field_scene;

// A failure ends the field as every fatal error does: its message, status 0.
int Fail(const Status& status) {
  std::fprintf(stderr, "%s\n", status.message.c_str());
  std::fflush(stderr);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
#if defined(__GLIBC__)
  // Every step frees the last step's scene and builds one about as big: memory freed at
  // the top of the heap stays with the process, so the next scene does not fault it in.
  mallopt(M_TRIM_THRESHOLD, 1 << 30);
#endif
  // The communication library edits the argument list; the name is kept first.
  const std::string program_name = argc > 0 && argv[0] != nullptr ? argv[0] : "Lumvera";
  FieldLink link;
  Status status = FieldInitialize(link, &argc, &argv);
  if (!status.ok()) {
    // Sockets asked for, or a "-C" switch that failed: the message, then the link closed.
    Fail(status);
    FieldTerminate(link);
    return 0;
  }
  ConnectFieldScene(field_scene);
  if (TakeProgressSwitch(argc, argv)) EnableProgressReports(field_scene, PROGRESS_INTERVAL_SECONDS);
  if (argc < 2) {
    PrintUsage();
    return 0;
  }
  status = ReadSpecificationFile(field_scene, argv[1]);
  if (!status.ok()) return Fail(status);
  std::fprintf(stderr, "Field process %s initialized.\n", program_name.c_str());
  status = ProcessData(field_scene, link);
  if (!status.ok()) return Fail(status);
  FreeGridAndQueries(field_scene);
  std::fprintf(stderr, "Field process %s exiting.\n", program_name.c_str());
  FieldTerminate(link);
  // A normal end is reported as 1; fatal errors end the process with 0.
  return 1;
}
