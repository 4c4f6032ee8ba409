// Messages of the field program and its light model: "Lumvera - " and the text,
// on the standard error stream.
#pragma once

#if defined(__GNUC__)
#define LUMVERA_PRINTF(fmt_index, first_arg) __attribute__((format(printf, fmt_index, first_arg)))
#else
#define LUMVERA_PRINTF(fmt_index, first_arg)
#endif

namespace lumvera {

// The fixed name that every "%s - " message prints.
constexpr const char* PROGRAM_NAME = "Lumvera";

// Prints "Lumvera - " followed by the formatted text.
void LumveraMessage(const char* format, ...) LUMVERA_PRINTF(1, 2);

}  // namespace lumvera
