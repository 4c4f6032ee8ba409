// A file taken into the program when it is built, as bytes in its read-only data:
// the 3-D page's script, style and library travel inside lumvera-run.
#pragma once

#include <string_view>

namespace lumvera {

// Defines the text of the file at path (a string literal) as symbol##_text(). The
// assembler reads the file; the build lists it as a dependency of the object.
#define LUMVERA_EMBED_FILE(symbol, path)                                              \
  __asm__(".pushsection .rodata." #symbol                                             \
          ",\"a\"\n"                                                                  \
          ".globl " #symbol "_begin\n.hidden " #symbol "_begin\n" #symbol             \
          "_begin:\n"                                                                 \
          ".incbin \"" path                                                           \
          "\"\n"                                                                      \
          ".globl " #symbol "_end\n.hidden " #symbol "_end\n" #symbol                 \
          "_end:\n"                                                                   \
          ".popsection\n");                                                           \
  extern "C" const char symbol##_begin[];                                             \
  extern "C" const char symbol##_end[];                                               \
  static std::string_view symbol##_text() {                                           \
    return std::string_view(symbol##_begin,                                           \
                            static_cast<std::size_t>(symbol##_end - symbol##_begin)); \
  }

}  // namespace lumvera
