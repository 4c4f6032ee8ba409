// The primitive file of fixed obstacles: run through the C preprocessor, then
// read word by word as statements on the matrix stack and primitives.
#pragma once

#include <cstdint>
#include <cstdio>

#include "geometry/primitive.h"

// Words, the terminating zero included, fit into this many characters.
constexpr int PRIMITIVE_WORD_SIZE = 1024;
// Numbers one statement may read.
constexpr int PRIMITIVE_DATA_SIZE = 20;

// The preprocessed text read one word at a time, with room to put back the
// one word that ended a list of numbers.
struct PrimitiveStream {
  std::FILE* file;
  char word[PRIMITIVE_WORD_SIZE];
  bool word_pending;   // word holds a word read but not yet used
  bool word_too_long;  // word was cut: it matches no keyword and no number
};

// Reads the named file through the preprocessor into file_primitives; reset
// empties both primitive lists first. 1 when the file was read, 0 when there
// is no name, the preprocessor cannot be started or its output not opened.
int ReadPrimitiveFile(const char* name, int reset);

// The statements of text the preprocessor has already made, from an open
// stream (left open): reset empties both primitive lists first; every text
// starts from one identity matrix.
void ReadPreprocessedPrimitives(std::FILE* file, int reset);

// Reads up to n numbers; stops at the first word that is no number and keeps
// it for the next read. Returns how many numbers were read.
int ReadFloats(PrimitiveStream& stream, float* out, int n);

// Reads exactly n numbers, places them by the current matrix and stores one
// primitive of the type; 0 (and nothing stored) when fewer are found.
int ReadFilePrimitive(PrimitiveStream& stream, std::uint8_t type, int n, PrimitiveList& list);

// Next word of the stream into stream.word; false at the end of the text.
bool ReadPrimitiveWord(PrimitiveStream& stream);
