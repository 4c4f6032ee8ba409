// Breaking a title into lines by its estimated width.
#include "tools/reports/title_lines.h"

#include <cstring>

namespace lumvera {

namespace {

const char* const ELLIPSIS = "\xe2\x80\xa6";

// The em share of one character whose first byte is c: above the widths of DejaVu Sans,
// the widest of the usual sans-serif fonts, for its kind.
double CharacterWidth(unsigned char c) {
  if (c >= 0x80) return 1.0;
  if (std::strchr("iljtfI.,:;'|!() []", c) != nullptr) return 0.45;
  if (std::strchr("mwMW@%", c) != nullptr) return 1.05;
  if (c >= 'A' && c <= 'Z') return 0.8;
  return 0.68;
}

bool Continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// The longest start of text (whole characters) that fits width, breaking where a line may.
std::size_t FittingLength(const std::string& text, double width, double font_size) {
  double used = 0;
  std::size_t fits = 0, last_break = 0;
  for (std::size_t i = 0; i < text.size();) {
    std::size_t next = i + 1;
    while (next < text.size() && Continuation(text[next])) ++next;
    used += CharacterWidth(static_cast<unsigned char>(text[i])) * font_size;
    if (used > width) break;
    fits = next;
    if (text[i] == ' ' || text[i] == '/') last_break = next;
    i = next;
  }
  if (fits == text.size()) return fits;
  return last_break > 0 ? last_break : fits;
}

std::string TrimEnd(std::string line) {
  while (!line.empty() && line.back() == ' ') line.pop_back();
  return line;
}

}  // namespace

double TextWidth(const std::string& text, double font_size) {
  double width = 0;
  for (char c : text)
    if (!Continuation(c)) width += CharacterWidth(static_cast<unsigned char>(c)) * font_size;
  return width;
}

std::vector<std::string> TitleLines(const std::string& text, double width, double font_size,
                                    int max_lines) {
  std::vector<std::string> lines;
  std::string rest = text;
  while (!rest.empty() && static_cast<int>(lines.size()) < max_lines) {
    const bool last = static_cast<int>(lines.size()) + 1 == max_lines;
    if (TextWidth(rest, font_size) <= width) {
      lines.push_back(rest);
      return lines;
    }
    if (last) {
      const double room = width - TextWidth(ELLIPSIS, font_size);
      std::size_t fits = 0;
      for (double used = 0; fits < rest.size();) {
        std::size_t next = fits + 1;
        while (next < rest.size() && Continuation(rest[next])) ++next;
        used += CharacterWidth(static_cast<unsigned char>(rest[fits])) * font_size;
        if (used > room) break;
        fits = next;
      }
      lines.push_back(TrimEnd(rest.substr(0, fits)) + ELLIPSIS);
      return lines;
    }
    std::size_t fits = FittingLength(rest, width, font_size);
    if (fits == 0) fits = 1;
    while (fits < rest.size() && Continuation(rest[fits])) ++fits;
    lines.push_back(TrimEnd(rest.substr(0, fits)));
    rest = rest.substr(fits);
    while (!rest.empty() && rest.front() == ' ') rest.erase(0, 1);
  }
  return lines;
}

}  // namespace lumvera
