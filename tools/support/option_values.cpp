// Reading the values of the tools' command-line options.
#include "tools/support/option_values.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace lumvera {

bool ParseWholeNumber(const char* text, long low, long high, long& value) {
  char* end = nullptr;
  // errno is cleared first, so ERANGE can only come from this strtol call.
  errno = 0;
  long number = std::strtol(text, &end, 10);
  // Both bounds are inclusive. An empty string fails through end == text, "19x" and "1e2" fail on
  // the leftover characters, and overflow fails through ERANGE. value is written only on success.
  if (end == text || *end != '\0' || errno == ERANGE || number < low || number > high) return false;
  value = number;
  return true;
}

bool TakeWholeNumber(const std::string& name, const char* text, long low, long high, int& value,
                     std::string& error) {
  long number = 0;
  if (!ParseWholeNumber(text, low, high, number)) {
    // Only this message is produced here; the option's name comes from the caller.
    error = name + " needs a whole number from " + std::to_string(low) + " to " +
            std::to_string(high) + ", not '" + text + "'";
    return false;
  }
  value = static_cast<int>(number);
  return true;
}

bool ParseNumberPair(const char* text, double& first, double& second) {
  char* end = nullptr;
  first = std::strtod(text, &end);
  // The first number must be followed directly by ','. So "30;180" fails here, and so does ",180",
  // since strtod then reads nothing.
  if (end == text || *end != ',') return false;
  const char* rest = end + 1;
  second = std::strtod(rest, &end);
  // The second number must end the text, which rejects "30," and "30,180,1".
  if (end == rest || *end != '\0') return false;
  // strtod accepts "inf" and "nan", so finiteness is checked last. first and second are already
  // overwritten even when this returns false.
  return std::isfinite(first) && std::isfinite(second);
}

void SplitOption(const char* argument, std::string& name, const char*& inline_value) {
  name = argument;
  inline_value = nullptr;
  const std::size_t equals = name.find('=');
  if (equals != std::string::npos) {
    // inline_value points into argument itself, just past the first '=', so it stays valid only as
    // long as argument does.
    inline_value = argument + equals + 1;
    name.resize(equals);
  }
}

bool TakeOptionValue(int argc, const char* const* argv, int& i, const char* inline_value,
                     const char*& value, std::string& error) {
  if (inline_value != nullptr) {
    value = inline_value;
    return true;
  }
  if (i + 1 >= argc) {
    error = std::string("option ") + argv[i] + " needs a value";
    return false;
  }
  // i is advanced only here, so the caller's loop skips the word it has just used as the value.
  value = argv[++i];
  return true;
}

}  // namespace lumvera
