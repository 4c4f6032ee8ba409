// In-place tokens and their conversion to numbers.
#include "text/tokenizer.h"

#include <climits>
#include <cstdlib>
#include <cstring>

#include "text/number_text.h"

namespace lumvera {

char* NextToken(char** cursor, const char* separators) {
  if (cursor == nullptr || *cursor == nullptr) return nullptr;
  if (separators == nullptr) separators = "";
  char* start = *cursor;
  char* end = nullptr;
  if (separators[0] != '\0' && separators[1] == '\0') {
    // One separator, as the link's lines have: a plain scan and strchr cost less than
    // the general set matching of strspn and strcspn, once per line of a big step.
    while (*start == separators[0]) ++start;
    if (*start == '\0') return nullptr;
    end = std::strchr(start, separators[0]);
    if (end == nullptr) end = start + std::strlen(start);
  } else {
    start += std::strspn(start, separators);
    if (*start == '\0') return nullptr;
    end = start + std::strcspn(start, separators);
  }
  if (*end != '\0') *end++ = '\0';
  *cursor = end;
  return start;
}

float TokenToFloat(const char* text) { return static_cast<float>(ReadDoublePrefix(text, nullptr)); }

long TokenToLong(const char* text) {
  // strtol already clamps to LONG_MIN..LONG_MAX where atol would be undefined.
  return std::strtol(text, nullptr, 10);
}

int TokenToInt(const char* text) {
  long value = TokenToLong(text);
  if (value > INT_MAX) return INT_MAX;
  if (value < INT_MIN) return INT_MIN;
  return static_cast<int>(value);
}

}  // namespace lumvera
