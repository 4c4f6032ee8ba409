// Entry point of Lumvera: open the link, read the specification file, run the
// steps of the master, close down.
#include <cstdio>
#include <string>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "comm/communication.h"
#include "field/process_data.h"
#include "field/progress_report.h"
#include "field/query_list.h"
#include "field/specification_file.h"

int main(int argc, char** argv) {
#if defined(__GLIBC__)
  // Every step frees the last step's scene and builds one about as big: memory freed at
  // the top of the heap stays with the process, so the next scene does not fault it in.
  mallopt(M_TRIM_THRESHOLD, 1 << 30);
#endif
  // The communication library edits the argument list; the name is kept first.
  const std::string program_name = argc > 0 && argv[0] != nullptr ? argv[0] : "Lumvera";
  FieldInitialize(&argc, &argv);
  if (TakeProgressSwitch(argc, argv)) EnableProgressReports(PROGRESS_INTERVAL_SECONDS);
  ReadSpecificationFile(argc, argv);
  std::fprintf(stderr, "Field process %s initialized.\n", program_name.c_str());
  ProcessData();
  FreeGridAndQueries();
  std::fprintf(stderr, "Field process %s exiting.\n", program_name.c_str());
  FieldTerminate();
  // A normal end is reported as 1; fatal errors end the process with 0.
  return 1;
}
