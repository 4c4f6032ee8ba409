// A tool's options as one table: each row names an option, its value and its help, and
// reads it. The command-line reader, the usage text and the suggestion for a mistyped
// option all come from the rows, as the specification file's directives come from theirs.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace lumvera {

template <typename Options>
struct OptionRow {
  const char* name;   // "--steps"
  const char* value;  // the value's placeholder ("N", "FILE"); null for a switch
  const char* help;   // its lines joined by '\n'
  // Reads the option (value null for a switch) into options; false with a message.
  bool (*take)(const char* value, Options& options, std::string& error);
  const char* alias = nullptr;  // a second name ("--output" beside "-o")
};

// The usage lines of one option: "  --steps N" (or "  -o FILE, --output FILE") and its help
// from column 24, on the same line when the names and value leave room, else from the next.
std::string OptionUsageLines(const char* name, const char* value, const char* help,
                             const char* alias = nullptr);

template <typename Options, std::size_t N>
std::string OptionUsage(const OptionRow<Options> (&rows)[N]) {
  std::string text;
  for (const OptionRow<Options>& row : rows)
    text += OptionUsageLines(row.name, row.value, row.help, row.alias);
  return text;
}

template <typename Options, std::size_t N>
const OptionRow<Options>* FindOptionRow(const OptionRow<Options> (&rows)[N],
                                        const std::string& name) {
  for (const OptionRow<Options>& row : rows) {
    if (name == row.name || (row.alias != nullptr && name == row.alias)) return &row;
  }
  return nullptr;
}

template <typename Options, std::size_t N>
void AddOptionNames(const OptionRow<Options> (&rows)[N], std::vector<std::string>& names) {
  for (const OptionRow<Options>& row : rows) {
    names.emplace_back(row.name);
    if (row.alias != nullptr) names.emplace_back(row.alias);
  }
}

}  // namespace lumvera
