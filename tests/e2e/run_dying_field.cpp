// A field program that ends in the middle of its first step, after reading one module,
// without answering: lumvera-run must fail cleanly, not wait for it. With
// RUN_DYING_FIELD_HANG set it waits there instead, until a signal ends it.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "comm/communication.h"

using namespace lumvera;

int main(int argc, char** argv) {
  FieldLink link;
  if (!FieldInitialize(link, &argc, &argv).ok()) return 0;
  BeginTransmission(link);
  int master = 0;
  std::uint32_t module_id = 0;
  ModulePair two_modules{};
  TurtleState turtle{};
  ReadCommModule(link, &master, &module_id, two_modules, &turtle);
  if (std::getenv("RUN_DYING_FIELD_HANG") != nullptr) {
    std::fprintf(stderr, "run_dying_field - waiting in the middle of a step\n");
    for (;;) pause();
  }
  std::fprintf(stderr, "run_dying_field - ending in the middle of a step\n");
  _exit(3);
}
