// Saying something as lumvera-run.
#include "tools/support/run_say.h"

#include <cstdio>

namespace lumvera {

void SayRun(const std::string& text) {
  std::fprintf(stderr, "%s: %s\n", RUN_PROGRAM_NAME, text.c_str());
}

}  // namespace lumvera
