// The layout of an option's usage lines.
#include "tools/support/option_table.h"

namespace lumvera {

namespace {

// Where the help starts, as in every tool's usage text.
constexpr std::size_t HELP_COLUMN = 23;

}  // namespace

std::string OptionUsageLines(const char* name, const char* value, const char* help,
                             const char* alias) {
  const std::string with_value = value == nullptr ? "" : std::string(" ") + value;
  std::string line = std::string("  ") + name + with_value;
  if (alias != nullptr) line += std::string(", ") + alias + with_value;
  if (line.size() + 1 > HELP_COLUMN) {
    line += "\n";
    line.append(HELP_COLUMN, ' ');
  } else {
    line.append(HELP_COLUMN - line.size(), ' ');
  }
  for (const char* c = help; *c != '\0'; ++c) {
    line += *c;
    if (*c == '\n') line.append(HELP_COLUMN, ' ');
  }
  return line + "\n";
}

}  // namespace lumvera
