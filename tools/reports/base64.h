// Base64 text of bytes (RFC 4648, with padding): how the 3-D page carries its typed arrays.
#pragma once

#include <cstddef>
#include <string>

namespace lumvera {

// Appends the base64 text of size bytes at data to out.
void AppendBase64(const void* data, std::size_t size, std::string& out);

}  // namespace lumvera
