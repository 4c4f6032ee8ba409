// Formatting the engine's messages for a sink: the printf family's text, so
// that %g and friends read as they always have, handed over whole.
#pragma once

#include <cstdarg>

#include "lumvera/message.h"

#if defined(__GNUC__)
#define LUMVERA_PRINTF(fmt_index, first_arg) __attribute__((format(printf, fmt_index, first_arg)))
#else
#define LUMVERA_PRINTF(fmt_index, first_arg)
#endif

namespace lumvera {

// The fixed name that every "%s - " message prints.
constexpr const char* PROGRAM_NAME = "Lumvera";

// Formats the text and hands it to the sink; nothing when the sink is empty.
void Tell(const MessageSink& sink, MessageLevel level, const char* format, ...)
    LUMVERA_PRINTF(3, 4);

// The same after "Lumvera - ".
void LumveraMessage(const MessageSink& sink, MessageLevel level, const char* format, ...)
    LUMVERA_PRINTF(3, 4);
void LumveraMessageV(const MessageSink& sink, MessageLevel level, const char* format, va_list args)
    LUMVERA_PRINTF(3, 0);

}  // namespace lumvera
