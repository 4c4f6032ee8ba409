// In-place tokens and their conversion to numbers.
#include "text/tokenizer.h"

#include <climits>
#include <cstdlib>
#include <cstring>

char* NextToken(char** cursor, const char* separators) {
  if (cursor == nullptr || *cursor == nullptr) return nullptr;
  if (separators == nullptr) separators = "";
  char* start = *cursor + std::strspn(*cursor, separators);
  if (*start == '\0') return nullptr;
  char* end = start + std::strcspn(start, separators);
  if (*end != '\0') *end++ = '\0';
  *cursor = end;
  return start;
}

float TokenToFloat(const char* text) { return static_cast<float>(std::strtod(text, nullptr)); }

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
