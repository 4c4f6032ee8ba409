// Lumvera-mpi becoming its MPI launcher.
#include "mpi/launcher.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "field/field_messages.h"
#include "model/message.h"
#include "mpi/launcher_switch.h"

namespace lumvera {

namespace {

// Splits the launcher's command into words at spaces and tabs only, dropping empty words, so
// "mpirun  -n 4" gives "mpirun", "-n" and "4"; quotes are kept as ordinary characters.
std::vector<std::string> Words(const char* text) {
  std::vector<std::string> words;
  std::string word;
  for (const char* c = text;; ++c) {
    if (*c == '\0' || *c == ' ' || *c == '\t') {
      if (!word.empty()) words.push_back(word);
      word.clear();
      // The terminator flushes the last word before the loop returns, so a command with no
      // trailing blank still yields its final word.
      if (*c == '\0') return words;
    } else {
      word += *c;
    }
  }
}

}  // namespace

bool StartThroughLauncher(int argc, char** argv) {
  // The scan starts after the program's own name, and the first occurrence of the switch is the
  // one used.
  int at = 1;
  while (at < argc && std::strcmp(argv[at], LAUNCHER_SWITCH) != 0) ++at;
  if (at >= argc) return false;
  // A switch given as the last argument has no command after it and is treated like an empty
  // command.
  std::vector<std::string> words = at + 1 < argc ? Words(argv[at + 1]) : std::vector<std::string>{};
  if (words.empty()) {
    LumveraMessage(StandardErrorSink(), MessageLevel::WARNING, "%s needs the launcher's command.\n",
                   LAUNCHER_SWITCH);
    return true;
  }
  // The ranks run this very program, by a path that does not depend on PATH.
  std::error_code failed;
  // When the link cannot be read, the fallback is argv[0] as typed.
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", failed);
  words.push_back(failed ? std::string(argv[0]) : self.string());
  // Everything but the switch and its command follows the program's path, in the original order.
  for (int i = 1; i < argc; ++i) {
    if (i != at && i != at + 1) words.push_back(argv[i]);
  }
  std::vector<char*> line;
  // execvp needs writable char pointers ending in a null; they point into `words`, which is not
  // changed again before the call.
  for (std::string& word : words) line.push_back(word.data());
  line.push_back(nullptr);
  execvp(line[0], line.data());
  // execvp returns only on failure, so reaching this line means the launcher did not start, and
  // errno says why.
  LumveraMessage(StandardErrorSink(), MessageLevel::WARNING,
                 "cannot start the MPI launcher %s (%s).\n", line[0], std::strerror(errno));
  return true;
}

}  // namespace lumvera
