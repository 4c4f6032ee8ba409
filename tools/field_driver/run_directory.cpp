// The private working directory of a run and the environment file in it.
#include "tools/field_driver/run_directory.h"

#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "field/progress_report.h"
#include "mpi/launcher_switch.h"
#include "tools/field_driver/scene_modules.h"

namespace lumvera {

// Sets path only once mkdtemp succeeds; when the link then fails, the directory is removed again,
// but path still holds its name.
bool MakeRunDirectory(const std::string& user_directory, std::string& path, std::string& error) {
  const char* base = std::getenv("TMPDIR");
  // An empty TMPDIR counts as unset, so the pattern never becomes "/lumvera-run.XXXXXX" at the
  // root.
  const std::string parent = (base != nullptr && *base != '\0') ? base : "/tmp";
  std::string pattern = parent + "/lumvera-run.XXXXXX";
  // mkdtemp replaces the six X characters in place, so pattern then holds the name of the
  // directory it created.
  if (mkdtemp(pattern.data()) == nullptr) {
    error = "cannot make a working directory in " + parent + " (" + std::strerror(errno) + ")";
    return false;
  }
  path = pattern;
  const std::string link = path + "/" + USER_DIRECTORY_LINK;
  // The link stores user_directory exactly as given, so a relative one would be resolved from
  // inside the run directory.
  if (symlink(user_directory.c_str(), link.c_str()) != 0) {
    error = "cannot make the link " + link + " (" + std::strerror(errno) + ")";
    RemoveRunDirectory(path);
    return false;
  }
  return true;
}

void RemoveRunDirectory(const std::string& path) {
  std::error_code ignored;
  // Errors are swallowed, so removal is best effort; remove_all deletes the link itself without
  // following it, so the user's directory stays.
  std::filesystem::remove_all(path, ignored);
}

std::string RunEnvironmentText(const std::string& lumvera_path, bool progress,
                               const std::string& launcher) {
  // A program path with blanks is one word when quoted.
  std::string program = lumvera_path.find_first_of(" \t") == std::string::npos
                            ? lumvera_path
                            : "\"" + lumvera_path + "\"";
  // Big chunks: a canopy of many faces goes over in few hand-overs.
  std::string switches = progress ? std::string(PROGRESS_SWITCH) + " " : "";
  // The launcher switch and its quoted value go before the progress switch, and both go before the
  // specification file name.
  if (!launcher.empty())
    switches = std::string(LAUNCHER_SWITCH) + " \"" + launcher + "\" " + switches;
  return "executable: " + program + " " + switches + RUN_SPECIFICATION_FILE + "\n" +
         "communication type: files 100000\n"
         "turtle position: %f %f %f\n"
         "turtle heading: %f %f %f\n"
         "turtle left: %f %f %f\n"
         "turtle up: %f %f %f\n"
         "interpreted modules: " +
         ORGAN_MODULE_SYMBOL + "\n";
}

// The stream state is checked after close, so a failed open, write or final flush all report
// false; an existing file is truncated.
bool WriteTextFile(const std::string& path, const std::string& text, std::string& error) {
  std::ofstream file(path, std::ios::binary);
  file << text;
  file.close();
  if (!file) {
    error = "cannot write " + path;
    return false;
  }
  return true;
}

}  // namespace lumvera
