// Binary data on the link: arrays of fixed-size elements, run-length encoded byte
// plane by byte plane, sent as a four-byte length and pieces of 80 bytes.
#include <cstdint>
#include <limits>
#include <new>

#include "comm/communication.h"

namespace lumvera {

namespace {

// A packet header keeps the count minus one in its low seven bits, so one packet covers 1 to 128
// elements and the eighth bit is left for RUN_FLAG.
constexpr int MAX_PACKET = 128;
constexpr unsigned char RUN_FLAG = 0x80;

// Reads one byte plane of an element array and appends packets to out. written counts the bytes
// put there so far, and EncodeBinary returns it.
struct PlaneWriter {
  const unsigned char* data;
  int element_size;
  int plane;
  unsigned char* out;
  std::size_t written;

  // Byte `plane` of the element. For element_size 4 and plane 1, element 3 is read at offset 3 * 4
  // + 1 = 13.
  unsigned char Byte(int element) const {
    return data[static_cast<std::size_t>(element) * static_cast<std::size_t>(element_size) +
                static_cast<std::size_t>(plane)];
  }

  // length must be 1 to 128 so that length - 1 stays below RUN_FLAG. A run costs two bytes
  // whatever its length, and a literal costs length + 1.
  void WritePacket(int start, int length, bool run) {
    out[written++] = static_cast<unsigned char>((run ? RUN_FLAG : 0) | (length - 1));
    if (run) {
      out[written++] = Byte(start);
      return;
    }
    for (int i = start; i < start + length; ++i) out[written++] = Byte(i);
  }
};

}  // namespace

// Writes each plane in turn, plane 0 first, and returns the byte count. It returns 0 for null
// pointers or a non-positive size or count. Every packet costs at most two bytes per element it
// covers, so out needs at most 2 * element_size * element_count bytes.
std::size_t EncodeBinary(const void* data, int element_size, int element_count,
                         unsigned char* out) {
  if (data == nullptr || out == nullptr || element_size <= 0 || element_count <= 0) return 0;
  PlaneWriter writer{static_cast<const unsigned char*>(data), element_size, 0, out, 0};
  for (writer.plane = 0; writer.plane < element_size; ++writer.plane) {
    // The current packet covers bytes start .. start + length - 1 of the plane.
    int start = 0;
    int length = 1;
    bool run = false;
    for (int i = 1; i < element_count; ++i) {
      // A full packet is flushed and element i opens a new literal. The continue keeps i from also
      // being tested as part of the old packet.
      if (length == MAX_PACKET) {
        writer.WritePacket(start, length, run);
        start = i;
        length = 1;
        run = false;
        continue;
      }
      unsigned char byte = writer.Byte(i);
      if (run) {
        if (byte == writer.Byte(start)) {
          ++length;
        } else {
          writer.WritePacket(start, length, run);
          start = i;
          length = 1;
          run = false;
        }
      } else if (length >= 2 && writer.Byte(i - 1) == byte && writer.Byte(i - 2) == byte) {
        // Three equal bytes: the literal stops before them and a run begins.
        if (length > 2) writer.WritePacket(start, length - 2, false);
        // For "xaaa" the literal is "xaa" when i = 3 sees the third 'a'. "x" is flushed as 0x00
        // 'x', and the run restarts at element 1 as 0x82 'a'.
        start = i - 2;
        length = 3;
        run = true;
      } else {
        ++length;
      }
    }
    // The plane's last packet is still open after the loop. With one element, that packet is a
    // one-byte literal.
    writer.WritePacket(start, length, run);
  }
  return writer.written;
}

// Fills the array plane by plane and returns element_count. It returns 0 for null pointers, a
// non-positive size or count, data that ends early, or a packet that would overfill its plane.
// Elements written before a refusal stay in output, and bytes after the last plane are not read.
int DecodeBinary(const unsigned char* data, std::size_t data_size, int element_size,
                 int element_count, void* output) {
  if (element_size <= 0 || element_count <= 0) return 0;
  if (data == nullptr || output == nullptr) return 0;
  auto* elements = static_cast<unsigned char*>(output);
  std::size_t position = 0;
  for (int plane = 0; plane < element_size; ++plane) {
    int filled = 0;
    while (filled < element_count) {
      if (position >= data_size) return 0;
      unsigned char header = data[position++];
      int count = (header & 0x7F) + 1;
      bool run = (header & RUN_FLAG) != 0;
      // A packet may not cross into the next plane.
      if (count > element_count - filled) return 0;
      // Checked before copying: a run needs one byte after its header, and a literal needs count
      // bytes.
      if (position + (run ? 1 : static_cast<std::size_t>(count)) > data_size) return 0;
      for (int i = 0; i < count; ++i) {
        std::size_t element = static_cast<std::size_t>(filled + i);
        elements[element * static_cast<std::size_t>(element_size) +
                 static_cast<std::size_t>(plane)] = run ? data[position] : data[position + i];
      }
      position += run ? 1 : static_cast<std::size_t>(count);
      filled += count;
    }
  }
  return element_count;
}

// Returns 0 with no message for an index out of range or an unused record. Returns 1 with a
// message when binary data is not expected or no buffer can be had, and 0 once sent.
int SendBinaryToMaster(FieldLink& link, int master_index, const void* data, int element_size,
                       int element_count) {
  if (master_index < 0 || master_index >= link.masters_in_use) return 0;
  env_field* master = &link.master_table[master_index];
  if (master->role == ROLE_NONE) return 0;
  if (!master->binary_data) {
    CommMessage(link, "cannot send binary data. Not expected!\n");
    return 1;
  }
  std::size_t bytes = 0;
  if (data != nullptr && element_size > 0 && element_count > 0) {
    // This is the encoder's bound of two bytes per element byte. With no data, bytes stays 0, a
    // one-byte buffer is taken, and only a zero length goes out.
    bytes = 2 * static_cast<std::size_t>(element_size) * static_cast<std::size_t>(element_count);
  }
  // The length travels in 32 bits.
  unsigned char* buffer = bytes <= std::numeric_limits<std::uint32_t>::max()
                              ? new (std::nothrow) unsigned char[bytes > 0 ? bytes : 1]
                              : nullptr;
  if (buffer == nullptr) {
    CommMessage(link, "cannot allocate temporary buffer.\n");
    return 1;
  }
  std::size_t length = EncodeBinary(data, element_size, element_count, buffer);
  unsigned char length_bytes[4];
  // The least significant byte goes first, so a length of 300 is sent as 0x2C 0x01 0x00 0x00.
  for (int i = 0; i < 4; ++i) length_bytes[i] = static_cast<unsigned char>(length >> (8 * i));
  SendBytesToMaster(link, master_index, length_bytes, 4);
  std::size_t sent = 0;
  while (sent < length) {
    std::size_t piece = length - sent > BINARY_PIECE_SIZE ? BINARY_PIECE_SIZE : length - sent;
    SendBytesToMaster(link, master_index, buffer + sent, static_cast<int>(piece));
    sent += piece;
  }
  delete[] buffer;
  return 0;
}

}  // namespace lumvera
