// The primitive file of fixed obstacles: turned into text by the caller's
// preprocessor, then read word by word as statements on the matrix stack and
// primitives.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "geometry/matrix_stack.h"
#include "geometry/primitive.h"
#include "lumvera/message.h"
#include "lumvera/preprocess.h"
#include "lumvera/status.h"

namespace lumvera {

// Where a file's primitives go: made with the settings into the obstacles; a
// reset empties both lists first. A failure that stops the reading (memory
// ran out) is left in status. What the reader skips or corrects, it tells
// the messages; the preprocessor makes the file's text (none: the file as it
// is).
struct PrimitiveTarget {
  const FieldSettings* settings;
  PrimitiveList* obstacles;
  PrimitiveList* others;
  Status status;
  MessageSink messages;
  Preprocessor preprocess;
};

// Words, the terminating zero included, fit into this many characters.
constexpr int PRIMITIVE_WORD_SIZE = 1024;
// Numbers one statement may read.
constexpr int PRIMITIVE_DATA_SIZE = 20;

// The preprocessed text read one word at a time, with room to put back the
// one word that ended a list of numbers.
struct PrimitiveStream {
  std::string_view text;
  std::size_t at;  // the next character to read
  char word[PRIMITIVE_WORD_SIZE];
  bool word_pending;   // word holds a word read but not yet used
  bool word_too_long;  // word was cut: it matches no keyword and no number
  MatrixStack stack;   // every text starts from one identity matrix
};

// Reads the named file through the target's preprocessor into its obstacles;
// reset empties both lists first. 1 when the file was read; 0, after a
// message, when there is no name, the file cannot be opened or the
// preprocessor fails, and 0 when the target's status tells of a failure.
int ReadPrimitiveFile(const char* name, int reset, PrimitiveTarget& target);

// The statements of a text the preprocessor has already made: reset empties
// both lists first; every text starts from one identity matrix. Stops at a
// failure, left in the target's status.
void ReadPreprocessedPrimitives(std::string_view text, int reset, PrimitiveTarget& target);

// Reads up to n numbers; stops at the first word that is no number and keeps
// it for the next read. Returns how many numbers were read.
int ReadFloats(PrimitiveStream& stream, float* out, int n);

// Reads exactly n numbers, places them by the current matrix and stores one
// primitive of the type; 0 (and nothing stored) when fewer are found or it
// cannot be stored (the target's status then says why).
int ReadFilePrimitive(PrimitiveStream& stream, std::uint8_t type, int n, PrimitiveTarget& target);

// Next word of the stream into stream.word; false at the end of the text.
bool ReadPrimitiveWord(PrimitiveStream& stream);

}  // namespace lumvera
