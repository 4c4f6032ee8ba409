// The master's outgoing side of a step: chunks to each field, module items with their
// turtle lines and data blocks, strings, and handing the turn over.
#include <cstdio>
#include <cstring>
#include <string>

#include "comm/comm_master.h"
#include "platform/platform.h"

namespace {

// The field behind a record has ended: nothing will ever answer on this link, so the
// record is released and every later operation on it fails at once.
void LoseField(int index) {
  const env_field& record = field_table[index];
  CommMessage("field process %ld of %s (index %d) has ended; its link is closed.\n",
              record.peer_process, record.env_path != nullptr ? record.env_path : "(unknown)",
              index);
  CMReleaseField(index);
}

void AppendModule(std::string& item, const CommModule& module) {
  std::size_t length = strnlen(module.symbol, sizeof module.symbol);
  if (length == 0) return;
  item.append(module.symbol, length);
  int count = module.parameter_count;
  if (count > MAX_MODULE_PARAMETERS) count = MAX_MODULE_PARAMETERS;
  if (count <= 0) return;
  item += '(';
  char value[64];
  for (int slot = 0; slot < count; ++slot) {
    std::snprintf(value, sizeof value, "%g", static_cast<double>(module.parameters[slot].value));
    if (slot > 0) item += ',';
    item += value;
  }
  item += ')';
}

// The length of a conversion that a float may fill (flags, width, precision, letter),
// 0 for any other.
std::size_t FloatConversionLength(const char* conversion) {
  std::size_t at = 1;
  while (conversion[at] != '\0' && std::strchr("-+ #0", conversion[at]) != nullptr) ++at;
  std::size_t digits = 0;
  while (conversion[at] >= '0' && conversion[at] <= '9' && digits < 3) ++at, ++digits;
  if (conversion[at] == '.') {
    ++at;
    digits = 0;
    while (conversion[at] >= '0' && conversion[at] <= '9' && digits < 3) ++at, ++digits;
  }
  if (conversion[at] == 'l') ++at;
  if (conversion[at] != '\0' && std::strchr("fFeEgGaA", conversion[at]) != nullptr) {
    return at + 1;
  }
  return 0;
}

void AppendTurtleLines(std::string& item, const env_field& record, const TurtleState* given) {
  // The field reads a line for every item with a format, so one is written even when
  // the caller has no turtle state.
  static const TurtleState no_turtle{};
  const TurtleState* turtle = given != nullptr ? given : &no_turtle;
  const float* values[TURTLE_ITEMS] = {turtle->position,    turtle->heading,
                                       turtle->left,        turtle->up,
                                       &turtle->line_width, &turtle->scale_factor};
  const int counts[TURTLE_ITEMS] = {3, 3, 3, 3, 1, 1};
  for (int item_index = 0; item_index < TURTLE_ITEMS; ++item_index) {
    const char* format = record.turtle_items[item_index].format;
    if (format == nullptr) continue;
    // The field reads a line exactly for a format that has conversions.
    int prefix_length = 0;
    if (CountConversions(format, &prefix_length) == 0) continue;
    item += CMFormatTurtleLine(format, values[item_index], counts[item_index]);
    item += '\n';
  }
}

}  // namespace

std::string CMFormatTurtleLine(const char* format, const float* values, int value_count) {
  std::string line;
  int used = 0;
  char piece[128];
  for (const char* at = format; *at != '\0' && *at != '\n';) {
    if (*at != '%') {
      line += *at++;
      continue;
    }
    if (at[1] == '%') {
      line += '%';
      at += 2;
      continue;
    }
    std::size_t length = FloatConversionLength(at);
    if (length == 0 || used >= value_count || length >= sizeof piece) {
      CommMessage("turtle format '%s' has a conversion that cannot be filled; left out.\n", format);
      ++at;
      while (*at != '\0' && std::strchr("-+ #0123456789.*hlLqjzt", *at) != nullptr) ++at;
      if (*at != '\0') ++at;
      continue;
    }
    char conversion[16];
    std::memcpy(conversion, at, length);
    conversion[length] = '\0';
    std::snprintf(piece, sizeof piece, conversion, static_cast<double>(values[used++]));
    line += piece;
    at += length;
  }
  return line;
}

int CMBeginFieldChunk(int index) {
  if (!CMFieldActive(index)) return 0;
  env_field& record = field_table[index];
  record.items_sent = 0;
  record.control_out = CONTROL_FIRST_CHUNK | CONTROL_LAST_CHUNK;
  CommVerbose(&record, "begin transmission (index %d).\n", index);
  if (record.comm_type == COMM_MEMORY) {
    record.shm_to_field_used = 0;
  } else if (record.comm_type == COMM_FILES) {
    if (record.out_fp != nullptr) std::fclose(record.out_fp);
    record.out_fp = PlatformCreateTransferFile(record.out_name);
    if (record.out_fp == nullptr) {
      CommMessage("cannot open communication file. Environment ignored.\n");
    }
  }
  return 1;
}

int CMBeginTransmission() {
  for (int index = 0; index < fields_in_use; ++index) CMBeginFieldChunk(index);
  return 1;
}

int CMSendCommSymbol(int index, std::uint32_t module_id, const CommModule* modules,
                     const TurtleState* turtle) {
  if (!CMInTable(index)) {
    CommMessage("field index %d out of range!\n", index);
    return 0;
  }
  env_field& record = field_table[index];
  if (record.role == ROLE_NONE) {
    CommMessage("the field with index %d not specified!\n", index);
    return 0;
  }
  if (record.strings_only) {
    CommMessage("the field with index %d allows to send only strings,not comm. modules!\n", index);
    return 0;
  }
  CommVerbose(&record, "send comm. symbol (index %d).\n", index);
  ++record.items_sent;
  if (record.comm_type != COMM_MEMORY && record.out_fp == nullptr) {
    CommMessage("out file is closed!\n");
    // Nothing was sent, so no data block is open: 1 would send its lines into nowhere.
    return 0;
  }
  if (modules == nullptr) return 0;

  std::string item;
  if (record.out_block_open) {
    record.out_block_open = 0;
    item += "Dend\n";
  }
  char index_text[32];
  std::snprintf(index_text, sizeof index_text, "%lu ", static_cast<unsigned long>(module_id));
  item += index_text;
  AppendModule(item, modules[0]);
  std::uint8_t block = 0;
  if (record.following_module && modules[1].symbol[0] != '\0') {
    AppendModule(item, modules[1]);
    block = IsModuleInterpreted(&record, &modules[1]) ? 1 : 0;
  }
  item += '\n';
  AppendTurtleLines(item, record, turtle);
  if (block) item += "Dbegin\n";

  record.out_block_open = 1;
  CMSendString(index, item.c_str());
  if (record.role == ROLE_NONE) return 0;  // the field ended at a chunk break
  record.out_block_open = block;
  return block;
}

int CMSendString(int index, const char* string) {
  if (!CMFieldActive(index)) return 1;
  env_field& record = field_table[index];
  if (!record.out_block_open && !record.strings_only) {
    CommMessage("cannot send string. Not expected!\n");
    return 1;
  }
  if (string == nullptr) return 1;
  if (WriteItem(&record, string, -1, 1)) return 0;
  if (!CMBreakFieldChunk(index)) return 1;
  WriteItem(&record, string, -1, 1);
  ++record.items_sent;
  return 0;
}

int CMBreakFieldChunk(int index) {
  if (!CMFieldActive(index)) return 0;
  env_field& record = field_table[index];
  // A strings-only connection has no data block, so its chunks get no "Dend".
  std::uint8_t block_open = record.out_block_open;
  record.control_out &= ~CONTROL_LAST_CHUNK;
  record.out_block_open = 0;
  if (!CMEndFieldChunk(index, 0)) {
    if (record.role == ROLE_NONE) return 0;
    CommMessage("cannot end transmission for the chunk. expect trouble.\n");
  } else {
    CMCollectFieldChunk(index);
    if (record.role == ROLE_NONE) return 0;
  }
  record.out_block_open = block_open;
  if (!CMBeginFieldChunk(index)) {
    CommMessage("cannot begin transmission for the next chunk. expect trouble.\n");
  }
  record.control_out &= ~CONTROL_FIRST_CHUNK;
  return 1;
}

int CMHandOver(int index) {
  if (!CMFieldActive(index)) return 0;
  env_field& record = field_table[index];
  if (record.comm_type == COMM_FILES) {
    CloseInput(&record);
    CommVerbose(&record, "closing input file\n");
  }
  record.read_count = 0;
  CommVerbose(&record, "setting counter of modules from slave to 0.\n");
  if (record.comm_type == COMM_MEMORY || record.comm_type == COMM_FILES) {
    PlatformReleaseSemaphore(record.semid.hSem0);
    CommVerbose(&record, "communication - semaphore 0 raised\n");
    CommVerbose(&record, "communication - waiting for semaphore 1\n");
    if (!PlatformWaitSemaphore(record.semid.hSem1, PeerStillThere, &record)) {
      LoseField(index);
      return 0;
    }
  }
  record.read_count = 0;
  return 1;
}

int CMEndFieldChunk(int index, int value) {
  if (!CMFieldActive(index)) return 0;
  env_field& record = field_table[index];
  char line[96];
  std::snprintf(line, sizeof line, "%sControl: %d %d\n", record.out_block_open ? "Dend\n" : "",
                record.control_out, value);
  record.out_block_open = 0;
  WriteItem(&record, line, -1, 0);
  CommVerbose(&record, "end transmission (index %d).\n", index);
  if (record.comm_type == COMM_FILES) {
    if (record.out_fp != nullptr) std::fclose(record.out_fp);
    record.out_fp = nullptr;
  } else if (record.out_fp != nullptr) {
    std::fflush(record.out_fp);
  }
  if (!CMHandOver(index)) return 0;
  record.in_block_open = 1;
  return 1;
}

int CMEndTransmission(int value) {
  int all = 1;
  for (int index = 0; index < fields_in_use; ++index) {
    if (field_table[index].role == ROLE_NONE) continue;
    if (!CMEndFieldChunk(index, value)) all = 0;
  }
  return all;
}
