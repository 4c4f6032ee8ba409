// Base64 encoding, three bytes to four characters.
#include "tools/reports/base64.h"

namespace lumvera {

namespace {

constexpr char ALPHABET[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

}  // namespace

void AppendBase64(const void* data, std::size_t size, std::string& out) {
  const auto* bytes = static_cast<const unsigned char*>(data);
  // Each started group of three bytes gives four characters: 4 bytes reserve (4 + 2) / 3 * 4 = 8.
  out.reserve(out.size() + (size + 2) / 3 * 4);
  std::size_t i = 0;
  for (; i + 3 <= size; i += 3) {
    // The bytes are unsigned char, so promotion never sign-extends a high byte; 0xff 0xfe 0xfd
    // gives "//79".
    const unsigned long group = (bytes[i] << 16) | (bytes[i + 1] << 8) | bytes[i + 2];
    for (int shift = 18; shift >= 0; shift -= 6) out += ALPHABET[(group >> shift) & 63];
  }
  if (i == size) return;
  // A tail of one byte gives two characters and "==", two bytes three characters and "=": "f"
  // gives "Zg==".
  const unsigned long group = (bytes[i] << 16) | (i + 1 < size ? bytes[i + 1] << 8 : 0);
  out += ALPHABET[(group >> 18) & 63];
  out += ALPHABET[(group >> 12) & 63];
  out += i + 1 < size ? ALPHABET[(group >> 6) & 63] : '=';
  out += '=';
}

}  // namespace lumvera
