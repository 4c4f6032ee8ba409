// Plain records in a byte string and back, for what one rank sends another.
// Every rank runs the same build (checked at start), so records go as they
// lie in memory.
#pragma once

#include <cstddef>
#include <cstring>
#include <type_traits>
#include <vector>

namespace lumvera {

struct ByteWriter {
  std::vector<char>& out;

  template <typename T>
  void Put(const T& value) {
    static_assert(std::is_trivially_copyable_v<T>);
    PutBytes(&value, sizeof value);
  }
  void PutBytes(const void* data, std::size_t size) {
    const char* bytes = static_cast<const char*>(data);
    out.insert(out.end(), bytes, bytes + size);
  }
};

// Reads from a byte string; false once a read would go past its end.
struct ByteReader {
  const char* at;
  const char* end;

  template <typename T>
  bool Get(T& value) {
    static_assert(std::is_trivially_copyable_v<T>);
    return GetBytes(&value, sizeof value);
  }
  bool GetBytes(void* data, std::size_t size) {
    if (static_cast<std::size_t>(end - at) < size) return false;
    if (size > 0) std::memcpy(data, at, size);
    at += size;
    return true;
  }
};

}  // namespace lumvera
