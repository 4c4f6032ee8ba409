// printf's digits through std::to_chars, which promises them for a given precision, and
// strtod's reading through std::from_chars where the text is a plain decimal number.
#include "text/number_text.h"

#include <charconv>
#include <cstdlib>
#include <cstring>

namespace lumvera {

namespace {

char* Finish(std::to_chars_result result) {
  *result.ptr = '\0';
  return result.ptr;
}

char* WithPrecision(char* out, double value, int precision, std::chars_format format) {
  if (precision < 0) precision = 6;
  if (precision > NUMBER_TEXT_MAX_PRECISION) precision = NUMBER_TEXT_MAX_PRECISION;
  return Finish(std::to_chars(out, out + NUMBER_TEXT_SIZE - 1, value, format, precision));
}

bool IsSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Where from_chars reads exactly as strtod does: an optional minus and a decimal digit or
// point. A plus sign, a hexadecimal number, an infinity or a NaN is left to strtod.
const char* PlainDecimalStart(const char* text) {
  const char* start = text;
  while (IsSpace(*start)) ++start;
  const char* digits = start + (*start == '-' ? 1 : 0);
  if (*digits == '.' || (*digits >= '1' && *digits <= '9')) return start;
  if (*digits == '0' && digits[1] != 'x' && digits[1] != 'X') return start;
  return nullptr;
}

template <typename T>
bool ReadPlainDecimal(const char* text, T& value, const char** end) {
  const char* start = PlainDecimalStart(text);
  if (start == nullptr) return false;
  // Out of range (or a lone point) is strtod's to judge.
  std::from_chars_result result = std::from_chars(start, start + std::strlen(start), value);
  if (result.ec != std::errc()) return false;
  if (end != nullptr) *end = result.ptr;
  return true;
}

void ReadWithCLibrary(const char* text, char** stop, double& value) {
  value = std::strtod(text, stop);
}

void ReadWithCLibrary(const char* text, char** stop, float& value) {
  value = std::strtof(text, stop);
}

// from_chars where it reads as the C library does, the C library itself elsewhere.
template <typename T>
T ReadPrefix(const char* text, const char** end) {
  T value = 0;
  if (ReadPlainDecimal(text, value, end)) return value;
  char* stop = nullptr;
  ReadWithCLibrary(text, &stop, value);
  if (end != nullptr) *end = stop;
  return value;
}

}  // namespace

char* WriteGeneral(char* out, double value, int precision) {
  return WithPrecision(out, value, precision, std::chars_format::general);
}

char* WriteScientific(char* out, double value, int precision) {
  return WithPrecision(out, value, precision, std::chars_format::scientific);
}

char* WriteFixed(char* out, float value, int precision) {
  // A float never has more than 39 digits before the point, so the text fits.
  return WithPrecision(out, value, precision, std::chars_format::fixed);
}

char* WriteUnsigned(char* out, unsigned long value) {
  return Finish(std::to_chars(out, out + NUMBER_TEXT_SIZE - 1, value));
}

double ReadDoublePrefix(const char* text, const char** end) {
  return ReadPrefix<double>(text, end);
}

float ReadFloatPrefix(const char* text, const char** end) { return ReadPrefix<float>(text, end); }

}  // namespace lumvera
