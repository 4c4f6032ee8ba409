// The master's incoming side of a step: reading a field's answered modules and strings,
// across the field's chunk breaks, and keeping what it wrote during the master's own.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "comm/comm_master.h"
#include "platform/platform.h"
#include "text/number_text.h"

namespace lumvera {

namespace {

constexpr const char* ANSWER_DELIMITERS = " ,;:\n";
constexpr std::int32_t NO_CONTROL_LINE = -1;

bool HasKeptInput(const MasterLink& link, int index) {
  return link.kept_read[index] < link.kept_input[index].size();
}

// Moves the next kept line (without its line end, at most one line buffer) into in_line.
void TakeKeptLine(MasterLink& link, int index) {
  env_field& record = link.field_table[index];
  const std::string& kept = link.kept_input[index];
  std::size_t start = link.kept_read[index];
  std::size_t end = kept.find('\n', start);
  if (end == std::string::npos) end = kept.size();
  std::size_t next = end < kept.size() ? end + 1 : end;
  std::size_t length = LineTextLength(kept.data() + start, next - start);
  if (length > IN_LINE_SIZE - 1) {
    length = IN_LINE_SIZE - 1;
    next = start + length;
  }
  std::memcpy(record.in_line, kept.data() + start, length);
  record.in_line[length] = '\0';
  link.kept_read[index] = next;
  record.cursor = record.in_line;
}

// Reads one answer line: the index token and, at the cursor, the rest of the line.
bool ParseAnswer(const MasterLink& link, env_field& record, const char* token,
                 std::uint32_t* module_id, CommModule* module) {
  // Read as sscanf's "%lu" reads: white space, a sign, decimal digits.
  char* digits_end = nullptr;
  unsigned long id = std::strtoul(token, &digits_end, 10);
  if (digits_end == token) {
    CommMessage(link, "token '%s' doesn't contain index of ?E!\n", token);
    return false;
  }
  char* symbol = record.cursor != nullptr ? std::strchr(record.cursor, 'E') : nullptr;
  if (symbol == nullptr) {
    CommMessage(link, "symbol E expected in from the environment.\n");
    return false;
  }
  CommVerbose(link, &record, "received token from slave: %s\n", token);
  CommModule answer{};
  answer.symbol[0] = 'E';
  if (symbol[1] == '(') {
    char* close = std::strchr(symbol + 2, ')');
    if (close == nullptr) {
      CommMessage(link, "closing bracket of ?E not found\n");
      return false;
    }
    *close = '\0';
    char* slot = symbol + 2;
    for (;;) {
      if (answer.parameter_count == MAX_MODULE_PARAMETERS) {
        CommMessage(link, "more than %d parameters in ?E, the rest is ignored.\n",
                    MAX_MODULE_PARAMETERS);
        break;
      }
      char* comma = std::strchr(slot, ',');
      if (comma != nullptr) *comma = '\0';
      ModuleParameter& parameter = answer.parameters[answer.parameter_count++];
      parameter.is_set = *slot != '\0' ? 1 : 0;
      parameter.value =
          parameter.is_set ? static_cast<float>(ReadDoublePrefix(slot, nullptr)) : 0.0f;
      if (comma == nullptr) break;
      slot = comma + 1;
    }
  }
  *module_id = static_cast<std::uint32_t>(id);
  if (module != nullptr) *module = answer;
  return true;
}

// Null means the field's chunk ended; hand over when more chunks follow. False when
// nothing more comes (its last chunk ended, or it is gone).
bool ContinueAfterChunkEnd(MasterLink& link, int index) {
  env_field& record = link.field_table[index];
  if (record.role == ROLE_NONE) return false;
  if (record.control_in & CONTROL_LAST_CHUNK) {
    record.in_block_open = 0;
    return false;
  }
  return CMHandOver(link, index) != 0;
}

}  // namespace

void CMForgetFieldInput(MasterLink& link, int index) {
  if (!CMInTable(index)) return;
  link.kept_input[index].clear();
  link.kept_read[index] = 0;
}

void CMCollectFieldChunk(MasterLink& link, int index) {
  if (!CMInTable(index)) return;
  for (;;) {
    env_field& record = link.field_table[index];
    if (record.role == ROLE_NONE || record.comm_type != COMM_FILES) return;
    std::FILE* file = std::fopen(record.in_name, "rb");
    if (file == nullptr) return;
    std::string text;
    char block[4096];
    std::size_t got = 0;
    while ((got = std::fread(block, 1, sizeof block, file)) > 0) text.append(block, got);
    std::fclose(file);

    // The field's Control line is the last line of its chunk.
    std::int32_t flags = CONTROL_LAST_CHUNK;
    std::size_t control = text.rfind("Control");
    if (control != std::string::npos && (control == 0 || text[control - 1] == '\n')) {
      flags = std::atoi(text.c_str() + control + 8);
      text.resize(control);
    }
    std::string& kept = link.kept_input[index];
    kept.erase(0, link.kept_read[index]);
    link.kept_read[index] = 0;
    kept += text;
    if (flags & CONTROL_LAST_CHUNK) return;
    if (!CMHandOver(link, index)) return;
  }
}

char* CMReadFieldToken(MasterLink& link, int index, const char* delimiters) {
  if (!CMInTable(index)) return nullptr;
  env_field& record = link.field_table[index];
  while (HasKeptInput(link, index)) {
    TakeKeptLine(link, index);
    char* token = NextToken(&record.cursor, delimiters);
    if (token != nullptr) return token;
  }
  if (record.role == ROLE_NONE) return nullptr;
  std::int32_t before = record.control_in;
  record.control_in = NO_CONTROL_LINE;
  char* token = ReadItem(link, &record, delimiters, nullptr, -1);
  // A read that failed without meeting a Control line or the end of the file leaves
  // nothing to wait for: it counts as the end of the field's output.
  if (token == nullptr && record.control_in == NO_CONTROL_LINE) {
    record.control_in = CONTROL_LAST_CHUNK;
  } else if (token != nullptr && record.control_in == NO_CONTROL_LINE) {
    record.control_in = before;
  }
  return token;
}

int CMReadFieldBytes(MasterLink& link, int index, char* buffer, int size) {
  if (!CMInTable(index) || buffer == nullptr || size < 0) return 0;
  env_field& record = link.field_table[index];
  int got = 0;
  if (HasKeptInput(link, index)) {
    std::size_t available = link.kept_input[index].size() - link.kept_read[index];
    std::size_t take = available < static_cast<std::size_t>(size) ? available : size;
    std::memcpy(buffer, link.kept_input[index].data() + link.kept_read[index], take);
    link.kept_read[index] += take;
    got = static_cast<int>(take);
  }
  if (got == size) return 1;
  if (record.role == ROLE_NONE) return 0;
  // A Control line where the next bytes would stand ends the read and sets control_in.
  std::int32_t before = record.control_in;
  record.control_in = NO_CONTROL_LINE;
  char* read = ReadItem(link, &record, nullptr, buffer + got, size - got);
  if (read == nullptr && record.control_in == NO_CONTROL_LINE) {
    record.control_in = CONTROL_LAST_CHUNK;
  } else if (read != nullptr) {
    record.control_in = before;
  }
  return read != nullptr ? 1 : 0;
}

int CMGetModule(MasterLink& link, int index, std::uint32_t* module_id, CommModule* module) {
  if (!CMInTable(index) || module_id == nullptr) return 0;
  env_field& record = link.field_table[index];
  if (record.role == ROLE_NONE || !record.in_block_open) return 0;
  CommVerbose(link, &record, "getting the module.\n");
  for (;;) {
    char* token = CMReadFieldToken(link, index, ANSWER_DELIMITERS);
    if (token == nullptr) {
      if (!ContinueAfterChunkEnd(link, index)) return 0;
      continue;
    }
    bool read = ParseAnswer(link, record, token, module_id, module);
    record.cursor = nullptr;  // the rest of the line belongs to this answer
    // A malformed line is skipped: the field's remaining answers still follow it.
    if (read) return 1;
  }
}

env_field* CMExpectFieldInput(MasterLink& link, int index) {
  if (!CMFieldActive(link, index)) {
    CommMessage(link, "slave number %d not specified!\n", index);
    return nullptr;
  }
  env_field& record = link.field_table[index];
  if (!record.in_block_open) {
    CommMessage(link, "input from a slave not expected now!\n");
    return nullptr;
  }
  return &record;
}

int CMGetString(MasterLink& link, int index, char* buffer, int size) {
  env_field* expected = CMExpectFieldInput(link, index);
  if (expected == nullptr) return 0;
  env_field& record = *expected;
  if (!record.strings_only) {
    CommMessage(link, "string input from a slave not expected now!\n");
    return 0;
  }
  if (buffer == nullptr || size <= 0) return 0;
  for (;;) {
    char* line = CMReadFieldToken(link, index, "\n");
    if (line == nullptr) {
      if (!ContinueAfterChunkEnd(link, index)) return 0;
      continue;
    }
    record.cursor = nullptr;
    if (std::strcmp(line, "Dend") == 0) return 0;
    std::snprintf(buffer, static_cast<std::size_t>(size), "%s", line);
    return 1;
  }
}

}  // namespace lumvera
