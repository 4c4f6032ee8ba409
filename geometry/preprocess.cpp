// Runs `cc -E` on a file without a shell: the file name is one argument, and
// the preprocessor's standard output goes straight into the temporary file.
#include "geometry/preprocess.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#ifdef _WIN32
#include <io.h>
#include <process.h>
#include <windows.h>

#include <cstdint>
#else
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

extern char** environ;

namespace lumvera {

namespace {

// A name starting with '-' would be taken for an option, so it is read
// relative to the current directory instead.
std::string FileArgument(const char* name) {
  std::string argument = name;
  if (argument[0] == '-') argument.insert(0, "./");
  return argument;
}

}  // namespace

#ifndef _WIN32

constexpr const char* TEMPLATE = "/tmp/scene.XXXXXX";

bool PreprocessFile(const char* name, char tmpfile[PREPROCESSED_NAME_SIZE]) {
  std::snprintf(tmpfile, PREPROCESSED_NAME_SIZE, "%s", TEMPLATE);
  const int fd = mkstemp(tmpfile);
  if (fd < 0) {
    std::fprintf(stderr, "Cannot create the temporary file %s.\n", TEMPLATE);
    return false;
  }
  // "-x c": the file is C source to the preprocessor whatever its extension.
  std::string argument = FileArgument(name);
  char arg0[] = "cc";
  char arg1[] = "-E";
  char arg2[] = "-x";
  char arg3[] = "c";
  char* argv[] = {arg0, arg1, arg2, arg3, argument.data(), nullptr};

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fd, STDOUT_FILENO);
  pid_t pid = 0;
  const int error = posix_spawnp(&pid, "cc", &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  close(fd);
  if (error != 0) {
    std::fprintf(stderr, "Cannot run the C preprocessor cc on %s: %s.\n", name,
                 std::strerror(error));
    std::remove(tmpfile);
    return false;
  }
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) break;
  }
  return true;
}

#else

// Windows: the CRT's spawn with the preprocessor's output on our own
// standard output handle for the time it runs.
bool PreprocessFile(const char* name, char tmpfile[PREPROCESSED_NAME_SIZE]) {
  // Windows has no /tmp: the file goes into the user's temporary directory.
  char directory[PREPROCESSED_NAME_SIZE - 16];
  const DWORD length = GetTempPathA(sizeof directory, directory);
  if (length == 0 || length >= sizeof directory) std::snprintf(directory, sizeof directory, ".\\");
  const std::string pattern = std::string(directory) + "scene.XXXXXX";
  std::snprintf(tmpfile, PREPROCESSED_NAME_SIZE, "%s", pattern.c_str());
  if (_mktemp_s(tmpfile, PREPROCESSED_NAME_SIZE) != 0) {
    std::fprintf(stderr, "Cannot create the temporary file %s.\n", pattern.c_str());
    return false;
  }
  std::FILE* out = std::fopen(tmpfile, "wb");
  if (out == nullptr) {
    std::fprintf(stderr, "Cannot create the temporary file %s.\n", tmpfile);
    return false;
  }
  // Windows file names hold no '"', so quoting keeps the name one argument.
  const std::string argument = "\"" + FileArgument(name) + "\"";
  std::fflush(stdout);
  const int saved = _dup(1);
  _dup2(_fileno(out), 1);
  const intptr_t rc = _spawnlp(_P_WAIT, "cc", "cc", "-E", "-x", "c", argument.c_str(), nullptr);
  _dup2(saved, 1);
  _close(saved);
  std::fclose(out);
  if (rc == -1) {
    std::fprintf(stderr, "Cannot run the C preprocessor cc on %s.\n", name);
    std::remove(tmpfile);
    return false;
  }
  return true;
}

#endif

}  // namespace lumvera
