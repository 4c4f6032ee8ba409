// Reading the specification file into the settings and the grid settings.
#include "field/specification_file.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "field/light_sources.h"
#include "field/query_list.h"
#include "geometry/grid.h"
#include "geometry/primitive.h"
#include "model/message.h"
#include "model/settings.h"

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
      check->problems.push_back({line, "the line is longer than " +
                                           std::to_string(SPECIFICATION_LINE_SIZE - 1) +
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
  }
}

}  // namespace

void ReadSpecificationStream(std::FILE* file, bool open_named_files) {
  SpecificationReading reading{{file, false}, open_named_files, nullptr};
  ReadDirectives(reading);
}

void CheckSpecificationStream(std::FILE* file, SpecificationCheck& check) {
  SpecificationReading reading{{file, true}, false, &check};
  ReadDirectives(reading);
}

namespace {

void PrintSettingsReport() {
  LumveraMessage("domain size:     %gx%gx%g\n", grid.domain_size[0], grid.domain_size[1],
                 grid.domain_size[2]);
  LumveraMessage("position:       (%g,%g,%g)\n", grid.position[0], grid.position[1],
                 grid.position[2]);
  LumveraMessage("number of nodes: %dx%dx%d\n", grid.grid_size[0], grid.grid_size[1],
                 grid.grid_size[2]);
  std::fprintf(stderr, "material_parameter = %d\n", field_settings.material_parameter);
  std::fprintf(stderr, "\n%s - specification file processed.\n\n", PROGRAM_NAME);
}

}  // namespace

void ReadSpecificationFile(int argc, char** argv) {
  // The cell array is freed by the grid size it was made with, so an earlier
  // scene goes before the grid settings change.
  FreeGridAndQueries();
  SetDefaultSettings();
  if (argc < 2) {
    std::printf("%s - not enough arguments!\nUSAGE: %s -e environment_file specification_file\n",
                PROGRAM_NAME, PROGRAM_NAME);
    std::fflush(stdout);
    std::exit(0);
  }
  std::FILE* file = std::fopen(argv[1], "r");
  if (file == nullptr) {
    LumveraMessage("cannot open specification file %s.\n", argv[1]);
  } else {
    ReadSpecificationStream(file, true);
    std::fclose(file);
  }
  PrepareGrid(grid);
  AllocateGridAndQueries();
  ResetFieldPrimitives();
  PrepareLightSources();
  FillGrid(grid);
  if (field_settings.verbose != 0) PrintSettingsReport();
}
