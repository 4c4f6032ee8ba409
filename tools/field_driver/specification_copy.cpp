// Copying the specification file into the private working directory. The line is split
// by the field's own tokenizer and directive table, so only the file name of a
// directive moves.
#include "tools/field_driver/specification_copy.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "field/specification_file.h"

namespace lumvera {

namespace {

// Where the file name of a directive that names one starts in line, or npos.
std::size_t FileNameStart(const std::string& line) {
  std::string text = line;
  char* cursor = text.data();
  const char* name = NextToken(&cursor, NAME_SEPARATORS);
  if (name == nullptr) return std::string::npos;
  const int index = FindDirective(name);
  if (index < 0 || !DIRECTIVES[index].names_file) return std::string::npos;
  const char* file = NextToken(&cursor, SEPARATORS_A);
  return file == nullptr ? std::string::npos : static_cast<std::size_t>(file - text.data());
}

}  // namespace

std::string SpecificationFileName(const std::string& line) {
  const std::size_t start = FileNameStart(line);
  if (start == std::string::npos) return "";
  return line.substr(start, line.find_first_of(SEPARATORS_A, start) - start);
}

std::string RelinkSpecificationLine(const std::string& line, const std::string& prefix) {
  const std::size_t start = FileNameStart(line);
  if (start == std::string::npos || line[start] == '/') return line;  // none, or an absolute one
  return line.substr(0, start) + prefix + "/" + line.substr(start);
}

bool SpecificationCopyText(const std::string& source, const std::string& prefix,
                           const std::string& appended, std::string& text, std::string& error) {
  std::FILE* in = std::fopen(source.c_str(), "r");
  if (in == nullptr) {
    error = "cannot open the specification file " + source + " (" + std::strerror(errno) + ")";
    return false;
  }
  text.clear();
  // Lumvera has no comments: it would report every comment line as an unknown directive.
  SpecificationLines lines{in, true};
  char piece[SPECIFICATION_LINE_SIZE];
  bool ok = true;
  bool ends_line = true;
  while (ok && NextSpecificationPiece(lines, piece)) {
    const std::string line = "line " + std::to_string(lines.line_number);
    const std::string read = piece;
    ends_line = !read.empty() && read.back() == '\n';
    std::string relinked = prefix.empty() ? read : RelinkSpecificationLine(read, prefix);
    // The field would split a longer line and read its file name in two pieces. (A
    // piece that is already split grows past the limit whenever it is relinked.)
    if (relinked.size() >= static_cast<std::size_t>(SPECIFICATION_LINE_SIZE)) {
      error = source + ": " + line +
              ": the file name is too long to be reached from the working directory";
      ok = false;
      break;
    }
    // Lumvera would go on without a file it cannot open, and light another scene than
    // the user meant.
    const std::string named = SpecificationFileName(read);
    std::FILE* probe = named.empty() ? nullptr : std::fopen(named.c_str(), "r");
    if (!named.empty() && probe == nullptr) {
      error = source + ": " + line + ": cannot open " + named + " (" + std::strerror(errno) +
              "); names are relative to the directory lumvera-run is started in";
      ok = false;
      break;
    }
    if (probe != nullptr) std::fclose(probe);
    text += relinked;
  }
  if (ok && std::ferror(in)) {
    error = "cannot read the specification file " + source;
    ok = false;
  }
  std::fclose(in);
  if (ok && !appended.empty()) text += (ends_line ? "" : "\n") + appended;
  return ok;
}

bool CopySpecificationFile(const std::string& source, const std::string& target,
                           const std::string& prefix, const std::string& appended,
                           std::string& error) {
  std::string text;
  if (!SpecificationCopyText(source, prefix, appended, text, error)) return false;
  std::FILE* out = std::fopen(target.c_str(), "w");
  if (out == nullptr) {
    error = "cannot write " + target + " (" + std::strerror(errno) + ")";
    return false;
  }
  bool ok = std::fputs(text.c_str(), out) >= 0;
  if (std::fclose(out) != 0) ok = false;
  if (!ok) error = "cannot write " + target;
  return ok;
}

}  // namespace lumvera
