// Tests of the run-length encoding of binary data by byte planes.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "comm/communication.h"

namespace lumvera {

namespace {

using Bytes = std::vector<unsigned char>;

// The count is data.size() / element_size, so bytes past the last whole element are not encoded.
// out is one byte larger than the two-bytes-per-byte bound and is then cut to what was written.
Bytes Encode(const Bytes& data, int element_size) {
  int count = static_cast<int>(data.size()) / element_size;
  Bytes out(2 * data.size() + 1);
  out.resize(EncodeBinary(data.data(), element_size, count, out.data()));
  return out;
}

Bytes Repeat(unsigned char value, int times) {
  return Bytes(static_cast<std::size_t>(times), value);
}

TEST(EncodeBinary, PacketsOfOnePlane) {
  const unsigned char a = 'a', b = 'b', c = 'c', v = 'v', x = 'x';
  struct Case {
    const char* name;
    Bytes plane;
    Bytes encoded;
  };
  Bytes three_hundred = Repeat(v, 300);
  Bytes long_literal;
  for (int i = 0; i < 130; ++i) long_literal.push_back(static_cast<unsigned char>(i));
  Bytes long_literal_encoded = {0x7F};
  for (int i = 0; i < 128; ++i) long_literal_encoded.push_back(static_cast<unsigned char>(i));
  for (unsigned char byte : {0x01, 128, 129}) long_literal_encoded.push_back(byte);
  // "aab" stays literal because a run needs three equal bytes. 300 equal bytes become packets of
  // 128, 128 and 44, the last with header 0x80 | 43 = 0xAB. 130 distinct bytes give a full literal
  // (0x7F) and then a literal of two (0x01). In "aabbb", "aa" is flushed with header 0x01 when the
  // third 'b' arrives.
  const Case cases[] = {
      {"abc", {a, b, c}, {0x02, a, b, c}},
      {"aab", {a, a, b}, {0x02, a, a, b}},
      {"aaab", {a, a, a, b}, {0x82, a, 0x00, b}},
      {"xaaa", {x, a, a, a}, {0x00, x, 0x82, a}},
      {"300 v", three_hundred, {0xFF, v, 0xFF, v, 0xAB, v}},
      {"130 different", long_literal, long_literal_encoded},
      {"one", {a}, {0x00, a}},
      {"aabbb", {a, a, b, b, b}, {0x01, a, a, 0x82, b}},
  };
  for (const Case& test : cases) {
    EXPECT_EQ(Encode(test.plane, 1), test.encoded) << test.name;
  }
}

TEST(EncodeBinary, ElementsAreCutIntoPlanes) {
  // Four elements of four bytes: all first bytes, then all second bytes, ...
  const std::uint32_t elements[4] = {0x01020304, 0x01020305, 0x01020306, 0x01020307};
  Bytes out(64);
  out.resize(EncodeBinary(elements, 4, 4, out.data()));
  // This assumes a little-endian host. Plane 0 holds the low bytes 4 to 7 as a four-byte literal
  // (0x03), and each higher plane repeats one value four times (0x83).
  Bytes expected = {0x03, 4, 5, 6, 7, 0x83, 3, 0x83, 2, 0x83, 1};
  EXPECT_EQ(out, expected);
  // A zero count and a null pointer both give 0 bytes.
  EXPECT_EQ(EncodeBinary(elements, 4, 0, out.data()), 0u);
  EXPECT_EQ(EncodeBinary(nullptr, 4, 4, out.data()), 0u);
}

TEST(DecodeBinary, RoundTripsAnyData) {
  // Runs, literals and packet limits, with a fixed pseudo-random pattern.
  std::vector<std::uint32_t> elements;
  std::uint32_t state = 12345;
  for (int i = 0; i < 1000; ++i) {
    // state >> 16 leaves two bytes of these elements zero, so two planes hold runs of 150 zero
    // bytes, which cross the 128-element packet limit. Elements 150 to 199 of every 200 repeat
    // 0xAAAAAAAA plus i / 300.
    state = state * 1103515245u + 12345u;
    elements.push_back(i % 200 < 150 ? state >> 16
                                     : 0xAAAAAAAAu + static_cast<std::uint32_t>(i / 300));
  }
  // This is exactly the two-bytes-per-byte bound that SendBinaryToMaster allocates.
  Bytes encoded(2 * 4 * elements.size());
  std::size_t length = EncodeBinary(elements.data(), 4, 1000, encoded.data());
  ASSERT_LE(length, encoded.size());
  std::vector<std::uint32_t> decoded(1000);
  EXPECT_EQ(DecodeBinary(encoded.data(), length, 4, 1000, decoded.data()), 1000);
  EXPECT_EQ(decoded, elements);
}

TEST(DecodeBinary, DataThatDoesNotFitIsRefused) {
  struct Case {
    const char* name;
    Bytes encoded;
    int element_count;
  };
  // The five cases, in order: no packet at all; a literal of three with two bytes; a run header
  // with no byte; a run of four in a plane of three; and a plane of two with only one element
  // filled.
  const Case cases[] = {
      {"empty", {}, 2},
      {"literal cut short", {0x02, 'a', 'b'}, 3},
      {"run without its byte", {0x82}, 3},
      {"packet longer than the plane", {0x83, 'a'}, 3},
      {"plane incomplete", {0x00, 'a'}, 2},
  };
  for (const Case& c : cases) {
    // Zeroed for each case, because a refused decode may still have written into it.
    unsigned char output[8] = {};
    EXPECT_EQ(DecodeBinary(c.encoded.data(), c.encoded.size(), 1, c.element_count, output), 0)
        << c.name;
  }
  unsigned char output[4] = {};
  const Bytes good = {0x82, 'z', 0x00, 'y'};
  // 0x82 'z' gives three 'z', and 0x00 'y' gives one 'y', which fills the plane of four.
  EXPECT_EQ(DecodeBinary(good.data(), good.size(), 1, 4, output), 4);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(output), 4), "zzzy");
}

}  // namespace

}  // namespace lumvera
