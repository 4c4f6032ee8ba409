// Looking at an output path's directory before anything is written there.
#include "tools/lumvera_run/output_paths.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace lumvera {

// Tries three checks in turn and returns the first that fails: the path is an existing directory,
// its parent directory is missing, or the process may not write in that parent.
std::string OutputPathProblem(const std::string& option, const std::string& path) {
  namespace fs = std::filesystem;
  std::error_code failed;
  const fs::path target(path);
  if (fs::is_directory(target, failed))
    return option + " " + path + ": is a directory; name a file to write";
  // A bare name such as "x.svg" has no parent path, so the current directory is checked instead.
  const fs::path parent = target.has_parent_path() ? target.parent_path() : fs::path(".");
  if (!fs::is_directory(parent, failed))
    return option + " " + path + ": cannot be written, the directory " + parent.string() +
           " does not exist";
  // errno, set by the failed access call, gives the reason shown in parentheses.
  if (access(parent.c_str(), W_OK) != 0)
    return option + " " + path + ": cannot be written in the directory " + parent.string() + " (" +
           std::strerror(errno) + ")";
  return "";
}

}  // namespace lumvera
