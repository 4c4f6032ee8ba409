// The master's outgoing side of a step: chunks to each field, module items with their
// turtle lines and data blocks, strings, and handing the turn over.
#include <cstdio>
#include <cstring>
#include <string>

#include "comm/comm_master.h"
#include "platform/platform.h"
#include "text/number_text.h"

namespace lumvera {

namespace {

// The field behind a record has ended: nothing will ever answer on this link, so the
// record is released and every later operation on it fails at once.
void LoseField(MasterLink& link, int index) {
  // The message reads the record's process id and path, so it is printed before CMReleaseField
  // runs; afterwards the test sees the record at ROLE_NONE, its semaphore handle null and its
  // outgoing file gone.
  const env_field& record = link.field_table[index];
  CommMessage(link, "field process %ld of %s (index %d) has ended; its link is closed.\n",
              record.peer_process, record.env_path != nullptr ? record.env_path : "(unknown)",
              index);
  CMReleaseField(link, index);
}

// Writes the symbol, then its parameters in brackets. An empty symbol adds nothing at all, and a
// count of zero or less gives the bare symbol. Every slot up to the clamped count is written, set
// or not. Each value goes through WriteGeneral with six significant digits, so 2.5f gives "2.5"
// and 1e6f gives "1e+06", as the tests expect.
void AppendModule(std::string& item, const CommModule& module) {
  // strnlen keeps the read inside the symbol array even when the symbol fills it with no
  // terminator.
  std::size_t length = strnlen(module.symbol, sizeof module.symbol);
  if (length == 0) return;
  item.append(module.symbol, length);
  int count = module.parameter_count;
  if (count > MAX_MODULE_PARAMETERS) count = MAX_MODULE_PARAMETERS;
  if (count <= 0) return;
  item += '(';
  char value[NUMBER_TEXT_SIZE];
  for (int slot = 0; slot < count; ++slot) {
    char* end = WriteGeneral(value, static_cast<double>(module.parameters[slot].value), 6);
    if (slot > 0) item += ',';
    item.append(value, end);
  }
  item += ')';
}

// The length of a conversion that a float may fill (flags, width, precision, letter),
// 0 for any other.
std::size_t FloatConversionLength(const char* conversion) {
  // Index 0 is the '%'. Flags may repeat; width and precision take at most three digits each.
  // Example "%+8.3e": the flag ends at 2, the width at 3, the '.' and '3' end at 5, and 'e' makes
  // the result 6. A fourth width digit, a '*' or a non-float letter leaves no float letter at the
  // stop, so the result is 0.
  std::size_t at = 1;
  while (conversion[at] != '\0' && std::strchr("-+ #0", conversion[at]) != nullptr) ++at;
  std::size_t digits = 0;
  while (conversion[at] >= '0' && conversion[at] <= '9' && digits < 3) ++at, ++digits;
  if (conversion[at] == '.') {
    ++at;
    digits = 0;
    while (conversion[at] >= '0' && conversion[at] <= '9' && digits < 3) ++at, ++digits;
  }
  // A single 'l' is accepted; "%lf" still takes a double.
  if (conversion[at] == 'l') ++at;
  if (conversion[at] != '\0' && std::strchr("fFeEgGaA", conversion[at]) != nullptr) {
    return at + 1;
  }
  return 0;
}

// %f, %e and %g with at most a precision, written with printf's digits without a format
// string; false for any other conversion (flags, a width, the upper-case forms, %a).
bool AppendPlainConversion(std::string& line, const char* conversion, std::size_t length,
                           double value) {
  // Only "%", then an optional ".digits", an optional 'l' and one of f, e or g gets here. Anything
  // else leaves 'at' short of the conversion's end. Example "%+8.3e": 'at' stays 1 on the '+', and
  // 2 is not 6, so snprintf writes it instead. "%.2f" gives precision 2, 'at' 3 and length 4, so
  // it is accepted.
  std::size_t at = 1;
  // -1 marks "no precision given"; the test expects "%f" to give six decimals, "0.500000".
  int precision = -1;
  if (conversion[at] == '.') {
    precision = 0;
    for (++at; conversion[at] >= '0' && conversion[at] <= '9'; ++at) {
      precision = precision * 10 + (conversion[at] - '0');
    }
    // A precision above what the number writers take is left to snprintf.
    if (precision > NUMBER_TEXT_MAX_PRECISION) return false;
  }
  if (conversion[at] == 'l') ++at;
  if (at + 1 != length) return false;
  char text[NUMBER_TEXT_SIZE];
  char* end = nullptr;
  switch (conversion[at]) {
    case 'f':
      // The value was widened from a float in CMFormatTurtleLine, so narrowing it back here loses
      // nothing.
      end = WriteFixed(text, static_cast<float>(value), precision);
      break;
    case 'e':
      end = WriteScientific(text, value, precision);
      break;
    case 'g':
      end = WriteGeneral(text, value, precision);
      break;
    default:
      return false;
  }
  line.append(text, end);
  return true;
}

// Compares bytes, not numbers. 0.0 and -0.0 count as different states, so the test's -0.0 gets
// freshly formatted lines.
bool SameTurtleValues(const TurtleState& a, const TurtleState& b) {
  return std::memcmp(a.position, b.position, sizeof a.position) == 0 &&
         std::memcmp(a.heading, b.heading, sizeof a.heading) == 0 &&
         std::memcmp(a.left, b.left, sizeof a.left) == 0 &&
         std::memcmp(a.up, b.up, sizeof a.up) == 0 &&
         std::memcmp(&a.line_width, &b.line_width, sizeof a.line_width) == 0 &&
         std::memcmp(&a.scale_factor, &b.scale_factor, sizeof a.scale_factor) == 0;
}

// The memo is reused only if it was built for these same turtle bytes. Each item must also have a
// format now exactly when it had one then, and the format must compare equal to the one the memo
// was built from.
bool MemoFits(const TurtleLinesMemo& memo, const env_field& record, const TurtleState& turtle) {
  if (!memo.valid || !SameTurtleValues(memo.turtle, turtle)) return false;
  for (int item = 0; item < TURTLE_ITEMS; ++item) {
    const char* format = record.turtle_items[item].format;
    if ((format != nullptr) != memo.has_format[item]) return false;
    if (format != nullptr && memo.formats[item] != format) return false;
  }
  return true;
}

// Lines are cached for each field index in link.turtle_memo. A run of items at one state and with
// the same formats copies the cached text instead of formatting again.
void AppendTurtleLines(MasterLink& link, std::string& item, int index, const env_field& record,
                       const TurtleState* given) {
  // The field reads a line for every item with a format, so one is written even when
  // the caller has no turtle state.
  static const TurtleState no_turtle{};
  const TurtleState& turtle = given != nullptr ? *given : no_turtle;
  TurtleLinesMemo& memo = link.turtle_memo[index];
  if (MemoFits(memo, record, turtle)) {
    item += memo.text;
    return;
  }
  const float* values[TURTLE_ITEMS] = {turtle.position, turtle.heading,     turtle.left,
                                       turtle.up,       &turtle.line_width, &turtle.scale_factor};
  // Position, heading, left and up carry three floats; line width and scale factor carry one.
  const int counts[TURTLE_ITEMS] = {3, 3, 3, 3, 1, 1};
  // The memo is rebuilt from empty, and every item's presence and format are recorded, including
  // those that give no line. This keeps the next MemoFits check complete.
  memo.text.clear();
  for (int item_index = 0; item_index < TURTLE_ITEMS; ++item_index) {
    const char* format = record.turtle_items[item_index].format;
    memo.has_format[item_index] = format != nullptr;
    memo.formats[item_index] = format != nullptr ? format : "";
    if (format == nullptr) continue;
    // The field reads a line exactly for a format that has conversions.
    int prefix_length = 0;
    if (CountConversions(format, &prefix_length) == 0) continue;
    memo.text += CMFormatTurtleLine(link, format, values[item_index], counts[item_index]);
    memo.text += '\n';
  }
  memo.turtle = turtle;
  memo.valid = true;
  item += memo.text;
}

}  // namespace

// Copies the format up to its end or its first newline. Plain characters are kept and "%%" becomes
// '%'. Each float conversion takes the next value. Other conversions, and any conversion after the
// values run out, print a warning and are dropped. Example "%q x %f" with one value: the skip
// passes 'q' and the blank, then drops 'x', so only " 0.500000" remains.
std::string CMFormatTurtleLine(const CommLink& link, const char* format, const float* values,
                               int value_count) {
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
    // A format with several conversions that cannot be filled warns once for each of them.
    if (length == 0 || used >= value_count || length >= sizeof piece) {
      CommMessage(link, "turtle format '%s' has a conversion that cannot be filled; left out.\n",
                  format);
      ++at;
      while (*at != '\0' && std::strchr("-+ #0123456789.*hlLqjzt", *at) != nullptr) ++at;
      if (*at != '\0') ++at;
      continue;
    }
    const double value = static_cast<double>(values[used++]);
    // The copied conversion is one that FloatConversionLength accepted, so it takes exactly the
    // single double passed here.
    if (!AppendPlainConversion(line, at, length, value)) {
      char conversion[16];
      std::memcpy(conversion, at, length);
      conversion[length] = '\0';
      std::snprintf(piece, sizeof piece, conversion, value);
      line += piece;
    }
    at += length;
  }
  return line;
}

// Starts a chunk for one active field and returns 0 otherwise. Both chunk flags are set here;
// CMBreakFieldChunk clears them. For files, the transfer file is created again. If that fails, 1
// is still returned, and CMSendCommSymbol later refuses with "out file is closed!".
int CMBeginFieldChunk(MasterLink& link, int index) {
  if (!CMFieldActive(link, index)) return 0;
  env_field& record = link.field_table[index];
  record.items_sent = 0;
  record.control_out = CONTROL_FIRST_CHUNK | CONTROL_LAST_CHUNK;
  CommVerbose(link, &record, "begin transmission (index %d).\n", index);
  if (record.comm_type == COMM_MEMORY) {
    record.shm_to_field_used = 0;
  } else if (record.comm_type == COMM_FILES) {
    if (record.out_fp != nullptr) std::fclose(record.out_fp);
    record.out_fp = CreateTransferFile(record.out_name);
    if (record.out_fp == nullptr) {
      CommMessage(link, "cannot open communication file. Environment ignored.\n");
    }
  }
  return 1;
}

int CMBeginTransmission(MasterLink& link) {
  // Inactive slots below fields_in_use are passed over by CMBeginFieldChunk itself.
  for (int index = 0; index < link.fields_in_use; ++index) CMBeginFieldChunk(link, index);
  return 1;
}

// Returns 1 only when the item opens a data block, meaning the following module is interpreted;
// the caller may then send strings until the next item. Layout: id, symbol with parameters, an
// optional following module, a newline, turtle lines, then "Dbegin" for a block. Example from the
// tests: "4 E(1)F\nDbegin\n", with "Dend\n" written first by the next item.
int CMSendCommSymbol(MasterLink& link, int index, std::uint32_t module_id,
                     const CommModule* modules, const TurtleState* turtle) {
  if (!CMInTable(index)) {
    CommMessage(link, "field index %d out of range!\n", index);
    return 0;
  }
  env_field& record = link.field_table[index];
  if (record.role == ROLE_NONE) {
    CommMessage(link, "the field with index %d not specified!\n", index);
    return 0;
  }
  if (record.strings_only) {
    CommMessage(link, "the field with index %d allows to send only strings,not comm. modules!\n",
                index);
    return 0;
  }
  CommVerbose(link, &record, "send comm. symbol (index %d).\n", index);
  ++record.items_sent;
  if (record.comm_type != COMM_MEMORY && record.out_fp == nullptr) {
    CommMessage(link, "out file is closed!\n");
    // Nothing was sent, so no data block is open: 1 would send its lines into nowhere.
    return 0;
  }
  if (modules == nullptr) return 0;

  std::string& item = link.item;
  item.clear();
  if (record.out_block_open) {
    record.out_block_open = 0;
    item += "Dend\n";
  }
  char index_text[NUMBER_TEXT_SIZE];
  item.append(index_text, WriteUnsigned(index_text, static_cast<unsigned long>(module_id)));
  item += ' ';
  AppendModule(item, modules[0]);
  std::uint8_t block = 0;
  // 'modules' must hold two entries whenever following modules are on. An empty second symbol
  // means there is none.
  if (record.following_module && modules[1].symbol[0] != '\0') {
    AppendModule(item, modules[1]);
    block = IsModuleInterpreted(&record, &modules[1]) ? 1 : 0;
  }
  item += '\n';
  AppendTurtleLines(link, item, index, record, turtle);
  if (block) item += "Dbegin\n";

  // Set to 1 for the moment so that CMSendString accepts the item on a field that is not
  // strings-only.
  record.out_block_open = 1;
  // If the item does not fit, CMSendString breaks the chunk, and the field may end during that
  // hand-over.
  CMSendString(link, index, item.c_str());
  if (record.role == ROLE_NONE) return 0;  // the field ended at a chunk break
  record.out_block_open = block;
  return block;
}

// Returns 0 when written and 1 when refused or lost, the reverse of the other calls here. When
// WriteItem reports the chunk full, the chunk is broken and the string is written again as the
// first item of the fresh chunk. Only that case raises items_sent, so in the tests strings inside
// one chunk never count.
int CMSendString(MasterLink& link, int index, const char* string) {
  if (!CMFieldActive(link, index)) return 1;
  env_field& record = link.field_table[index];
  if (!record.out_block_open && !record.strings_only) {
    CommMessage(link, "cannot send string. Not expected!\n");
    return 1;
  }
  if (string == nullptr) return 1;
  if (WriteItem(link, &record, string, -1, 1)) return 0;
  if (!CMBreakFieldChunk(link, index)) return 1;
  WriteItem(link, &record, string, -1, 1);
  ++record.items_sent;
  return 0;
}

// Sends the current chunk without the last-chunk flag, so the field knows more follows. The
// field's answer is collected, a new chunk is begun, and that chunk loses its first-chunk flag.
// Returns 0 if the field ended or is inactive.
int CMBreakFieldChunk(MasterLink& link, int index) {
  if (!CMFieldActive(link, index)) return 0;
  env_field& record = link.field_table[index];
  // A strings-only connection has no data block, so its chunks get no "Dend".
  std::uint8_t block_open = record.out_block_open;
  record.control_out &= ~CONTROL_LAST_CHUNK;
  // Cleared before ending so that no "Dend" goes into the control line, and restored below so that
  // the open data block carries on in the next chunk.
  record.out_block_open = 0;
  if (!CMEndFieldChunk(link, index, 0)) {
    if (record.role == ROLE_NONE) return 0;
    CommMessage(link, "cannot end transmission for the chunk. expect trouble.\n");
  } else {
    CMCollectFieldChunk(link, index);
    if (record.role == ROLE_NONE) return 0;
  }
  record.out_block_open = block_open;
  if (!CMBeginFieldChunk(link, index)) {
    CommMessage(link, "cannot begin transmission for the next chunk. expect trouble.\n");
  }
  record.control_out &= ~CONTROL_FIRST_CHUNK;
  return 1;
}

// Gives the turn to the field by raising semaphore 0, then waits on semaphore 1 for its answer. If
// the wait fails, the field is taken as ended and its record is released, so every later call
// fails at once. For files, the input is closed first so that the field's new file is opened
// afresh.
int CMHandOver(MasterLink& link, int index) {
  if (!CMFieldActive(link, index)) return 0;
  env_field& record = link.field_table[index];
  if (record.comm_type == COMM_FILES) {
    CloseInput(&record);
    CommVerbose(link, &record, "closing input file\n");
  }
  record.read_count = 0;
  CommVerbose(link, &record, "setting counter of modules from slave to 0.\n");
  if (record.comm_type == COMM_MEMORY || record.comm_type == COMM_FILES) {
    PlatformReleaseSemaphore(record.semid.hSem0);
    CommVerbose(link, &record, "communication - semaphore 0 raised\n");
    CommVerbose(link, &record, "communication - waiting for semaphore 1\n");
    if (!WaitForTurn(link, &record, record.semid.hSem1)) {
      LoseField(link, index);
      return 0;
    }
  }
  record.read_count = 0;
  return 1;
}

// Closes any data block and writes "Control: <chunk flags> <value>". A files link closes the
// outgoing file; other links only flush it. The call then hands over and marks the answer readable
// through in_block_open. Returns 0 when the field is inactive or the hand-over fails.
int CMEndFieldChunk(MasterLink& link, int index, int value) {
  if (!CMFieldActive(link, index)) return 0;
  env_field& record = link.field_table[index];
  char line[96];
  std::snprintf(line, sizeof line, "%sControl: %d %d\n", record.out_block_open ? "Dend\n" : "",
                record.control_out, value);
  record.out_block_open = 0;
  WriteItem(link, &record, line, -1, 0);
  CommVerbose(link, &record, "end transmission (index %d).\n", index);
  if (record.comm_type == COMM_FILES) {
    if (record.out_fp != nullptr) std::fclose(record.out_fp);
    record.out_fp = nullptr;
  } else if (record.out_fp != nullptr) {
    std::fflush(record.out_fp);
  }
  if (!CMHandOver(link, index)) return 0;
  record.in_block_open = 1;
  return 1;
}

// Keeps going after a failed field so that every live field gets its control line. It returns 0 if
// any of them failed.
int CMEndTransmission(MasterLink& link, int value) {
  int all = 1;
  for (int index = 0; index < link.fields_in_use; ++index) {
    if (link.field_table[index].role == ROLE_NONE) continue;
    if (!CMEndFieldChunk(link, index, value)) all = 0;
  }
  return all;
}

}  // namespace lumvera
