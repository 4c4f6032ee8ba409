// The library's message helpers: every message starts with the link's process name
// and " - ", on the standard error stream.
#include <cstdarg>
#include <cstring>

#include "comm/communication.h"

namespace lumvera {

void CommMessage(const CommLink& link, const char* format, ...) {
  std::fprintf(stderr, "%s - ", link.process_name);
  va_list arguments;
  va_start(arguments, format);
  std::vfprintf(stderr, format, arguments);
  va_end(arguments);
}

void CommVerbose(const CommLink& link, const env_field* connection, const char* format, ...) {
  if (connection == nullptr || !connection->verbose) return;
  std::fprintf(stderr, "%s - ", link.process_name);
  va_list arguments;
  va_start(arguments, format);
  std::vfprintf(stderr, format, arguments);
  va_end(arguments);
}

void SetProcessName(CommLink& link, const char* path) {
  char* name_out = link.process_name;
  if (path == nullptr) {
    std::snprintf(name_out, sizeof link.process_name, "%s", "field");
    return;
  }
  const char* slash = std::strrchr(path, '/');
  const char* name = slash != nullptr ? slash + 1 : path;
  std::size_t length = std::strlen(name);
  if (length > MAX_PROCESS_NAME) length = MAX_PROCESS_NAME;
  // The name may already be the link's own.
  std::memmove(name_out, name, length);
  name_out[length] = '\0';
}

}  // namespace lumvera
