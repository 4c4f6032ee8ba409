// Quoting a CSV cell.
#include "tools/reports/csv_cell.h"

namespace lumvera {

std::string CsvCell(const std::string& text) {
  // A cell without a comma, quote, CR or LF is written as it stands; otherwise it is quoted and
  // each quote doubled, so a"b becomes "a""b".
  if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
  std::string quoted = "\"";
  for (char c : text) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + "\"";
}

}  // namespace lumvera
