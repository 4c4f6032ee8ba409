// The MPI launcher that --mpi names.
#include "tools/field_driver/mpi_launcher.h"

#include <unistd.h>

#include <cstdlib>

namespace lumvera {

// Leading blanks and tabs are skipped, so "  mpirun -np 4" gives "mpirun"; an empty or all-blank
// command gives "".
std::string FirstWord(const std::string& command) {
  const std::size_t start = command.find_first_not_of(" \t");
  if (start == std::string::npos) return "";
  const std::size_t end = command.find_first_of(" \t", start);
  return command.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

bool LauncherFound(const std::string& command) {
  const std::string program = FirstWord(command);
  if (program.empty()) return false;
  // A word containing a slash is tested as a path and is not searched for on PATH.
  if (program.find('/') != std::string::npos) return access(program.c_str(), X_OK) == 0;
  const char* path = std::getenv("PATH");
  std::string rest = path != nullptr ? path : "/usr/bin:/bin";
  for (std::size_t from = 0; from <= rest.size();) {
    std::size_t colon = rest.find(':', from);
    if (colon == std::string::npos) colon = rest.size();
    // An empty PATH entry stands for the current directory. Because the loop runs while `from <=
    // size`, "/usr/bin:" tries "/usr/bin" and then ".".
    const std::string directory = colon > from ? rest.substr(from, colon - from) : ".";
    if (access((directory + "/" + program).c_str(), X_OK) == 0) return true;
    from = colon + 1;
  }
  return false;
}

}  // namespace lumvera
