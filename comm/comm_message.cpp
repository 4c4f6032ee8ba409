// The library's process name and its message helpers: every message starts with
// the process name and " - ", on the standard error stream.
#include <cstdarg>
#include <cstring>

#include "comm/communication.h"

namespace lumvera {

char process_name[MAX_PROCESS_NAME + 1] = "";

void CommMessage(const char* format, ...) {
  std::fprintf(stderr, "%s - ", process_name);
  va_list arguments;
  va_start(arguments, format);
  std::vfprintf(stderr, format, arguments);
  va_end(arguments);
}

void CommVerbose(const env_field* connection, const char* format, ...) {
  if (connection == nullptr || !connection->verbose) return;
  std::fprintf(stderr, "%s - ", process_name);
  va_list arguments;
  va_start(arguments, format);
  std::vfprintf(stderr, format, arguments);
  va_end(arguments);
}

void SetProcessName(const char* path) {
  if (path == nullptr) {
    std::snprintf(process_name, sizeof process_name, "%s", "field");
    return;
  }
  const char* slash = std::strrchr(path, '/');
  const char* name = slash != nullptr ? slash + 1 : path;
  std::size_t length = std::strlen(name);
  if (length > MAX_PROCESS_NAME) length = MAX_PROCESS_NAME;
  // The name may already be process_name itself.
  std::memmove(process_name, name, length);
  process_name[length] = '\0';
}

}  // namespace lumvera
