// Test helper: the field's calls on the test program's own scene
// (light/test_scene.h) and its own link, which stand for the field program's.
#pragma once

#include "comm/comm_link.h"
#include "comm/comm_module.h"
#include "field/answer_queries.h"
#include "field/process_comm_module.h"
#include "field/process_data.h"
#include "field/progress_report.h"
#include "field/specification_file.h"
#include "light/query_list.h"
#include "specification/test_specification.h"

namespace lumvera {

inline QueryList& query_list = test_light.queries;
inline FieldLink test_link;

inline void ProcessCommModule(Grid&, int master, int module_id, ModulePair two_modules,
                              const TurtleState& turtle) {
  ExpectOk(ProcessCommModule(test_light, test_link, master, module_id, two_modules, turtle));
}
inline void AnswerQueries(Grid&) { ExpectOk(AnswerQueries(test_light, test_link)); }
inline void AllocateGridAndQueries() { ExpectOk(AllocateGridAndQueries(test_light)); }
inline void FreeGridAndQueries() { FreeGridAndQueries(test_light); }
inline void EnsureQueryCapacity(int n) { ExpectOk(EnsureQueryCapacity(test_light, n)); }
inline void ProcessData() { ExpectOk(ProcessData(test_light, test_link)); }
// As the field's start reads the file its command line names.
inline void ReadSpecificationFile(int, char** argv) {
  ExpectOk(ReadSpecificationFile(test_light, argv[1]));
}

}  // namespace lumvera
