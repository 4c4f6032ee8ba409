// Lumvera as several MPI ranks: rank 0 is the field the master talks to and
// merges the blocks; the other ranks trace their share of every step.
#pragma once

#include <string>

namespace lumvera {

// The whole program: the exit status of the rank (1 after a normal end, 0
// after a fatal error, as Lumvera's).
int RunFieldRanks(int argc, char** argv, const std::string& build_id);

// The build every rank must share: the sources' version and the compiler.
std::string FieldBuildId();

}  // namespace lumvera
