// The environment file: keyword lines that describe a link, read alike by a master
// and its field processes into one connection record.
#include <cstdlib>
#include <cstring>

#include "comm/communication.h"

namespace lumvera {

namespace {

// Delimiters of the values; a word ends where the keyword's rule says.
constexpr const char* KEYWORD_DELIMITERS = "\t:";
// The space lets one line carry both the type and its chunk limit, as in "communication type:
// pipes 50".
constexpr const char* TYPE_DELIMITERS = " \t:\n";
constexpr const char* WORD_DELIMITERS = "\n ";
constexpr const char* NUMBER_DELIMITERS = "\n ,;\t";
constexpr const char* MODULE_DELIMITERS = ",;\n ";

// Kept in TurtleItem order, so the matching index selects the entry of env_field::turtle_items.
constexpr const char* TURTLE_KEYWORDS[TURTLE_ITEMS] = {"turtle position",   "turtle heading",
                                                       "turtle left",       "turtle up",
                                                       "turtle line width", "turtle scale factor"};

// The chunk limit returns to 100 even though the transport is files; only an explicit "files" line
// raises it to 1000. The executable and the turtle format strings are left as they are.
void SetDefaults(env_field* record) {
  record->verbose = 0;
  record->comm_type = COMM_FILES;
  record->chunk_limit = DEFAULT_CHUNK_LIMIT;
  record->following_module = 1;
  record->strings_only = 0;
  record->binary_data = 0;
  std::memset(record->interpret_mask, 0, sizeof record->interpret_mask);
  record->out_block_open = 0;
  record->in_block_open = 0;
  for (TurtleItemFormat& item : record->turtle_items) {
    item.conversions = 0;
    item.prefix_length = 0;
  }
  std::free(record->remote_host);
  record->remote_host = nullptr;
  std::free(record->env_path);
  record->env_path = nullptr;
}

// The rest of the line after the keyword's tab or colon, without its newline.
char* RestOfLine(char* cursor) {
  // Cuts the line in place at its first newline, so later tokens of the same buffer cannot reach
  // past it.
  char* newline = std::strchr(cursor, '\n');
  if (newline != nullptr) *newline = '\0';
  return cursor;
}

// Replaces an owned string with a copy of text (and an optional suffix); 0 when
// the copy cannot be made.
int ReplaceString(char** owned, const char* text, const char* suffix) {
  // The old string is freed only after the copy succeeds, so on failure the record keeps its
  // previous value.
  std::size_t length = std::strlen(text) + std::strlen(suffix) + 1;
  char* copy = static_cast<char*>(std::malloc(length));
  if (copy == nullptr) return 0;
  std::snprintf(copy, length, "%s%s", text, suffix);
  std::free(*owned);
  *owned = copy;
  return 1;
}

// "memory" returns before any number is read, so that transport keeps the chunk limit it already
// had. A number of 0 or less, or one atoi cannot read, falls back: "files 0" gives 1000, "pipes 0"
// gives 100.
void ReadCommunicationType(const CommLink& link, env_field* record, char* cursor) {
  char* word = NextToken(&cursor, TYPE_DELIMITERS);
  if (word == nullptr) return;
  std::int32_t fallback_limit = DEFAULT_CHUNK_LIMIT;
  if (std::strcmp(word, "files") == 0) {
    record->comm_type = COMM_FILES;
    record->chunk_limit = FILES_CHUNK_LIMIT;
    fallback_limit = FILES_CHUNK_LIMIT;
    CommVerbose(link, record, "field communication using files.\n");
  } else if (std::strcmp(word, "memory") == 0) {
    record->comm_type = COMM_MEMORY;
    CommVerbose(link, record, "field communication using memory.\n");
    return;
  } else if (std::strcmp(word, "pipes") == 0) {
    record->comm_type = COMM_PIPES;
    CommVerbose(link, record, "field communication using pipes.\n");
  } else if (std::strcmp(word, "sockets") == 0) {
    record->comm_type = COMM_SOCKETS;
    CommVerbose(link, record, "field communication using sockets.\n");
  } else {
    CommMessage(link, "unknown communication type %s ignored.\n", word);
    return;
  }
  char* number = NextToken(&cursor, TYPE_DELIMITERS);
  if (number != nullptr) {
    int limit = std::atoi(number);
    record->chunk_limit = limit > 0 ? limit : fallback_limit;
  }
}

// Each count n from 0 to 6 ORs bit 0x40 >> n into every symbol's entry, so n = 0 gives 0x40 and n
// = 2 gives 0x10. Bits build up across words and lines. A negative count sets 0xFF, which includes
// INTERPRET_ALWAYS.
void ReadWhenInterpret(const CommLink& link, env_field* record, char* cursor) {
  while (char* word = NextToken(&cursor, NUMBER_DELIMITERS)) {
    int n = std::atoi(word);
    std::uint8_t mask = 0;
    if (n < 0) {
      mask = 0xFF;
    } else if (n > 6) {
      CommMessage(link,
                  "cannot distinguish modules with more than 6 parameters, use command "
                  "interpreted modules.\n");
      continue;
    } else {
      mask = static_cast<std::uint8_t>(0x40 >> n);
    }
    for (std::uint8_t& entry : record->interpret_mask) entry |= mask;
  }
}

// Entries are assigned, not ORed, so a later word for the same symbol replaces the earlier one.
// "all" also ends the line, and any words after it are ignored.
void ReadInterpretedModules(const CommLink& link, env_field* record, char* cursor) {
  while (char* word = NextToken(&cursor, MODULE_DELIMITERS)) {
    std::size_t length = std::strlen(word);
    auto symbol = static_cast<unsigned char>(word[0]);
    if (std::strcmp(word, "all") == 0) {
      std::memset(record->interpret_mask, INTERPRET_ALWAYS, sizeof record->interpret_mask);
      return;
    }
    if (length == 1) {
      record->interpret_mask[symbol] = INTERPRET_ALWAYS;
    } else if (length == 4) {
      // Written as F(2): the digit is the parameter count.
      int digit = word[2] - '0';
      // For "F(2)", 'F' gets 0x40 >> 2 = 0x10; a non-digit in that place clears the entry.
      // Two-character symbols such as "~F" fall through to the message.
      record->interpret_mask[symbol] =
          digit >= 0 && digit <= 6 ? static_cast<std::uint8_t>(0x40 >> digit) : 0;
    } else {
      CommMessage(link, "unrecognized module %s (possibly parameter > 6).\n", word);
    }
  }
}

// Sets the flag when the next word is "on".
void ReadOnSwitch(std::uint8_t* flag, char* cursor) {
  // Only switches on; "off" or any other word leaves the flag as it was, which is 0 after the
  // defaults.
  char* word = NextToken(&cursor, WORD_DELIMITERS);
  if (word != nullptr && std::strcmp(word, "on") == 0) *flag = 1;
}

// Depends on the role being set before reading: the master keeps the whole format text and fails
// on a failed copy, while a field keeps only the value count and the prefix.
int ReadTurtleItem(env_field* record, int item, char* cursor) {
  char* format = RestOfLine(cursor);
  TurtleItemFormat& turtle_item = record->turtle_items[item];
  if (record->role == ROLE_MASTER_SIDE) {
    return ReplaceString(&turtle_item.format, format, "");
  }
  turtle_item.conversions = CountConversions(format, &turtle_item.prefix_length);
  return 1;
}

// Applies one keyword; 0 when memory ran out.
int ApplyKeyword(const CommLink& link, env_field* record, const char* keyword, char* cursor) {
  // The keyword is everything up to the first tab or colon, so it can contain spaces and must
  // match exactly.
  if (std::strcmp(keyword, "communication type") == 0) {
    ReadCommunicationType(link, record, cursor);
  } else if (std::strcmp(keyword, "executable") == 0) {
    if (record->role != ROLE_MASTER_SIDE) return 1;
    // " &" is appended to the stored command line.
    if (!ReplaceString(&record->executable, RestOfLine(cursor), " &")) return 0;
    CommVerbose(link, record, "field process: %s\n", record->executable);
  } else if (std::strcmp(keyword, "when interpret") == 0) {
    ReadWhenInterpret(link, record, cursor);
  } else if (std::strcmp(keyword, "verbose") == 0) {
    ReadOnSwitch(&record->verbose, cursor);
  } else if (std::strcmp(keyword, "remote host") == 0) {
    if (record->role != ROLE_MASTER_SIDE) return 1;
    return ReplaceString(&record->remote_host, RestOfLine(cursor), "");
  } else if (std::strcmp(keyword, "strings only") == 0) {
    ReadOnSwitch(&record->strings_only, cursor);
  } else if (std::strcmp(keyword, "binary data") == 0) {
    std::uint8_t on = 0;
    ReadOnSwitch(&on, cursor);
    // Binary data switches strings only on too; "off" clears neither flag.
    if (on) record->binary_data = record->strings_only = 1;
  } else if (std::strcmp(keyword, "interpreted modules") == 0) {
    ReadInterpretedModules(link, record, cursor);
  } else if (std::strcmp(keyword, "following module") == 0) {
    // Words other than "yes" and "no" leave the setting unchanged.
    char* word = NextToken(&cursor, WORD_DELIMITERS);
    if (word != nullptr && std::strcmp(word, "yes") == 0) record->following_module = 1;
    if (word != nullptr && std::strcmp(word, "no") == 0) record->following_module = 0;
  } else {
    // Turtle keywords are tried last. An unknown keyword only warns and still returns 1.
    for (int item = 0; item < TURTLE_ITEMS; ++item) {
      if (std::strcmp(keyword, TURTLE_KEYWORDS[item]) == 0) {
        return ReadTurtleItem(record, item, cursor);
      }
    }
    CommMessage(link, "unknown directive %s in environmental file.\n", keyword);
  }
  return 1;
}

// Reads one line of at most MAX_ENVIRONMENT_LINE characters; the rest of a longer
// line is dropped with a warning. False at the end of the file.
bool ReadLine(const CommLink& link, std::FILE* file, char* line, int size) {
  // The caller passes MAX_ENVIRONMENT_LINE + 2, so 4095 characters, a newline and the terminator
  // fit. When no newline was read and the file has not ended, the line was cut: its head is still
  // returned and applied, and the tail is consumed.
  if (std::fgets(line, size, file) == nullptr) return false;
  if (std::strchr(line, '\n') != nullptr || std::feof(file)) return true;
  int c = 0;
  while ((c = std::fgetc(file)) != EOF && c != '\n') {
  }
  CommMessage(link, "line longer than %d characters in environmental file; the rest is ignored.\n",
              MAX_ENVIRONMENT_LINE);
  return true;
}

// A line of nothing but tabs and colons before its newline carries nothing.
bool OnlyTabsAndColons(const char* line) {
  // "\t:\n" is skipped. A line that starts with no tab or colon goes on to the tokenizer.
  std::size_t skipped = std::strspn(line, KEYWORD_DELIMITERS);
  return skipped > 0 && (line[skipped] == '\0' || std::strcmp(line + skipped, "\n") == 0);
}

}  // namespace

// Counts every '%' that is not part of "%%" and records the index of the first. "P %f %f %f %f"
// gives 4, capped to 3, with prefix 2. "%%x %d" gives 1 with prefix 4. A null format gives 0 and
// prefix 0.
int CountConversions(const char* format, int* prefix_length) {
  int count = 0;
  int first = 0;
  if (format != nullptr) {
    for (int i = 0; format[i] != '\0'; ++i) {
      if (format[i] != '%') continue;
      if (format[i + 1] == '%') {
        ++i;
        continue;
      }
      if (count == 0) first = i;
      ++count;
    }
  }
  if (prefix_length != nullptr) *prefix_length = first;
  return count < 3 ? count : 3;
}

// Returns 0 for a null record or stream, 1 after the last line, and -1 on an allocation failure,
// which leaves the remaining lines unread.
int ReadEnvironmentStream(const CommLink& link, env_field* record, std::FILE* file) {
  if (record == nullptr || file == nullptr) return 0;
  SetDefaults(record);
  char line[MAX_ENVIRONMENT_LINE + 2];
  while (ReadLine(link, file, line, sizeof line)) {
    if (OnlyTabsAndColons(line)) continue;
    char* cursor = line;
    char* keyword = NextToken(&cursor, KEYWORD_DELIMITERS);
    if (keyword == nullptr) continue;
    if (!ApplyKeyword(link, record, keyword, cursor)) {
      CommMessage(link, "not enough memory!\n");
      return -1;
    }
  }
  return 1;
}

// A null path makes the slot unused without resetting its defaults. An unopenable file gets the
// defaults and then ROLE_NONE. On success the role stays as the caller set it.
int ReadEnvironmentFile(const CommLink& link, env_field* record, const char* path) {
  if (record == nullptr) return 0;
  if (path == nullptr) {
    record->role = ROLE_NONE;
    return 0;
  }
  std::FILE* file = std::fopen(path, "r");
  if (file == nullptr) {
    SetDefaults(record);
    CommMessage(link, "cannot open environment file %s.\nField ignored.\n", path);
    record->role = ROLE_NONE;
    return 0;
  }
  int result = ReadEnvironmentStream(link, record, file);
  std::fclose(file);
  return result;
}

}  // namespace lumvera
