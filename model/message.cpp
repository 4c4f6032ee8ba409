// Formatting messages for a sink.
#include "model/message.h"

#include <cstdarg>
#include <cstdio>
#include <string>

namespace lumvera {

namespace {

// The text is formatted first into a 256-byte stack buffer. Longer output is formatted a second
// time directly into the string, using a copy of the arguments, because the first vsnprintf has
// already used up args.
void Append(std::string& text, const char* format, va_list args) {
  va_list again;
  va_copy(again, args);
  char small[256];
  const int length = std::vsnprintf(small, sizeof small, format, args);
  // A negative length is a formatting error, and the text is then left as it was.
  if (length < 0) {
    va_end(again);
    return;
  }
  if (static_cast<std::size_t>(length) < sizeof small) {
    text.append(small, static_cast<std::size_t>(length));
  } else {
    const std::size_t start = text.size();
    // One byte more than the length leaves room for vsnprintf's terminating null, which the next
    // resize cuts off again.
    text.resize(start + static_cast<std::size_t>(length) + 1);
    std::vsnprintf(&text[start], static_cast<std::size_t>(length) + 1, format, again);
    text.resize(start + static_cast<std::size_t>(length));
  }
  va_end(again);
}

}  // namespace

void Tell(const MessageSink& sink, MessageLevel level, const char* format, ...) {
  if (!sink) return;
  std::string text;
  va_list args;
  va_start(args, format);
  Append(text, format, args);
  va_end(args);
  sink(level, text);
}

void LumveraMessage(const MessageSink& sink, MessageLevel level, const char* format, ...) {
  va_list args;
  va_start(args, format);
  LumveraMessageV(sink, level, format, args);
  va_end(args);
}

void LumveraMessageV(const MessageSink& sink, MessageLevel level, const char* format,
                     va_list args) {
  if (!sink) return;
  // The "Lumvera - " prefix comes before the formatted text.
  std::string text = std::string(PROGRAM_NAME) + " - ";
  Append(text, format, args);
  sink(level, text);
}

}  // namespace lumvera
