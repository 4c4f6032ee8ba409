// A stand-alone master for trying a field program by hand: starts the field described by
// an environment file, sends the modules of a text file step by step, prints the answers.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "comm/comm_master.h"

namespace {

constexpr const char* USAGE =
    "USAGE: %s environment_file module_file\n"
    "The module file holds, one per line:\n"
    "  E(...)X(...)       a communication module, directly followed by its next module\n"
    "  position x y z     turtle values of the module above; also heading, left, up,\n"
    "  line width w       scale factor s\n"
    "  data               the data block of the module above, up to a line: end\n"
    "  step               sends what came before as one step and prints the answers\n"
    "Blank lines and lines starting with # are skipped; the file's end ends a step.\n";

struct ModuleItem {
  CommModule modules[2];
  TurtleState turtle;
  std::vector<std::string> data;
  int line;
};

bool StartsWith(const char* text, const char* word) {
  return std::strncmp(text, word, std::strlen(word)) == 0;
}

// Reads up to count numbers after a keyword into values; false when one is missing.
bool ReadValues(const char* text, float* values, int count) {
  char* end = nullptr;
  for (int i = 0; i < count; ++i) {
    values[i] = std::strtof(text, &end);
    if (end == text) return false;
    text = end;
  }
  return true;
}

// Applies a turtle line to the item; false when the line is no turtle line.
bool ReadTurtleLine(const char* line, ModuleItem& item, int line_number) {
  struct Keyword {
    const char* name;
    float* values;
    int count;
    std::int32_t* counted;
  };
  TurtleState& t = item.turtle;
  const Keyword keywords[] = {
      {"position", t.position, 3, &t.position_count},
      {"heading", t.heading, 3, &t.heading_count},
      {"left", t.left, 3, &t.left_count},
      {"up", t.up, 3, &t.up_count},
      {"line width", &t.line_width, 1, &t.line_width_count},
      {"scale factor", &t.scale_factor, 1, &t.scale_factor_count},
  };
  for (const Keyword& keyword : keywords) {
    if (!StartsWith(line, keyword.name)) continue;
    if (!ReadValues(line + std::strlen(keyword.name), keyword.values, keyword.count)) {
      std::fprintf(stderr, "line %d: %s needs %d number(s)\n", line_number, keyword.name,
                   keyword.count);
    }
    *keyword.counted = keyword.count;
    return true;
  }
  return false;
}

std::string Trimmed(const char* line) {
  std::string text(line);
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  return text;
}

// Reads the next step's modules; false at the end of the file with nothing read.
bool ReadStep(std::FILE* file, std::vector<ModuleItem>& items, int& line_number) {
  items.clear();
  char line[IN_LINE_SIZE];
  bool read_any = false;
  while (std::fgets(line, sizeof line, file) != nullptr) {
    ++line_number;
    read_any = true;
    std::string text = Trimmed(line);
    const char* start = text.c_str() + std::strspn(text.c_str(), " \t");
    if (*start == '\0' || *start == '#') continue;
    if (std::strcmp(start, "step") == 0) return true;
    if (*start == 'E') {
      ModuleItem item{};
      item.line = line_number;
      char module_text[IN_LINE_SIZE];
      std::snprintf(module_text, sizeof module_text, "%s", start);
      char* cursor = module_text;
      ParseModule(&cursor, &item.modules[0]);
      cursor += std::strspn(cursor, " \t");
      ParseModule(&cursor, &item.modules[1]);
      items.push_back(item);
      continue;
    }
    if (items.empty()) {
      std::fprintf(stderr, "line %d: no module before '%s'; ignored\n", line_number, start);
      continue;
    }
    if (std::strcmp(start, "data") == 0) {
      while (std::fgets(line, sizeof line, file) != nullptr) {
        ++line_number;
        std::string data = Trimmed(line);
        if (data == "end") break;
        items.back().data.push_back(data + "\n");
      }
      continue;
    }
    if (!ReadTurtleLine(start, items.back(), line_number)) {
      std::fprintf(stderr, "line %d: '%s' is not understood; ignored\n", line_number, start);
    }
  }
  return read_any && !items.empty();
}

void SendStep(const std::vector<ModuleItem>& items) {
  CMBeginTransmission();
  for (std::size_t index = 0; index < items.size(); ++index) {
    const ModuleItem& item = items[index];
    int block = CMSendCommSymbol(0, static_cast<std::uint32_t>(index), item.modules, &item.turtle);
    if (block) {
      for (const std::string& data : item.data) CMSendString(0, data.c_str());
    } else if (!item.data.empty()) {
      std::fprintf(stderr, "line %d: the module after E is not interpreted; its data is not sent\n",
                   item.line);
    }
  }
}

void PrintAnswers(int step) {
  std::uint32_t id = 0;
  CommModule module{};
  while (CMGetModule(0, &id, &module)) {
    std::printf("step %d: %lu E(", step, static_cast<unsigned long>(id));
    for (int i = 0; i < module.parameter_count; ++i) {
      if (i > 0) std::printf(",");
      if (module.parameters[i].is_set)
        std::printf("%g", static_cast<double>(module.parameters[i].value));
    }
    std::printf(")\n");
  }
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  const char* program = argc > 0 ? argv[0] : "lumvera_master";
  SetProcessName(program);
  if (argc != 3) {
    std::printf(USAGE, process_name);
    return 2;
  }
  std::FILE* file = std::fopen(argv[2], "r");
  if (file == nullptr) {
    std::fprintf(stderr, "%s - cannot open module file %s\n", process_name, argv[2]);
    return 1;
  }
  CMResetFieldTable();
  if (CMAddProcess(argv[1]) != 0) {
    std::fclose(file);
    return 1;
  }
  int status = 0;
  std::vector<ModuleItem> items;
  int line_number = 0;
  for (int step = 1; ReadStep(file, items, line_number); ++step) {
    SendStep(items);
    if (!CMEndTransmission(0)) {
      status = 1;
      break;
    }
    PrintAnswers(step);
  }
  std::fclose(file);
  CMCloseFields();
  return status;
}
