// The MPI launcher that --mpi names, checked before the field is started
// through it.
#pragma once

#include <string>

namespace lumvera {

// The launcher's program: the first blank-separated word of its command.
std::string FirstWord(const std::string& command);

// Whether the launcher's program can be run: a path that is executable, or a
// name found so on PATH.
bool LauncherFound(const std::string& command);

}  // namespace lumvera
