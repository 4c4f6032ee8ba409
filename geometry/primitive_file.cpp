// Reading the primitive file: statements on the matrix stack and primitives
// that the current matrix places, after the C preprocessor has run on it.
#include "geometry/primitive_file.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "geometry/matrix_stack.h"
#include "geometry/preprocess.h"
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
void SkipLine(std::FILE* file) {
  int c;
  do {
    c = std::fgetc(file);
  } while (c != EOF && c != '\n');
}

// Reads a statement's numbers; on too few, prints the warning and drops them.
bool ReadStatement(PrimitiveStream& stream, float* data, int n, const char* warning) {
  if (ReadFloats(stream, data, n) == n) return true;
  std::fprintf(stderr, "%s", warning);
  return false;
}

void CarryOut(PrimitiveStream& stream, const char* keyword, PrimitiveTarget& target) {
  const bool verbose = target.settings->verbose != 0;
  float loc_data[PRIMITIVE_DATA_SIZE];
  if (std::strcmp(keyword, "polygon") == 0) {
    if (verbose) std::fprintf(stderr, "Polygon:");
    if (!ReadFilePrimitive(stream, PRIM_POLYGON, 12, target) && target.status.ok())
      std::fprintf(stderr, "Error reading polygon.\n");
  } else if (std::strcmp(keyword, "triangle") == 0) {
    if (verbose) std::fprintf(stderr, "Triangle:");
    if (!ReadFilePrimitive(stream, PRIM_TRIANGLE, 9, target) && target.status.ok())
      std::fprintf(stderr, "Error reading triangle.\n");
  } else if (std::strcmp(keyword, "material") == 0) {
    const int count = ReadFloats(stream, loc_data, 17);
    if (verbose) std::fprintf(stderr, "Material read (%d parameters).\n", count);
  } else if (std::strcmp(keyword, "pushmatrix") == 0) {
    PushMatrix(stream.stack);
    if (verbose) std::fprintf(stderr, "PushMatrix.\n");
  } else if (std::strcmp(keyword, "popmatrix") == 0) {
    PopMatrix(stream.stack);
    if (verbose) std::fprintf(stderr, "PopMatrix.\n");
  } else if (std::strcmp(keyword, "translate") == 0) {
    if (ReadStatement(stream, loc_data, 3, "Warning: translate needs three parameters!\n")) {
      Translate(stream.stack, loc_data);
      if (verbose)
        std::fprintf(stderr, "Translate: %g %g %g.\n", loc_data[0], loc_data[1], loc_data[2]);
    }
  } else if (std::strcmp(keyword, "rotate") == 0) {
    if (ReadStatement(stream, loc_data, 4, "Warning: rotate needs four parameters!\n")) {
      Rotate(stream.stack, loc_data);
      if (verbose)
        std::fprintf(stderr, "Rotate: %g %g %g %g.\n", loc_data[0], loc_data[1], loc_data[2],
                     loc_data[3]);
    }
  } else if (std::strcmp(keyword, "scale") == 0) {
    if (ReadStatement(stream, loc_data, 3, "Warning: scale needs three parameters!\n")) {
      Scale(stream.stack, loc_data);
      if (verbose) std::fprintf(stderr, "Scale:%g %g %g.\n", loc_data[0], loc_data[1], loc_data[2]);
    }
  } else if (std::strcmp(keyword, "multmatrix") == 0) {
    if (ReadStatement(stream, loc_data, 16, "Warning: multmatrix needs 16 parameters!\n")) {
      MultMatrix(stream.stack, loc_data);
      if (verbose) std::fprintf(stderr, "MultMatrix.\n");
    }
  } else {
    std::fprintf(stderr, "Uknown keyword: %s.\n", keyword);
  }
}

}  // namespace

bool ReadPrimitiveWord(PrimitiveStream& stream) {
  if (stream.word_pending) {
    stream.word_pending = false;
    return true;
  }
  int c;
  do {
    c = std::fgetc(stream.file);
  } while (c != EOF && std::isspace(c));
  if (c == EOF) return false;

  int length = 0;
  stream.word_too_long = false;
  while (c != EOF && !std::isspace(c)) {
    // A word longer than the buffer keeps its first characters and is marked,
    // so that it can match neither a keyword nor a number.
    if (length < PRIMITIVE_WORD_SIZE - 1)
      stream.word[length++] = static_cast<char>(c);
    else
      stream.word_too_long = true;
    c = std::fgetc(stream.file);
  }
  stream.word[length] = '\0';
  // The white space that ended the word stays unread, so that a line marker
  // "#" alone on its line skips only that line.
  if (c != EOF) std::ungetc(c, stream.file);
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
  target.status = AddPrimitive(*target.settings, type, n, *target.obstacles, placed);
  return target.status.ok() ? 1 : 0;
}

int ReadPrimitiveFile(const char* name, int reset, PrimitiveTarget& target) {
  if (name == nullptr || name[0] == '\0') return 0;
  // A file that is not there would reach the preprocessor, fail, and leave an
  // empty text that replaces every obstacle read so far.
  std::FILE* source = std::fopen(name, "r");
  if (source == nullptr) {
    std::fprintf(stderr, "Cannot open primitive file %s.\n", name);
    return 0;
  }
  std::fclose(source);

  char tmpfile[PREPROCESSED_NAME_SIZE];
  if (!PreprocessFile(name, tmpfile)) return 0;
  PrimitiveStream stream = {};
  stream.file = std::fopen(tmpfile, "r");
  if (stream.file == nullptr) {
    std::fprintf(stderr, "Cannot open preprocessed data file %s.\n", tmpfile);
    std::remove(tmpfile);
    return 0;
  }
#ifndef _WIN32
  std::remove(tmpfile);  // the open stream keeps the text readable
#endif

  ReadPreprocessedPrimitives(stream.file, reset, target);
  std::fclose(stream.file);
#ifdef _WIN32
  std::remove(tmpfile);  // Windows removes no file that is still open
#endif
  if (!target.status.ok()) return 0;
  if (target.settings->verbose) std::fprintf(stderr, "3D primitive file read.\n");
  return 1;
}

void ReadPreprocessedPrimitives(std::FILE* file, int reset, PrimitiveTarget& target) {
  PrimitiveStream stream = {};
  stream.file = file;
  if (reset && !(ResetPrimitiveList(*target.obstacles) && ResetPrimitiveList(*target.others))) {
    target.status =
        Failure(StatusCode::OUT_OF_MEMORY, "Not enough memory for array of primitives!");
    return;
  }
  ResetMatrixStack(stream.stack);
  while (target.status.ok() && ReadPrimitiveWord(stream)) {
    if (stream.word[0] == '#')
      SkipLine(stream.file);
    else
      CarryOut(stream, stream.word, target);  // a cut word is too long for any keyword
  }
}

}  // namespace lumvera
