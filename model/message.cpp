// The "Lumvera - " message helper.
#include "model/message.h"

#include <cstdarg>
#include <cstdio>

namespace lumvera {

void LumveraMessage(const char* format, ...) {
  std::fprintf(stderr, "%s - ", PROGRAM_NAME);
  va_list args;
  va_start(args, format);
  std::vfprintf(stderr, format, args);
  va_end(args);
}

}  // namespace lumvera
