// Reading a specification file's directives and material lines into a
// scene's settings, as Lumvera does or as lumvera-run's check does.
#include "specification/specification_stream.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "light/light_scene.h"
#include "model/message.h"

namespace lumvera {

namespace {

// "grid sise" -> "unknown directive 'grid sise'; did you mean 'grid size'?"
std::string UnknownDirectiveText(const char* name) {
  std::string shown = name;
  while (!shown.empty() && (shown.back() == '\n' || shown.back() == '\r')) shown.pop_back();
  std::string bare = shown;
  while (!bare.empty() && bare.back() == ' ') bare.pop_back();
  std::string text = "unknown directive '" + shown + "'";
  const char* nearest = NearestDirective(bare);
  if (nearest == nullptr) return text;
  const std::string keyword = nearest;
  if (bare == keyword) {
    text += " (a blank before the colon belongs to the name)";
  } else if (bare.compare(0, keyword.size() + 1, keyword + " ") == 0) {
    text += " (a colon or tab must end the name)";
  }
  return text + "; did you mean '" + keyword + "'?";
}

void ReadDirectives(SpecificationReading& reading) {
  char input_line[SPECIFICATION_LINE_SIZE];
  SpecificationCheck* check = reading.check;
  while (!std::feof(reading.lines.file)) {
    const bool starts_line = reading.lines.at_line_start;
    if (!NextSpecificationPiece(reading.lines, input_line)) break;
    const int line = reading.lines.line_number;
    if (!starts_line && check != nullptr) {
      check->problems.push_back(
          {line, "the line is longer than " + std::to_string(SPECIFICATION_LINE_SIZE - 1) +
                     " characters; Lumvera reads the rest as a line of its own"});
    }
    // A line of nothing but tabs and colons up to its end names no directive
    // and is passed over in silence (an empty line is still reported).
    const std::size_t lead = std::strspn(input_line, NAME_SEPARATORS);
    if (lead > 0 && std::strspn(input_line + lead, "\r\n") == std::strlen(input_line + lead)) {
      continue;
    }
    char* cursor = input_line;
    const char* name = NextToken(&cursor, NAME_SEPARATORS);
    if (name == nullptr) continue;
    const int index = FindDirective(name);
    if (index < 0) {
      ReaderMessage(reading, "unknown directive %s in the specification file.\n", name);
      if (check != nullptr) check->problems.push_back({line, UnknownDirectiveText(name)});
      continue;
    }
    if (check != nullptr) check->directive_lines[index] = line;
    DirectiveReading directive{reading, index, &cursor};
    DIRECTIVES[index].read(directive);
    if (!reading.status.ok()) return;
  }
}

}  // namespace

Status ReadSpecificationStream(LightScene& scene, std::FILE* file, bool open_named_files) {
  SpecificationReading reading{scene, {file, false}, open_named_files, nullptr};
  ReadDirectives(reading);
  return reading.status;
}

void CheckSpecificationStream(LightScene& scene, std::FILE* file, SpecificationCheck& check) {
  SpecificationReading reading{scene, {file, true}, false, &check};
  ReadDirectives(reading);
}

}  // namespace lumvera
