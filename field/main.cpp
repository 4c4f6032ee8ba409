// Entry point of Lumvera: open the link, read the specification file, run the
// steps of the master, close down.
#include <cstdio>
#include <string>

#include "comm/communication.h"
#include "field/process_data.h"
#include "field/progress_report.h"
#include "field/query_list.h"
#include "field/specification_file.h"

int main(int argc, char** argv) {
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
