// Sorting and thinning the field's lines.
#include "tools/field_driver/field_messages.h"

#include <cctype>
#include <cstdio>

#include "tools/support/run_say.h"

namespace lumvera {

namespace {

// A progress line is this prefix followed by "<done> of <total> rays.".
constexpr const char* PROGRESS_PREFIX = "Lumvera - progress: ";
constexpr const char* NOTE_PREFIX = "Field process ";
// Beyond this many shapes a line is counted, not remembered.
constexpr std::size_t MOST_SHAPES = 10000;

bool StartsWith(const std::string& text, const char* prefix) {
  return text.compare(0, std::char_traits<char>::length(prefix), prefix) == 0;
}

// The line with every run of digits written "#".
std::string Shape(const std::string& line) {
  // For example, "disk 12 of 340" becomes "disk # of #", so lines that differ only in their
  // numbers share one shape.
  std::string shape;
  for (char c : line) {
    // The cast keeps bytes above 127 out of isdigit's undefined negative range.
    if (std::isdigit(static_cast<unsigned char>(c))) {
      if (shape.empty() || shape.back() != '#') shape += '#';
    } else {
      shape += c;
    }
  }
  return shape;
}

}  // namespace

FieldLine ReadFieldLine(const std::string& line) {
  // A line that matches no prefix keeps the kind a default FieldLine has.
  FieldLine read;
  if (StartsWith(line, RUN_PROGRAM_NAME)) {
    read.kind = FieldLineKind::OWN;
  } else if (StartsWith(line, NOTE_PREFIX)) {
    read.kind = FieldLineKind::NOTE;
  } else if (StartsWith(line, PROGRESS_PREFIX)) {
    unsigned long long done = 0, total = 0;
    char end = 0;
    const char* numbers = line.c_str() + std::char_traits<char>::length(PROGRESS_PREFIX);
    // The %c catches the character right after "rays", and it must be '.': "3 of 10 rays" converts
    // only two items and is not taken as progress.
    if (std::sscanf(numbers, "%llu of %llu rays%c", &done, &total, &end) == 3 && end == '.') {
      read.kind = FieldLineKind::PROGRESS;
      read.done = done;
      read.total = total;
    }
  }
  return read;
}

std::string FilterFieldLine(MessageFilter& filter, const std::string& line, FieldLineKind kind) {
  // Progress is never printed here; notes are dropped when quiet or not wanted; the tool's own
  // lines pass unprefixed and are never counted.
  if (kind == FieldLineKind::PROGRESS ||
      (kind == FieldLineKind::NOTE && (filter.quiet || !filter.notes)))
    return "";
  if (kind == FieldLineKind::OWN) return line + "\n";
  if (filter.cut_floods) {
    const std::string shape = Shape(line);
    auto seen = filter.shapes_seen.find(shape);
    // Once MOST_SHAPES shapes are known, no new shape is added, so every line of an unknown shape
    // is left out.
    if (seen == filter.shapes_seen.end() && filter.shapes_seen.size() < MOST_SHAPES)
      seen = filter.shapes_seen.emplace(shape, 0).first;
    // Only the first LINES_OF_A_SHAPE lines of a shape pass; each later one adds to left_out.
    if (seen == filter.shapes_seen.end() || ++seen->second > LINES_OF_A_SHAPE) {
      ++filter.left_out;
      return "";
    }
  }
  return FIELD_LINE_PREFIX + line + "\n";
}

std::string LeftOutNote(const MessageFilter& filter) {
  if (filter.left_out == 0) return "";
  // For example, a left_out of 1 gives "1 more line like those above left out", and any larger
  // count takes "lines".
  return std::string(FIELD_LINE_PREFIX) + std::to_string(filter.left_out) + " more line" +
         (filter.left_out == 1 ? "" : "s") + " like those above left out\n";
}

}  // namespace lumvera
