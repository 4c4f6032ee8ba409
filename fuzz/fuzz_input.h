// Shared by the fuzz targets: the fuzz data as a read-only stream in memory,
// so a reader that takes a FILE* sees exactly those bytes and no file is made.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "lumvera/message.h"

namespace lumvera {

// A sink that takes every message and drops it: the texts are still formatted,
// so their formatting is fuzzed too.
inline const MessageSink& FuzzMessages() {
  static const MessageSink sink = [](MessageLevel, const std::string&) {};
  return sink;
}

// A stream over size bytes of data (read-only, NUL bytes included); an empty
// input reads as an empty file. Close it with std::fclose.
inline std::FILE* OpenFuzzInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return std::fopen("/dev/null", "r");
  // fmemopen does not write to a stream opened for reading only.
  return fmemopen(const_cast<std::uint8_t*>(data), size, "r");
}

}  // namespace lumvera
