// A stand-in for the C preprocessor on the Windows test machine, which has none: "cc -E -x c
// FILE" copies FILE unchanged to the standard output. Primitive files without preprocessor
// lines then load under Wine as they do with a real cc, through the same spawn.
#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
  if (argc != 5 || std::strcmp(argv[1], "-E") != 0 || std::strcmp(argv[2], "-x") != 0 ||
      std::strcmp(argv[3], "c") != 0) {
    std::fprintf(stderr, "stand-in cc: only cc -E -x c FILE\n");
    return 2;
  }
  std::FILE* file = std::fopen(argv[4], "rb");
  if (file == nullptr) {
    std::fprintf(stderr, "stand-in cc: cannot open %s\n", argv[4]);
    return 1;
  }
  _setmode(_fileno(stdout), _O_BINARY);
  char block[4096];
  std::size_t got = 0;
  while ((got = std::fread(block, 1, sizeof block, file)) > 0) std::fwrite(block, 1, got, stdout);
  std::fclose(file);
  return 0;
}
