// Reading the primitive file through the C preprocessor.
#include "geometry/primitive_file.h"

int ReadPrimitiveFile(const char* name, int reset) {
  (void)name;
  (void)reset;
  return 0;
}

int ReadFloats(PrimitiveStream& stream, float* out, int n) {
  (void)stream;
  (void)out;
  (void)n;
  return 0;
}

int ReadFilePrimitive(PrimitiveStream& stream, std::uint8_t type, int n, PrimitiveList& list) {
  (void)stream;
  (void)type;
  (void)n;
  (void)list;
  return 0;
}

bool ReadPrimitiveWord(PrimitiveStream& stream) {
  (void)stream;
  return false;
}
