// Tests of reading modules from link text and of the interpreted-module rule.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "comm/communication.h"

namespace lumvera {

namespace {

// Builds "E(v,...,v)F" with count copies of value to test the 20-slot limit. A count of 0 would
// give "E()F", which reads as one unset slot.
std::string Parameters(int count, const char* value) {
  std::string text = "E(";
  for (int i = 0; i < count; ++i) text += std::string(i ? "," : "") + value;
  return text + ")F";
}

TEST(ParseModule, ReadsSymbolAndParameterSlots) {
  struct Case {
    std::string text;
    int result;
    const char* symbol;
    int parameter_count;
    const char* set_flags;  // one '1' or '0' per slot
    float first_value;
    const char* rest;  // text left at the cursor
    const char* messages;
  };
  // A missing ')' warns, returns 0 and leaves the cursor at '('. 21 values fill 20 slots, warn and
  // return 0, yet the cursor is already past ')'. A slot whose text is " 4x" takes the value 4,
  // and '~' or '@' takes the next character as the symbol's second one.
  const Case cases[] = {
      {"E(1,2.5)F(3)", 'E', "E", 2, "11", 1.0f, "F(3)", ""},
      {"E()", 'E', "E", 1, "0", 0.0f, "", ""},
      {"E", 'E', "E", 0, "", 0.0f, "", ""},
      {"EF(2)", 'E', "E", 0, "", 0.0f, "F(2)", ""},
      {"E(,3)", 'E', "E", 2, "01", 0.0f, "", ""},
      {"E( 4x,-1e2)", 'E', "E", 2, "11", 4.0f, "", ""},
      {"~F(1)", '~', "~F", 1, "1", 1.0f, "", ""},
      {"@", '@', "@", 0, "", 0.0f, "", ""},
      {"", 0, "", 0, "", 0.0f, "", ""},
      {"E(1,2", 0, "E", 0, "", 0.0f, "(1,2", "fld - field - warning: Unmatched parenthesis.\n"},
      {Parameters(20, "7"), 'E', "E", 20, "11111111111111111111", 7.0f, "F", ""},
      {Parameters(21, "7"), 0, "E", 20, "11111111111111111111", 7.0f, "F",
       "fld - field - warning: Too many parameters in module.\n"},
  };
  for (const Case& c : cases) {
    CommLink link;
    SetProcessName(link, "fld");
    char text[256];
    // The text is copied into a writable buffer because the parser writes '\0' over ')' and over
    // each comma.
    std::snprintf(text, sizeof text, "%s", c.text.c_str());
    char* cursor = text;
    CommModule module;
    // Fills the module with 0x5A bytes so any field the parser fails to write shows as garbage
    // rather than a lucky zero.
    std::memset(&module, 0x5A, sizeof module);
    testing::internal::CaptureStderr();
    int result = ParseModule(link, &cursor, &module);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.messages) << c.text;
    EXPECT_EQ(result, c.result) << c.text;
    EXPECT_STREQ(module.symbol, c.symbol) << c.text;
    ASSERT_EQ(module.parameter_count, c.parameter_count) << c.text;
    for (int i = 0; i < c.parameter_count; ++i) {
      EXPECT_EQ(module.parameters[i].is_set, c.set_flags[i] == '1') << c.text << " slot " << i;
    }
    if (c.parameter_count > 0) {
      EXPECT_EQ(module.parameters[0].value, c.first_value) << c.text;
    }
    EXPECT_STREQ(cursor, c.rest) << c.text;
  }
}

// A negative value, an empty middle slot left unset, and an exponent read as 1000 all in one
// module.
TEST(ParseModule, NegativeAndEmptySlotValues) {
  char text[] = "E(-2.5,,1e3)";
  char* cursor = text;
  CommModule module{};
  const CommLink link;
  ParseModule(link, &cursor, &module);
  ASSERT_EQ(module.parameter_count, 3);
  EXPECT_EQ(module.parameters[0].value, -2.5f);
  EXPECT_EQ(module.parameters[1].is_set, 0);
  EXPECT_EQ(module.parameters[2].value, 1000.0f);
}

// Bit 0x40 >> n means n parameters: 0x40 matches 0, 0x20 matches 1 and 0x01 matches 6. Seven or
// more parameters match only through INTERPRET_ALWAYS, which is why 0xFF passes and 0x7F does not.
// An empty symbol or following_module 0 gives 0 whatever the mask.
TEST(IsModuleInterpreted, FollowsMaskParameterCountAndSwitch) {
  struct Case {
    std::uint8_t mask;
    int parameter_count;
    const char* symbol;
    std::uint8_t following_module;
    int interpreted;
  };
  const Case cases[] = {
      {0x20, 1, "F", 1, 1},
      {0x20, 2, "F", 1, 0},
      {0x40, 0, "F", 1, 1},
      {0x01, 6, "F", 1, 1},
      {0x7F, 7, "F", 1, 0},
      {0xFF, 7, "F", 1, 1},
      {INTERPRET_ALWAYS, 9, "F", 1, 1},
      {INTERPRET_ALWAYS, 1, "", 1, 0},
      {INTERPRET_ALWAYS, 1, "F", 0, 0},
      {0x00, 1, "F", 1, 0},
  };
  for (const Case& c : cases) {
    env_field connection{};
    connection.following_module = c.following_module;
    connection.interpret_mask[static_cast<unsigned char>('F')] = c.mask;
    CommModule module{};
    std::snprintf(module.symbol, sizeof module.symbol, "%s", c.symbol);
    module.parameter_count = c.parameter_count;
    EXPECT_EQ(IsModuleInterpreted(&connection, &module), c.interpreted)
        << int(c.mask) << " " << c.parameter_count << " " << c.symbol;
  }
}

}  // namespace

}  // namespace lumvera
