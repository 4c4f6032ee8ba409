// The engine's messages as Python warnings. A scene's sink only collects
// them (it may be called on the step's own threads, without the GIL); the
// call that caused them issues them once it is back on the caller's thread:
// lumvera.LumveraWarning for corrections and skipped input, and
// lumvera.LumveraProgress, ignored unless a filter asks for it, for what
// "verbose" says.
#pragma once

#include <pybind11/pybind11.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "lumvera/message.h"
#include "lumvera/status.h"

namespace lumvera {

// What a scene said and no call has issued yet.
struct MessageLog {
  struct Entry {
    MessageLevel level;
    std::string text;
  };
  std::mutex lock;
  std::vector<Entry> entries;
};

// Makes the warning classes, adds them to the module and lets progress be
// ignored by default; once, at import.
void AddWarningClasses(pybind11::module_& module);

// A sink that keeps every message in the log; callable from any thread.
MessageSink CollectInto(std::shared_ptr<MessageLog> log);
void Collect(MessageLog& log, MessageLevel level, std::string text);

// Issues what the log holds as warnings pointing at the caller's line, and
// empties it. Raises (error_already_set) when a filter turns one into an error.
void IssueMessages(MessageLog& log);

// The end of a call: its messages issued, then its failure raised. A warning
// a filter turns into an error becomes the failure's __cause__ rather than
// hiding it.
void Conclude(MessageLog& log, const Status& status);

}  // namespace lumvera
