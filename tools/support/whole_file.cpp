// A file written to a temporary name and renamed over its target once it is complete.
#include "tools/support/whole_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/platform.h"

namespace lumvera {

namespace {

// Builds the error suffix: a space, then the text std::strerror gives for the code, in
// parentheses.
std::string Reason(int code) { return std::string(" (") + std::strerror(code) + ")"; }

}  // namespace

std::string TemporaryPathBeside(const std::string& path) {
  return path + "." + std::to_string(PlatformProcessId()) + ".tmp";
}

bool WriteWholeFile(const std::string& path, const std::string& text, std::string& error,
                    const WholeFileCheck& check) {
  const std::string temporary = TemporaryPathBeside(path);
  std::FILE* file = std::fopen(temporary.c_str(), "wb");
  if (file == nullptr) {
    error = "cannot write " + path + Reason(errno);
    return false;
  }
  const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
  // errno is saved straight after fwrite because fclose may change it; a short write reports this
  // saved code, while a failed close reports errno as fclose left it.
  const int write_code = errno;
  const bool closed = std::fclose(file) == 0;
  if (!written || !closed) {
    error = "cannot write " + path + Reason(written ? errno : write_code);
    // The half-written temporary is removed so nothing is left beside the target.
    std::remove(temporary.c_str());
    return false;
  }
  // The check runs only after the file is closed, so it sees every byte; on refusal the check's
  // own message stays in error.
  if (check && !check(temporary, error)) {
    std::remove(temporary.c_str());
    return false;
  }
  // Only this call touches the target, so any failure before it leaves the target as it was.
  if (!PlatformReplaceFile(temporary.c_str(), path.c_str())) {
    error = "cannot write " + path + Reason(errno);
    std::remove(temporary.c_str());
    return false;
  }
  return true;
}

}  // namespace lumvera
