// What the engine gives back instead of printing or ending the process:
// success, or the kind of failure and the text that says what failed.
#pragma once

#include <string>
#include <utility>

namespace lumvera {

// The kind of a failure, for a caller that acts on it rather than showing it.
enum class StatusCode {
  OK = 0,
  BAD_INPUT,      // the caller's input cannot be used as given
  NOT_FOUND,      // a file it names cannot be opened or read
  OUT_OF_MEMORY,  // memory ran out; nothing was changed half-way that matters
  STOPPED,        // the caller asked for the step to be given up
  INTERNAL,       // the engine's own fault, or a peer that broke the protocol
};

struct Status {
  StatusCode code = StatusCode::OK;
  // Empty on success; otherwise the whole text a program prints for the
  // failure, without its line end.
  std::string message;

  bool ok() const { return code == StatusCode::OK; }
};

inline Status Failure(StatusCode code, std::string message) {
  return Status{code, std::move(message)};
}

}  // namespace lumvera
