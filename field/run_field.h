// The field program from its command line to its exit status: the link
// opened, the specification file read, one pass of the main loop per step of
// the master, and the end. Lumvera runs it alone; Lumvera-mpi's rank 0 runs it
// with its ranks beside it.
#pragma once

#include <functional>

namespace lumvera {

struct FieldLink;
struct LightScene;

// What a program that runs the field adds to its start and end.
struct FieldHooks {
  // The link is open (its switches taken).
  std::function<void(FieldLink& link)> linked;
  // The specification file is read and the scene made ready for the steps.
  std::function<void(LightScene& scene)> ready;
  // The steps are over: after the last step, or before a fatal error's
  // message. end_ranks follows once the link is closed.
  std::function<void()> end_steps;
  std::function<void()> end_ranks;
};

// The whole field program on the scene and link the program owns: 1 after a
// normal end, 0 after a fatal error (its message printed).
int RunField(LightScene& scene, FieldLink& link, int argc, char** argv, const char* default_name,
             const FieldHooks& hooks = {});

}  // namespace lumvera
