// Copying the specification file into the private working directory. The field splits
// lines and words exactly as done here, so only the file name of a directive moves.
#include "tools/lumvera_run/specification_copy.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "field/specification_file.h"

namespace {

// Separators of a directive's name and of its arguments.
constexpr const char* NAME_SEPARATORS = "\t:";
constexpr const char* ARGUMENT_SEPARATORS = ",; \t:\n";

bool IsOneOf(char c, const char* set) { return c != '\0' && std::strchr(set, c) != nullptr; }

}  // namespace

std::string SpecificationFileName(const std::string& line) {
  std::size_t i = 0;
  while (i < line.size() && IsOneOf(line[i], NAME_SEPARATORS)) ++i;
  std::size_t name_start = i;
  while (i < line.size() && !IsOneOf(line[i], NAME_SEPARATORS)) ++i;
  if (i == line.size()) return "";
  const std::string name = line.substr(name_start, i - name_start);
  if (name != "obstacles" && name != "sky file") return "";
  ++i;
  while (i < line.size() && IsOneOf(line[i], ARGUMENT_SEPARATORS)) ++i;
  std::size_t start = i;
  while (i < line.size() && !IsOneOf(line[i], ARGUMENT_SEPARATORS)) ++i;
  return line.substr(start, i - start);
}

std::string RelinkSpecificationLine(const std::string& line, const std::string& prefix) {
  std::size_t i = 0;
  while (i < line.size() && IsOneOf(line[i], NAME_SEPARATORS)) ++i;
  std::size_t name_start = i;
  while (i < line.size() && !IsOneOf(line[i], NAME_SEPARATORS)) ++i;
  if (i == line.size()) return line;  // no separator: the line is no directive with a file
  const std::string name = line.substr(name_start, i - name_start);
  if (name != "obstacles" && name != "sky file") return line;
  ++i;
  while (i < line.size() && IsOneOf(line[i], ARGUMENT_SEPARATORS)) ++i;
  if (i == line.size() || line[i] == '/') return line;  // no name, or an absolute one
  return line.substr(0, i) + prefix + "/" + line.substr(i);
}

bool CopySpecificationFile(const std::string& source, const std::string& target,
                           const std::string& prefix, std::string& error) {
  std::FILE* in = std::fopen(source.c_str(), "r");
  if (in == nullptr) {
    error = "cannot open the specification file " + source + " (" + std::strerror(errno) + ")";
    return false;
  }
  std::FILE* out = std::fopen(target.c_str(), "w");
  if (out == nullptr) {
    error = "cannot write " + target + " (" + std::strerror(errno) + ")";
    std::fclose(in);
    return false;
  }
  char piece[SPECIFICATION_LINE_SIZE];
  int line_number = 0;
  bool line_start = true;
  bool ok = true;
  while (ok && std::fgets(piece, sizeof piece, in) != nullptr) {
    if (line_start) ++line_number;
    std::string text = piece;
    line_start = !text.empty() && text.back() == '\n';
    std::string relinked = RelinkSpecificationLine(text, prefix);
    // The field would split a longer line and read its file name in two pieces. (A
    // piece that is already split grows past the limit whenever it is relinked.)
    if (relinked.size() >= static_cast<std::size_t>(SPECIFICATION_LINE_SIZE)) {
      error = source + ": line " + std::to_string(line_number) +
              ": the file name is too long to be reached from the working directory";
      ok = false;
      break;
    }
    // Lumvera would go on without a file it cannot open, and light another scene than
    // the user meant.
    const std::string named = SpecificationFileName(text);
    std::FILE* probe = named.empty() ? nullptr : std::fopen(named.c_str(), "r");
    if (!named.empty() && probe == nullptr) {
      error = source + ": line " + std::to_string(line_number) + ": cannot open " + named + " (" +
              std::strerror(errno) + "); names are relative to the directory lumvera-run is started in";
      ok = false;
      break;
    }
    if (probe != nullptr) std::fclose(probe);
    ok = std::fputs(relinked.c_str(), out) >= 0;
  }
  if (ok && std::ferror(in)) {
    error = "cannot read the specification file " + source;
    ok = false;
  }
  std::fclose(in);
  if (std::fclose(out) != 0 && ok) {
    error = "cannot write " + target;
    ok = false;
  }
  return ok;
}
