// Fuzz target: decoding binary data. The first two bytes give the element size
// (1 to 16) and the element count (0 to 1023); the rest is the encoded packets.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "comm/communication.h"

using namespace lumvera;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const int element_size = 1 + (data[0] & 0x0F);
  const int element_count = ((data[0] >> 4) << 6) | (data[1] & 0x3F);
  const std::uint8_t* packets = data + 2;
  const std::size_t packet_bytes = size - 2;
  // Exactly the bytes the elements take, so any write past them is caught.
  std::vector<unsigned char> output(static_cast<std::size_t>(element_size) *
                                    static_cast<std::size_t>(element_count));
  const int decoded =
      DecodeBinary(packets, packet_bytes, element_size, element_count, output.data());
  if (decoded != 0 && decoded != element_count) std::abort();
  if (decoded == element_count && element_count > 0) {
    // What decoded must come back unchanged through the encoder and decoder.
    std::vector<unsigned char> encoded(2 * output.size());
    const std::size_t length =
        EncodeBinary(output.data(), element_size, element_count, encoded.data());
    if (length > encoded.size()) std::abort();
    std::vector<unsigned char> again(output.size());
    if (DecodeBinary(encoded.data(), length, element_size, element_count, again.data()) !=
            element_count ||
        std::memcmp(again.data(), output.data(), output.size()) != 0) {
      std::abort();
    }
  }
  return 0;
}
