// The field side of one simulation step: chunks and their hand-over, Control
// lines, module lines with turtle lines and data blocks, answers and strings.
#include <cstdlib>
#include <cstring>

#include "comm/communication.h"
#include "text/number_text.h"

namespace lumvera {

namespace {

constexpr const char* LINE_DELIMITERS = "\n";
// "%lu E(" and 20 slots of at most NUMBER_TEXT_SIZE characters each fit.
constexpr int ANSWER_LINE_SIZE = 32 + MAX_MODULE_PARAMETERS * (NUMBER_TEXT_SIZE + 1);

// Null for an index outside the masters in use or for a master set to ROLE_NONE, which means
// ignored at start-up or ended. Callers use this to pass over such masters.
env_field* ActiveMaster(FieldLink& link, int index) {
  if (index < 0 || index >= link.masters_in_use) return nullptr;
  env_field* master = &link.master_table[index];
  return master->role == ROLE_NONE ? nullptr : master;
}

// The next line of a master's input, or null when it has none (or has gone).
char* ReadLine(const FieldLink& link, env_field* master) {
  // Once a master is set to ROLE_NONE, for example by ForgetEndedMaster, nothing is read from it
  // again.
  if (master->role == ROLE_NONE) return nullptr;
  return ReadItem(link, master, LINE_DELIMITERS, nullptr, -1);
}

// Reads up to `wanted` numbers separated by white space; stops at the first text
// that is not one.
void ReadTurtleValues(const char* text, float* values, int wanted) {
  // Entries past the first non-number keep their earlier values. With "1 2 abc" and wanted 3,
  // values[0] and values[1] are set and values[2] is untouched.
  for (int i = 0; i < wanted; ++i) {
    const char* end = nullptr;
    float value = ReadFloatPrefix(text, &end);
    if (end == text) return;
    values[i] = value;
    text = end;
  }
}

// Where one turtle item's numbers go: three for the vectors, one for line width and scale factor.
// The count receives the item's number of conversions.
struct TurtleSlot {
  float* values;
  int wanted;
  std::int32_t* count;
};

// Reads the turtle lines that the connection's formats announce; 0 when one is missing.
int ReadTurtleLines(const FieldLink& link, env_field* master, TurtleState* turtle) {
  // Indexed by the same item number as master->turtle_items, so the row order must match the
  // turtle item numbering.
  TurtleSlot slots[TURTLE_ITEMS] = {{turtle->position, 3, &turtle->position_count},
                                    {turtle->heading, 3, &turtle->heading_count},
                                    {turtle->left, 3, &turtle->left_count},
                                    {turtle->up, 3, &turtle->up_count},
                                    {&turtle->line_width, 1, &turtle->line_width_count},
                                    {&turtle->scale_factor, 1, &turtle->scale_factor_count}};
  for (int item = 0; item < TURTLE_ITEMS; ++item) {
    const TurtleItemFormat& format = master->turtle_items[item];
    // An item with no conversions has no line on the link, so no line is read for it.
    if (format.conversions <= 0) continue;
    char* line = ReadLine(link, master);
    if (line == nullptr) return 0;
    std::size_t length = std::strlen(line);
    // Skips the text before the first conversion. The skip is clamped to the line's length, so a
    // line shorter than the prefix is read from its end and sets no values.
    std::size_t skip = static_cast<std::size_t>(format.prefix_length);
    ReadTurtleValues(line + (skip < length ? skip : length), slots[item].values,
                     slots[item].wanted);
  }
  // Counts are written only after every announced line has arrived, so a missing line leaves the
  // previous counts.
  for (int item = 0; item < TURTLE_ITEMS; ++item) {
    *slots[item].count = master->turtle_items[item].conversions;
  }
  return 1;
}

// What skipping an unread data block left to read.
enum SkipResult { SKIP_NO_LINE, SKIP_LAST_CHUNK_ENDED, SKIP_GO_ON };

// Skips the rest of a data block the caller left unread.
SkipResult SkipToBlockEnd(FieldLink& link) {
  // The block flag is cleared first, whatever the outcome. The master is looked up again on each
  // pass because HandleControlLine may move current_master on to the next master.
  env_field* master = &link.master_table[link.current_master];
  master->in_block_open = 0;
  CommVerbose(link, master, "trying to reach %s.\n", "Dend");
  for (;;) {
    master = &link.master_table[link.current_master];
    char* line = ReadLine(link, master);
    if (line == nullptr) return SKIP_NO_LINE;
    int control = HandleControlLine(link, line, link.current_master);
    if (control == 2 || control == 3) {
      CommMessage(link, "warning! Input from a master unexpectedly finished!\n");
      // After the last master's last chunk there is nothing more to read.
      return control == 2 ? SKIP_GO_ON : SKIP_LAST_CHUNK_ENDED;
    }
    // A line that is neither a Control line nor "Dend" is part of the unread block and is dropped.
    if (control == 0 && std::strcmp(line, "Dend") == 0) return SKIP_GO_ON;
  }
}

// Writes an item with the chunk check and, when the chunk is full, breaks it and
// writes the item again at the start of the next chunk. The block flag is restored,
// not set: a strings-only link has no block, and a "Dend" before its last Control line
// would reach a master reading binary data as the next transfer's length.
void WriteBreakingChunk(FieldLink& link, int index, const void* data, int size) {
  // If the first write is refused, LAST_CHUNK is cleared so the Control line tells the master more
  // chunks follow. FIRST_CHUNK is cleared after BeginMasterChunk, because that call sets both
  // flags again. BeginMasterChunk also zeroes items_sent, so the increment after the retry counts
  // the item in the new chunk.
  env_field* master = &link.master_table[index];
  if (WriteItem(link, master, data, size, 1)) return;
  master->control_out &= ~CONTROL_LAST_CHUNK;
  std::uint8_t block_open = master->out_block_open;
  master->out_block_open = 0;
  EndMasterChunk(link, index);
  master->out_block_open = block_open;
  BeginMasterChunk(link, index);
  master->control_out &= ~CONTROL_FIRST_CHUNK;
  WriteItem(link, master, data, size, 1);
  ++master->items_sent;
}

}  // namespace

// The output file is closed only for the files type; other types just drop the pointer. Setting
// control_in to CONTROL_FINISHED makes EndTransmission count this master as finished. ROLE_NONE
// makes ActiveMaster and ReadLine skip it from then on.
void ForgetEndedMaster(const CommLink& link, env_field* connection) {
  CommMessage(link, "master process has ended; the field stops.\n");
  CloseInput(connection);
  if (connection->comm_type == COMM_FILES && connection->out_fp != nullptr) {
    std::fclose(connection->out_fp);
  }
  connection->out_fp = nullptr;
  connection->control_in = CONTROL_FINISHED;
  connection->role = ROLE_NONE;
}

// For files and memory, this waits for semaphore 0 before the chunk may start. It returns 0 when
// that semaphore is missing, when the wait reports the master ended, or when the transfer file
// cannot be created.
int BeginMasterChunk(FieldLink& link, int index) {
  env_field* master = ActiveMaster(link, index);
  if (master == nullptr) return 0;
  if (master->comm_type == COMM_MEMORY || master->comm_type == COMM_FILES) {
    CommVerbose(link, master, "waiting on semaphore 0.\n");
    if (master->semid.hSem0 == nullptr) {
      // Started for files without "-k": there is no turn to wait for.
      CommMessage(link, "semaphore 0 is not open; no input from the master.\n");
      master->control_in = CONTROL_FINISHED;
      master->role = ROLE_NONE;
      return 0;
    }
    if (!WaitForTurn(link, master, master->semid.hSem0)) {
      ForgetEndedMaster(link, master);
      return 0;
    }
  }
  // A new chunk counts as both first and last until WriteBreakingChunk clears a flag.
  master->control_out = CONTROL_FIRST_CHUNK | CONTROL_LAST_CHUNK;
  master->items_sent = 0;
  if (master->comm_type == COMM_MEMORY) master->shm_to_master_used = 0;
  if (master->comm_type == COMM_FILES) {
    if (master->out_fp != nullptr) std::fclose(master->out_fp);
    master->out_fp = CreateTransferFile(master->out_name);
    if (master->out_fp == nullptr) {
      CommMessage(link, "cannot open data file %s.\n",
                  master->out_name != nullptr ? master->out_name : "");
      return 0;
    }
  }
  CommVerbose(link, master, "BeginTransmission.\n");
  return 1;
}

int EndMasterChunk(FieldLink& link, int index) {
  env_field* master = ActiveMaster(link, index);
  if (master == nullptr) return 0;
  char line[64];
  // An open output block is closed before the Control line. With a block open and control_out 5,
  // the line is "Dend\nControl: 5\n".
  std::snprintf(line, sizeof line, "%sControl: %d\n", master->out_block_open ? "Dend\n" : "",
                static_cast<int>(master->control_out));
  master->out_block_open = 0;
  WriteItem(link, master, line, -1, 0);
  if (master->comm_type == COMM_FILES) {
    if (master->out_fp != nullptr) std::fclose(master->out_fp);
    master->out_fp = nullptr;
  } else if (master->out_fp != nullptr) {
    std::fflush(master->out_fp);
  }
  // For files and memory, raising semaphore 1 hands the turn to the master. For files this happens
  // only after the transfer file is closed.
  if (master->comm_type == COMM_MEMORY || master->comm_type == COMM_FILES) {
    PlatformReleaseSemaphore(master->semid.hSem1);
    CommVerbose(link, master, "semaphore 1 raised (in EndTransmission).\n");
  }
  CommVerbose(link, master, "EndTransmission.\n");
  return 1;
}

// Only master 0 starts a chunk here. The other masters start when HandleControlLine moves on to
// them.
int BeginTransmission(FieldLink& link) {
  // A data block never spans two steps: one left open by broken input is forgotten.
  for (int i = 0; i < link.masters_in_use; ++i) link.master_table[i].in_block_open = 0;
  if (ActiveMaster(link, 0) != nullptr) link.master_table[0].read_count = 0;
  BeginMasterChunk(link, 0);
  link.current_master = 0;
  return 1;
}

// Returns 0 for a line that is not a Control line and 1 after restarting this master's chunk. It
// returns 2 after moving on to the next master and 3 when the last master's last chunk has ended.
// For "Control: 3 42", the text after the first 8 characters gives control_in 3 and control_value
// 42.
int HandleControlLine(FieldLink& link, const char* line, int index) {
  // Asked of every line of a step: the first letter settles it for nearly all of them.
  if (line[0] != 'C' || std::strncmp(line, "Control", 7) != 0) return 0;
  env_field* master = &link.master_table[index];
  // A line shorter than 8 characters parses as empty text, giving 0 for both numbers.
  const char* numbers = std::strlen(line) >= 8 ? line + 8 : "";
  char* end = nullptr;
  master->control_in = static_cast<std::int32_t>(std::strtol(numbers, &end, 10));
  master->control_value = static_cast<std::int32_t>(std::strtol(end, nullptr, 10));
  if (master->control_in & (CONTROL_LAST_CHUNK | CONTROL_FINISHED)) {
    CommVerbose(link, master, "the end of the last incoming chunk.\n");
    if (index >= link.masters_in_use - 1) return 3;
    link.current_master = index + 1;
    link.master_table[link.current_master].read_count = 0;
    BeginMasterChunk(link, link.current_master);
    return 2;
  }
  // Not the last chunk: input is closed, and this master's output chunk is ended and begun again.
  // For files and memory that raises semaphore 1 and waits on semaphore 0 before reading on.
  CloseInput(master);
  EndMasterChunk(link, index);
  master->read_count = 0;
  BeginMasterChunk(link, index);
  return 1;
}

// Returns 1 with the modules, id and turtle values filled in, or 0 when the step's input ends or a
// line is malformed. When the last master's last chunk ends, module_id receives that master's
// control_value.
int ReadCommModule(FieldLink& link, int* master_index, std::uint32_t* module_id,
                   ModulePair two_modules, TurtleState* turtle) {
  if (ActiveMaster(link, link.current_master) == nullptr) return 0;
  env_field* master = &link.master_table[link.current_master];
  // A strings-only master sends no module lines; its lines are read by NextStringFromMaster.
  if (master->strings_only) return 0;
  // A data block the caller left unread is skipped before the next module line is sought.
  if (master->in_block_open) {
    SkipResult skipped = SkipToBlockEnd(link);
    if (skipped == SKIP_NO_LINE) return 0;
    if (skipped == SKIP_LAST_CHUNK_ENDED) {
      if (module_id != nullptr)
        *module_id = link.master_table[link.masters_in_use - 1].control_value;
      return 0;
    }
  }

  char* line = nullptr;
  for (;;) {
    master = &link.master_table[link.current_master];
    line = ReadLine(link, master);
    if (line == nullptr) return 0;
    CommVerbose(link, master, "received token from master: %s\n", line);
    int control = HandleControlLine(link, line, link.current_master);
    if (control == 0) break;
    if (control == 3) {
      if (module_id != nullptr)
        *module_id = link.master_table[link.masters_in_use - 1].control_value;
      return 0;
    }
  }

  // The id is the leading number after spaces or tabs, and the modules start at the first 'E'
  // anywhere in the line. " 12 E(1)F(2)" gives id 12 and the cursor at "E(1)F(2)".
  const char* digits = line + std::strspn(line, " \t");
  if (*digits < '0' || *digits > '9') {
    CommMessage(link, "index of symbol E is missing!\n");
    return 0;
  }
  std::uint32_t index = static_cast<std::uint32_t>(std::strtoul(digits, nullptr, 10));
  char* cursor = std::strchr(line, 'E');
  if (cursor == nullptr) {
    CommMessage(link, "string '%s' doesn't contain symbol E!\n", line);
    return 0;
  }
  bool unmatched = false;
  ParseModuleChecked(link, &cursor, &two_modules[0], &unmatched);
  // After an unmatched parenthesis the rest of the line is no module.
  if (master->following_module && !unmatched) {
    ParseModuleChecked(link, &cursor, &two_modules[1], &unmatched);
  } else {
    // An empty second module makes IsModuleInterpreted return 0, so no data block is expected.
    two_modules[1].symbol[0] = '\0';
    two_modules[1].parameter_count = 0;
  }
  if (module_id != nullptr) *module_id = index;

  // Turtle lines come right after the module line and before any data block.
  if (!ReadTurtleLines(link, master, turtle)) return 0;
  // Whether a data block follows is decided by the second module, the one after E.
  if (IsModuleInterpreted(master, &two_modules[1])) {
    line = ReadLine(link, master);
    if (line == nullptr) return 0;
    if (std::strcmp(line, "Dbegin") != 0) {
      CommMessage(link, "%s not present! Expect the worse.\n", "Dbegin");
      return 0;
    }
    // Stays set until NextStringFromMaster reads "Dend" or SkipToBlockEnd skips the block.
    master->in_block_open = 1;
  }
  if (master_index != nullptr) *master_index = link.current_master;
  return 1;
}

// Returns the next line of the current master's block or strings-only input. It returns null at
// "Dend", at the last master's end, when no line is left, or when there is nothing to read.
// Control lines in between are taken in and may move on to the next master.
char* NextStringFromMaster(FieldLink& link, int* master_index) {
  for (;;) {
    env_field* master = ActiveMaster(link, link.current_master);
    if (master == nullptr) {
      CommMessage(link, "master number %d not specified!\n", link.current_master);
      return nullptr;
    }
    if (!master->in_block_open && !master->strings_only) return nullptr;
    char* line = ReadLine(link, master);
    if (line == nullptr) return nullptr;
    int control = HandleControlLine(link, line, link.current_master);
    if (control == 3) return nullptr;
    if (control != 0) continue;
    if (std::strcmp(line, "Dend") == 0) {
      master->in_block_open = 0;
      return nullptr;
    }
    if (master_index != nullptr) *master_index = link.current_master;
    return line;
  }
}

// Copies at most size - 1 characters, so size 4 and "abcdef" give "abc". It returns 1 even with no
// buffer, which SkipStringsOfStep uses to discard lines.
int ReadStringFromMaster(FieldLink& link, int* master_index, char* buffer, int size) {
  const char* line = NextStringFromMaster(link, master_index);
  if (line == nullptr) return 0;
  if (buffer != nullptr && size > 0) {
    std::size_t length = std::strlen(line);
    if (length > static_cast<std::size_t>(size) - 1) length = static_cast<std::size_t>(size) - 1;
    std::memcpy(buffer, line, length);
    buffer[length] = '\0';
  }
  return 1;
}

// Writes "<id> E(v,...)\n", leaving an unset slot empty between its commas. Slots set, unset and
// set give "12 E(a,,c)" for id 12. A module with no parameters sends nothing.
void AnswerCommModule(FieldLink& link, int master_index, std::uint32_t module_id,
                      const CommModule* comm_symbol) {
  env_field* master = ActiveMaster(link, master_index);
  if (master == nullptr || comm_symbol == nullptr || comm_symbol->parameter_count <= 0) return;
  ++master->items_sent;
  char line[ANSWER_LINE_SIZE];
  char* end = WriteUnsigned(line, static_cast<unsigned long>(module_id));
  std::memcpy(end, " E(", 3);
  end += 3;
  int count = comm_symbol->parameter_count < MAX_MODULE_PARAMETERS ? comm_symbol->parameter_count
                                                                   : MAX_MODULE_PARAMETERS;
  for (int i = 0; i < count; ++i) {
    const ModuleParameter& parameter = comm_symbol->parameters[i];
    if (parameter.is_set) end = WriteGeneral(end, static_cast<double>(parameter.value), 6);
    if (i + 1 < count) *end++ = ',';
  }
  // Copies the terminating NUL too, so the line is written as a C string with size -1.
  std::memcpy(end, ")\n", 3);
  WriteBreakingChunk(link, master_index, line, -1);
}

// Ends every master's chunk and returns 1 only if each master's last Control value had
// CONTROL_FINISHED. With no masters in use it returns 1.
int EndTransmission(FieldLink& link) {
  int finished = 1;
  for (int i = 0; i < link.masters_in_use; ++i) {
    CloseInput(&link.master_table[i]);
    EndMasterChunk(link, i);
    if (!(link.master_table[i].control_in & CONTROL_FINISHED)) finished = 0;
  }
  return finished;
}

// Returns 0 after writing, and 0 too when the master is not active. It returns 1 when no block is
// open on a link that is not strings-only, or when data is null.
int SendBytesToMaster(FieldLink& link, int master_index, const void* data, int size) {
  env_field* master = ActiveMaster(link, master_index);
  if (master == nullptr) return 0;
  if (!master->out_block_open && !master->strings_only) {
    CommMessage(link, "cannot send string. Not expected!\n");
    return 1;
  }
  if (data == nullptr) return 1;
  WriteBreakingChunk(link, master_index, data, size);
  return 0;
}

int SendStringToMaster(FieldLink& link, int master_index, const char* string) {
  return SendBytesToMaster(link, master_index, string, -1);
}

// Discards the block and string lines the callback left unread before the step ends.
void SkipStringsOfStep(FieldLink& link) {
  for (;;) {
    const env_field* master = ActiveMaster(link, link.current_master);
    if (master == nullptr || (!master->strings_only && !master->in_block_open)) return;
    if (!ReadStringFromMaster(link, nullptr, nullptr, 0)) return;
  }
}

// Each pass is one step: it reads modules and, when the callback returns nonzero, sends the first
// module's parameters back as the answer. It then drops the step's leftover strings and ends the
// step, stopping once every master has finished.
int ProcessCommModules(FieldLink& link, CommModuleCallback callback) {
  ModulePair two_modules = {};
  TurtleState turtle = {};
  for (;;) {
    BeginTransmission(link);
    int master_index = 0;
    std::uint32_t module_id = 0;
    while (ReadCommModule(link, &master_index, &module_id, two_modules, &turtle)) {
      if (callback != nullptr && callback(link, two_modules, &turtle)) {
        AnswerCommModule(link, master_index, module_id, &two_modules[0]);
      }
    }
    SkipStringsOfStep(link);
    if (int finished = EndTransmission(link)) return finished;
  }
}

}  // namespace lumvera
