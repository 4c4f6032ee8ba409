// Runs `cc -E` on a file without a shell: the file name is one argument, and
// the preprocessor's standard output goes straight into the temporary file.
#include "platform/preprocess.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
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
std::string FileArgument(const std::string& name) {
  return !name.empty() && name[0] == '-' ? "./" + name : name;
}

// A temporary file's text, read whole; the file is removed.
bool TakeText(const std::string& tmpfile, std::string& text) {
  std::ifstream file(tmpfile, std::ios::binary);
  std::ostringstream contents;
  if (file) contents << file.rdbuf();
  const bool read = file && (file.good() || file.eof());
  file.close();
  std::remove(tmpfile.c_str());
  if (read) text = contents.str();
  return read;
}

// The preprocessor's output, read back whole; the temporary file is removed.
Status ReadBack(const std::string& tmpfile, std::string& text) {
  if (!TakeText(tmpfile, text))
    return Failure(StatusCode::NOT_FOUND, "Cannot open preprocessed data file " + tmpfile + ".");
  return {};
}

// What the preprocessor said, when the caller keeps it; its file is removed.
void TakeDiagnostics(const std::string& errfile, std::string* diagnostics) {
  if (diagnostics == nullptr) return;
  diagnostics->clear();
  TakeText(errfile, *diagnostics);
}

Status PreprocessorFailed(const std::string& name, int exit_status) {
  return Failure(StatusCode::BAD_INPUT, "The C preprocessor cc failed on " + name +
                                            " (exit status " + std::to_string(exit_status) + ").");
}

}  // namespace

#ifndef _WIN32

namespace {

// The temporary directory the user chose, else /tmp.
std::string TemporaryPattern() {
  const char* directory = std::getenv("TMPDIR");
  std::string pattern = directory != nullptr && directory[0] != '\0' ? directory : "/tmp";
  if (pattern.back() != '/') pattern += '/';
  return pattern + "scene.XXXXXX";
}

}  // namespace

Status PreprocessFile(const std::string& name, std::string& text, std::string* diagnostics) {
  const std::string pattern = TemporaryPattern();
  std::string tmpfile = pattern;
  const int fd = mkstemp(tmpfile.data());
  if (fd < 0)
    return Failure(StatusCode::NOT_FOUND, "Cannot create the temporary file " + pattern + ".");
  std::string errfile = pattern;
  const int errfd = diagnostics != nullptr ? mkstemp(errfile.data()) : -1;
  if (diagnostics != nullptr && errfd < 0) {
    close(fd);
    std::remove(tmpfile.c_str());
    return Failure(StatusCode::NOT_FOUND, "Cannot create the temporary file " + pattern + ".");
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
  if (errfd >= 0) posix_spawn_file_actions_adddup2(&actions, errfd, STDERR_FILENO);
  pid_t pid = 0;
  const int error = posix_spawnp(&pid, "cc", &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  close(fd);
  if (errfd >= 0) close(errfd);
  if (error != 0) {
    std::remove(tmpfile.c_str());
    TakeDiagnostics(errfile, diagnostics);
    return Failure(StatusCode::NOT_FOUND, "Cannot run the C preprocessor cc on " + name + ": " +
                                              std::strerror(error) + ".");
  }
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) break;
  }
  TakeDiagnostics(errfile, diagnostics);
  // Half a text would replace every obstacle read so far: a failed run counts for nothing.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::remove(tmpfile.c_str());
    return PreprocessorFailed(name, WIFEXITED(status) ? WEXITSTATUS(status) : -1);
  }
  return ReadBack(tmpfile, text);
}

#else

// Windows: the CRT's spawn with the preprocessor's output on our own
// standard output handle for the time it runs.
Status PreprocessFile(const std::string& name, std::string& text, std::string* diagnostics) {
  char directory[MAX_PATH + 1];
  const DWORD length = GetTempPathA(sizeof directory, directory);
  if (length == 0 || length >= sizeof directory) std::snprintf(directory, sizeof directory, ".\\");
  const std::string pattern = std::string(directory) + "scene.XXXXXX";
  std::string tmpfile = pattern;
  if (_mktemp_s(tmpfile.data(), tmpfile.size() + 1) != 0)
    return Failure(StatusCode::NOT_FOUND, "Cannot create the temporary file " + pattern + ".");
  std::FILE* out = std::fopen(tmpfile.c_str(), "wb");
  if (out == nullptr)
    return Failure(StatusCode::NOT_FOUND, "Cannot create the temporary file " + tmpfile + ".");
  // Made after the first exists, so that the two names differ.
  std::string errfile = pattern;
  std::FILE* err = nullptr;
  if (diagnostics != nullptr) {
    if (_mktemp_s(errfile.data(), errfile.size() + 1) == 0) err = std::fopen(errfile.c_str(), "wb");
    if (err == nullptr) {
      std::fclose(out);
      std::remove(tmpfile.c_str());
      return Failure(StatusCode::NOT_FOUND, "Cannot create the temporary file " + pattern + ".");
    }
  }
  // Windows file names hold no '"', so quoting keeps the name one argument.
  const std::string argument = "\"" + FileArgument(name) + "\"";
  std::fflush(stdout);
  const int saved = _dup(1);
  _dup2(_fileno(out), 1);
  int saved_err = -1;
  if (err != nullptr) {
    std::fflush(stderr);
    saved_err = _dup(2);
    _dup2(_fileno(err), 2);
  }
  const intptr_t rc = _spawnlp(_P_WAIT, "cc", "cc", "-E", "-x", "c", argument.c_str(), nullptr);
  _dup2(saved, 1);
  _close(saved);
  std::fclose(out);
  if (err != nullptr) {
    _dup2(saved_err, 2);
    _close(saved_err);
    std::fclose(err);
    TakeDiagnostics(errfile, diagnostics);
  }
  if (rc == -1) {
    std::remove(tmpfile.c_str());
    return Failure(StatusCode::NOT_FOUND, "Cannot run the C preprocessor cc on " + name + ".");
  }
  if (rc != 0) {
    std::remove(tmpfile.c_str());
    return PreprocessorFailed(name, static_cast<int>(rc));
  }
  return ReadBack(tmpfile, text);
}

#endif

}  // namespace lumvera
