#include "tools/reports/base64.h"

#include <gtest/gtest.h>

#include <cstring>

namespace lumvera {

namespace {

// RFC 4648's test vectors cover every padding, and high bytes catch a sign error.
TEST(Base64, EncodesTheStandardVectors) {
  struct Case {
    const char* bytes;
    const char* text;
  };
  const Case cases[] = {
      {"", ""},
      {"f", "Zg=="},
      {"fo", "Zm8="},
      {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="},
      {"fooba", "Zm9vYmE="},
      {"foobar", "Zm9vYmFy"},
      {"\xff\xfe\xfd", "//79"},
      {"\xfb\xff", "+/8="},
  };
  for (const Case& c : cases) {
    std::string out = "x";
    AppendBase64(c.bytes, std::strlen(c.bytes), out);
    EXPECT_EQ(out, std::string("x") + c.text) << c.bytes;
  }
}

TEST(Base64, CarriesAFloatArrayByteForByte) {
  const float values[2] = {1.0f, -2.5f};  // 0x3f800000 and 0xc0200000, little-endian
  std::string out;
  AppendBase64(values, sizeof values, out);
  EXPECT_EQ(out, "AACAPwAAIMA=");
}

}  // namespace

}  // namespace lumvera
