// Saying something as lumvera-run.
#include "tools/lumvera_run/run_say.h"

#include <cstdio>

#include "tools/lumvera_run/run_program.h"

namespace lumvera {

void SayRun(const std::string& text) {
  std::fprintf(stderr, "%s: %s\n", RUN_PROGRAM_NAME, text.c_str());
}

}  // namespace lumvera
