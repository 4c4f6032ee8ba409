// Strict decimal numbers read without a locale, and quoting for messages.
#include "tools/sun/text_fields.h"

#include <cmath>

#include "text/number_text.h"

namespace lumvera {

namespace {

constexpr std::size_t QUOTED_MAX_LENGTH = 60;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Skips digits from i; true when there was at least one.
bool SkipDigits(std::string_view text, std::size_t& i) {
  const std::size_t start = i;
  while (i < text.size() && IsDigit(text[i])) ++i;
  return i > start;
}

}  // namespace

bool ReadDecimal(std::string_view text, double& value) {
  std::size_t i = 0;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  const bool whole = SkipDigits(text, i);
  bool fraction = false;
  if (i < text.size() && text[i] == '.') {
    ++i;
    fraction = SkipDigits(text, i);
  }
  if (!whole && !fraction) return false;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    if (!SkipDigits(text, i)) return false;
  }
  if (i != text.size()) return false;
  // The shape is checked; the conversion is the text library's, which needs no locale.
  const std::string copy(text);
  const double number = ReadDoublePrefix(copy.c_str(), nullptr);
  if (!std::isfinite(number)) return false;
  value = number;
  return true;
}

std::string Quoted(std::string_view text) {
  if (text.size() <= QUOTED_MAX_LENGTH) return "\"" + std::string(text) + "\"";
  return "\"" + std::string(text.substr(0, QUOTED_MAX_LENGTH)) + "...\"";
}

std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

}  // namespace lumvera
