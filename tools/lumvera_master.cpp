// A stand-alone master for trying a field program by hand: starts the field described by
// an environment file, sends the modules of a text file step by step, prints the answers.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "comm/comm_master.h"
#include "text/number_text.h"

using namespace lumvera;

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
  std::string data;  // the lines of its data block, each with its line end
  int line;
};

bool StartsWith(const char* text, const char* word) {
  return std::strncmp(text, word, std::strlen(word)) == 0;
}

// Reads up to count numbers after a keyword into values; false when one is missing.
bool ReadValues(const char* text, float* values, int count) {
  const char* end = nullptr;
  for (int i = 0; i < count; ++i) {
    values[i] = ReadFloatPrefix(text, &end);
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

// Cuts the line end (and a carriage return before it) off a line read by fgets.
char* Trimmed(char* line) {
  std::size_t length = std::strlen(line);
  while (length > 0 && (line[length - 1] == '\n' || line[length - 1] == '\r')) --length;
  line[length] = '\0';
  return line;
}

void SendItem(MasterLink& link, const ModuleItem& item, std::uint32_t index) {
  int block = CMSendCommSymbol(link, 0, index, item.modules, &item.turtle);
  if (block) {
    // The block's lines go out as one string: the field reads the same lines.
    if (!item.data.empty()) CMSendString(link, 0, item.data.c_str());
  } else if (!item.data.empty()) {
    std::fprintf(stderr, "line %d: the module after E is not interpreted; its data is not sent\n",
                 item.line);
  }
}

void PrintAnswers(MasterLink& link, int step) {
  std::uint32_t id = 0;
  CommModule module{};
  while (CMGetModule(link, 0, &id, &module)) {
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

// The module file goes out as it is read: an item is sent once the next one (or the
// step's end) shows that nothing more belongs to it, so only one item is held.
struct StepSending {
  ModuleItem pending{};
  bool have_pending = false;
  bool begun = false;  // the step's transmission is open
  int items_in_step = 0;
  std::uint32_t next_index = 0;
  int step = 1;
};

void SendPending(MasterLink& link, StepSending& sending) {
  if (!sending.have_pending) return;
  if (!sending.begun) CMBeginTransmission(link);
  sending.begun = true;
  SendItem(link, sending.pending, sending.next_index++);
  sending.have_pending = false;
}

void BeginItem(MasterLink& link, StepSending& sending, const ModuleItem& item) {
  SendPending(link, sending);
  sending.pending = item;
  sending.have_pending = true;
  ++sending.items_in_step;
}

// Sends what is left of the step and prints the answers; false when the field ended.
bool EndStep(MasterLink& link, StepSending& sending) {
  SendPending(link, sending);
  if (!sending.begun) CMBeginTransmission(link);
  sending.begun = false;
  sending.next_index = 0;
  sending.items_in_step = 0;
  if (!CMEndTransmission(link, 0)) return false;
  PrintAnswers(link, sending.step++);
  return true;
}

// Reads the data block lines of the current item up to a line "end".
void ReadDataLines(std::FILE* file, ModuleItem& item, int& line_number) {
  char line[IN_LINE_SIZE];
  while (std::fgets(line, sizeof line, file) != nullptr) {
    ++line_number;
    const char* data = Trimmed(line);
    if (std::strcmp(data, "end") == 0) break;
    item.data += data;
    item.data += '\n';
  }
}

// Runs every step of the module file; false when the field ended early.
bool RunModuleFile(MasterLink& link, std::FILE* file) {
  StepSending sending;
  char line[IN_LINE_SIZE];
  int line_number = 0;
  while (std::fgets(line, sizeof line, file) != nullptr) {
    ++line_number;
    char* start = Trimmed(line);
    start += std::strspn(start, " \t");
    if (*start == '\0' || *start == '#') continue;
    if (std::strcmp(start, "step") == 0) {
      if (!EndStep(link, sending)) return false;
      continue;
    }
    if (*start == 'E') {
      ModuleItem item{};
      item.line = line_number;
      char* cursor = start;
      ParseModule(link, &cursor, &item.modules[0]);
      cursor += std::strspn(cursor, " \t");
      ParseModule(link, &cursor, &item.modules[1]);
      BeginItem(link, sending, item);
      continue;
    }
    ModuleItem* item = sending.items_in_step > 0 ? &sending.pending : nullptr;
    if (item == nullptr) {
      std::fprintf(stderr, "line %d: no module before '%s'; ignored\n", line_number, start);
      continue;
    }
    if (std::strcmp(start, "data") == 0) {
      ReadDataLines(file, *item, line_number);
      continue;
    }
    if (!ReadTurtleLine(start, *item, line_number)) {
      std::fprintf(stderr, "line %d: '%s' is not understood; ignored\n", line_number, start);
    }
  }
  return sending.items_in_step == 0 || EndStep(link, sending);
}

}  // namespace

int main(int argc, char** argv) {
  const char* program = argc > 0 ? argv[0] : "lumvera_master";
  MasterLink link;
  SetProcessName(link, program);
  if (argc != 3) {
    std::printf(USAGE, link.process_name);
    return 2;
  }
  std::FILE* file = std::fopen(argv[2], "r");
  if (file == nullptr) {
    std::fprintf(stderr, "%s - cannot open module file %s\n", link.process_name, argv[2]);
    return 1;
  }
  if (CMAddProcess(link, argv[1]) != 0) {
    std::fclose(file);
    return 1;
  }
  int status = RunModuleFile(link, file) ? 0 : 1;
  std::fclose(file);
  CMCloseFields(link);
  return status;
}
