// Reading the primitive file: statements on the matrix stack and primitives
// that the current matrix places, after the caller's preprocessor has made
// its text.
#include "geometry/primitive_file.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "geometry/matrix_stack.h"
#include "model/message.h"
#include "model/settings.h"

namespace lumvera {

namespace {

bool IsNumber(const PrimitiveStream& stream) {
  if (stream.word_too_long || stream.word[0] == '\0') return false;
  char* end = nullptr;
  std::strtof(stream.word, &end);
  return *end == '\0';
}

// Drops the rest of the current line, however long it is.
void SkipLine(PrimitiveStream& stream) {
  while (stream.at < stream.text.size() && stream.text[stream.at++] != '\n') {
  }
}

// Reads a statement's numbers; on too few, prints the warning and drops them.
bool ReadStatement(PrimitiveStream& stream, const MessageSink& messages, float* data, int n,
                   const char* warning) {
  if (ReadFloats(stream, data, n) == n) return true;
  Tell(messages, MessageLevel::WARNING, "%s", warning);
  return false;
}

void CarryOut(PrimitiveStream& stream, const char* keyword, PrimitiveTarget& target) {
  const bool verbose = target.settings->verbose != 0;
  const MessageSink& messages = target.messages;
  float loc_data[PRIMITIVE_DATA_SIZE];
  if (std::strcmp(keyword, "polygon") == 0) {
    if (verbose) Tell(messages, MessageLevel::PROGRESS, "Polygon:");
    if (!ReadFilePrimitive(stream, PRIM_POLYGON, 12, target) && target.status.ok())
      Tell(messages, MessageLevel::WARNING, "Error reading polygon.\n");
  } else if (std::strcmp(keyword, "triangle") == 0) {
    if (verbose) Tell(messages, MessageLevel::PROGRESS, "Triangle:");
    if (!ReadFilePrimitive(stream, PRIM_TRIANGLE, 9, target) && target.status.ok())
      Tell(messages, MessageLevel::WARNING, "Error reading triangle.\n");
  } else if (std::strcmp(keyword, "material") == 0) {
    const int count = ReadFloats(stream, loc_data, 17);
    if (verbose) Tell(messages, MessageLevel::PROGRESS, "Material read (%d parameters).\n", count);
  } else if (std::strcmp(keyword, "pushmatrix") == 0) {
    PushMatrix(stream.stack);
    if (verbose) Tell(messages, MessageLevel::PROGRESS, "PushMatrix.\n");
  } else if (std::strcmp(keyword, "popmatrix") == 0) {
    PopMatrix(stream.stack);
    if (verbose) Tell(messages, MessageLevel::PROGRESS, "PopMatrix.\n");
  } else if (std::strcmp(keyword, "translate") == 0) {
    if (ReadStatement(stream, target.messages, loc_data, 3,
                      "Warning: translate needs three parameters!\n")) {
      Translate(stream.stack, loc_data);
      if (verbose)
        Tell(messages, MessageLevel::PROGRESS, "Translate: %g %g %g.\n", loc_data[0], loc_data[1],
             loc_data[2]);
    }
  } else if (std::strcmp(keyword, "rotate") == 0) {
    if (ReadStatement(stream, target.messages, loc_data, 4,
                      "Warning: rotate needs four parameters!\n")) {
      Rotate(stream.stack, loc_data);
      if (verbose)
        Tell(messages, MessageLevel::PROGRESS, "Rotate: %g %g %g %g.\n", loc_data[0], loc_data[1],
             loc_data[2], loc_data[3]);
    }
  } else if (std::strcmp(keyword, "scale") == 0) {
    if (ReadStatement(stream, target.messages, loc_data, 3,
                      "Warning: scale needs three parameters!\n")) {
      Scale(stream.stack, loc_data);
      if (verbose)
        Tell(messages, MessageLevel::PROGRESS, "Scale:%g %g %g.\n", loc_data[0], loc_data[1],
             loc_data[2]);
    }
  } else if (std::strcmp(keyword, "multmatrix") == 0) {
    if (ReadStatement(stream, target.messages, loc_data, 16,
                      "Warning: multmatrix needs 16 parameters!\n")) {
      MultMatrix(stream.stack, loc_data);
      if (verbose) Tell(messages, MessageLevel::PROGRESS, "MultMatrix.\n");
    }
  } else {
    Tell(messages, MessageLevel::WARNING, "Uknown keyword: %s.\n", keyword);
  }
}

}  // namespace

bool ReadPrimitiveWord(PrimitiveStream& stream) {
  if (stream.word_pending) {
    stream.word_pending = false;
    return true;
  }
  const std::string_view text = stream.text;
  const auto space = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
  while (stream.at < text.size() && space(text[stream.at])) ++stream.at;
  if (stream.at == text.size()) return false;

  int length = 0;
  stream.word_too_long = false;
  // The white space that ends the word stays unread, so that a line marker
  // "#" alone on its line skips only that line.
  for (; stream.at < text.size() && !space(text[stream.at]); ++stream.at) {
    // A word longer than the buffer keeps its first characters and is marked,
    // so that it can match neither a keyword nor a number.
    if (length < PRIMITIVE_WORD_SIZE - 1)
      stream.word[length++] = text[stream.at];
    else
      stream.word_too_long = true;
  }
  stream.word[length] = '\0';
  return true;
}

int ReadFloats(PrimitiveStream& stream, float* out, int n) {
  int count = 0;
  while (count < n && ReadPrimitiveWord(stream)) {
    if (!IsNumber(stream)) {
      stream.word_pending = true;
      break;
    }
    out[count++] = std::strtof(stream.word, nullptr);
  }
  return count;
}

int ReadFilePrimitive(PrimitiveStream& stream, std::uint8_t type, int n, PrimitiveTarget& target) {
  if (n > PRIMITIVE_DATA_SIZE) n = PRIMITIVE_DATA_SIZE;
  float loc_data[PRIMITIVE_DATA_SIZE];
  if (ReadFloats(stream, loc_data, n) < n) return 0;
  Matrix4 invmatrix;
  GetMatrix(stream.stack, invmatrix);
  float placed[PRIMITIVE_DATA_SIZE];
  for (int k = 0; k + 2 < n; k += 3) TransformPoint(loc_data + k, invmatrix, placed + k);
  target.status =
      AddPrimitive(*target.settings, target.messages, type, n, *target.obstacles, placed);
  return target.status.ok() ? 1 : 0;
}

namespace {

// The file as it is, for a caller without a preprocessor.
Status ReadWholeText(const char* name, std::string& text) {
  std::ifstream file(name, std::ios::binary);
  std::ostringstream contents;
  contents << file.rdbuf();
  if (!file && !file.eof())
    return Failure(StatusCode::NOT_FOUND, std::string("Cannot open primitive file ") + name + ".");
  text = contents.str();
  return {};
}

}  // namespace

int ReadPrimitiveFile(const char* name, int reset, PrimitiveTarget& target) {
  if (name == nullptr || name[0] == '\0') return 0;
  // A file that is not there would reach the preprocessor, fail, and leave an
  // empty text that replaces every obstacle read so far.
  std::FILE* source = std::fopen(name, "r");
  if (source == nullptr) {
    Tell(target.messages, MessageLevel::WARNING, "Cannot open primitive file %s.\n", name);
    return 0;
  }
  std::fclose(source);
  std::string text;
  const Status read = target.preprocess ? target.preprocess(name, text) : ReadWholeText(name, text);
  if (!read.ok()) {
    Tell(target.messages, MessageLevel::WARNING, "%s\n", read.message.c_str());
    return 0;
  }
  ReadPreprocessedPrimitives(text, reset, target);
  if (!target.status.ok()) return 0;
  if (target.settings->verbose)
    Tell(target.messages, MessageLevel::PROGRESS, "3D primitive file read.\n");
  return 1;
}

void ReadPreprocessedPrimitives(std::string_view text, int reset, PrimitiveTarget& target) {
  PrimitiveStream stream = {};
  stream.text = text;
  stream.stack.messages = target.messages;
  if (reset && !(ResetPrimitiveList(*target.obstacles) && ResetPrimitiveList(*target.others))) {
    target.status =
        Failure(StatusCode::OUT_OF_MEMORY, "Not enough memory for array of primitives!");
    return;
  }
  ResetMatrixStack(stream.stack);
  while (target.status.ok() && ReadPrimitiveWord(stream)) {
    if (stream.word[0] == '#')
      SkipLine(stream);
    else
      CarryOut(stream, stream.word, target);  // a cut word is too long for any keyword
  }
}

}  // namespace lumvera
