// What library code gives back instead of ending the process: success, or the
// exact text a program prints for the failure.
#pragma once

#include <string>
#include <utility>

struct Status {
  std::string message;  // empty on success; otherwise the whole text, line end included

  bool ok() const { return message.empty(); }
};

inline Status Failure(std::string message) { return Status{std::move(message)}; }
