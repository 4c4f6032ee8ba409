// Messages as values: the engine hands every message it has for a person (a
// level and the text) to a sink its caller gives, and never writes to a
// stream itself. A program prints them; a library caller shows or keeps them.
#pragma once

#include <functional>
#include <string>

namespace lumvera {

enum class MessageLevel {
  TRACE,     // per-ray detail, only at "verbose: 2"
  PROGRESS,  // what a step is doing, only when "verbose" is set
  WARNING,   // input that was corrected, clamped or skipped; the work goes on
};

// Takes one message: its whole text as a program prints it, line end
// included. A scene calls it from one thread at a time.
using MessageSink = std::function<void(MessageLevel level, const std::string& text)>;

}  // namespace lumvera
