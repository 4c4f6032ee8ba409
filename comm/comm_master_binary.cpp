// Binary data between the master and its fields: run-length encoded byte planes sent as
// a four-byte length and pieces of 80 bytes, each piece one item of the chunk.
#include <climits>
#include <cstdint>
#include <cstring>
#include <new>

#include "comm/comm_master.h"

namespace lumvera {

namespace {

// The string-send procedure for bytes: like a string, a piece does not count against
// the chunk limit, so only modules sent before it can make the chunk break.
void SendBinaryItem(MasterLink& link, int index, const unsigned char* data, int size) {
  env_field& record = link.field_table[index];
  if (WriteItem(link, &record, data, size, 1)) return;
  if (!CMBreakFieldChunk(link, index)) return;
  WriteItem(link, &record, data, size, 1);
  ++record.items_sent;
}

// The encoder needs 2 * element_size * element_count bytes; such counts must fit.
bool SizesUsable(int element_size, int element_count) {
  return element_size > 0 && element_count >= 0 &&
         static_cast<long long>(element_size) * element_count <= INT_MAX / 2;
}

}  // namespace

int CMSendBinary(MasterLink& link, int index, const void* data, int element_size,
                 int element_count) {
  if (!CMFieldActive(link, index)) return 1;
  env_field& record = link.field_table[index];
  if (!record.binary_data) {
    CommMessage(link, "cannot send binary data. Not expected!\n");
    return 1;
  }
  if (!SizesUsable(element_size, element_count) || (data == nullptr && element_count > 0)) {
    CommMessage(link, "cannot send %d elements of %d bytes as binary data.\n", element_count,
                element_size);
    return 1;
  }
  std::size_t capacity = 2 * static_cast<std::size_t>(element_size) * element_count;
  auto* encoded = new (std::nothrow) unsigned char[capacity > 0 ? capacity : 1];
  if (encoded == nullptr) {
    CommMessage(link, "cannot allocate temporary buffer.\n");
    return 1;
  }
  std::size_t length =
      element_count > 0 ? EncodeBinary(data, element_size, element_count, encoded) : 0;
  const unsigned char length_bytes[4] = {static_cast<unsigned char>(length & 0xFF),
                                         static_cast<unsigned char>((length >> 8) & 0xFF),
                                         static_cast<unsigned char>((length >> 16) & 0xFF),
                                         static_cast<unsigned char>((length >> 24) & 0xFF)};
  SendBinaryItem(link, index, length_bytes, 4);
  for (std::size_t at = 0; at < length && record.role != ROLE_NONE; at += BINARY_PIECE_SIZE) {
    std::size_t piece = length - at < BINARY_PIECE_SIZE ? length - at : BINARY_PIECE_SIZE;
    SendBinaryItem(link, index, encoded + at, static_cast<int>(piece));
  }
  delete[] encoded;
  return 0;
}

int CMGetBinary(MasterLink& link, int index, void* output, int element_size, int element_count) {
  env_field* expected = CMExpectFieldInput(link, index);
  if (expected == nullptr) return 0;
  env_field& record = *expected;
  if (!record.binary_data) {
    CommMessage(link, "binary data input from a slave not expected now!\n");
    return 0;
  }
  // Each read may meet the end of one of the field's chunks and go on in the next.
  auto read_exactly = [&](unsigned char* buffer, int size) {
    for (;;) {
      if (CMReadFieldBytes(link, index, reinterpret_cast<char*>(buffer), size)) return true;
      if (record.role == ROLE_NONE) return false;
      if (record.control_in & CONTROL_LAST_CHUNK) {
        record.in_block_open = 0;
        return false;
      }
      if (!CMHandOver(link, index)) return false;
    }
  };
  unsigned char length_bytes[4];
  if (!read_exactly(length_bytes, 4)) return 0;
  std::uint32_t length = length_bytes[0] | (length_bytes[1] << 8) | (length_bytes[2] << 16) |
                         (static_cast<std::uint32_t>(length_bytes[3]) << 24);
  if (!SizesUsable(element_size, element_count) || output == nullptr ||
      length > 2 * static_cast<std::uint64_t>(element_size) * element_count) {
    CommMessage(link, "binary data of %u bytes does not hold %d elements of %d bytes.\n", length,
                element_count, element_size);
    return 0;
  }
  auto* encoded = new (std::nothrow) unsigned char[length > 0 ? length : 1];
  if (encoded == nullptr) {
    CommMessage(link, "cannot allocate temporary buffer.\n");
    return 1;
  }
  for (std::uint32_t at = 0; at < length; at += BINARY_PIECE_SIZE) {
    std::uint32_t piece = length - at < BINARY_PIECE_SIZE ? length - at : BINARY_PIECE_SIZE;
    if (!read_exactly(encoded + at, static_cast<int>(piece))) {
      delete[] encoded;
      return 0;
    }
  }
  int decoded = DecodeBinary(encoded, length, element_size, element_count, output);
  delete[] encoded;
  if (decoded != element_count) {
    CommMessage(link, "binary data of %u bytes does not hold %d elements of %d bytes.\n", length,
                element_count, element_size);
    return 0;
  }
  return element_count;
}

}  // namespace lumvera
