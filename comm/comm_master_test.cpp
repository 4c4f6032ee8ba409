// Tests of the master half within one process: command lines, the items it writes, the
// answers it reads from a prepared field file, its refusals and its dead-field check.
#include "comm/comm_master.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

namespace lumvera {

namespace {

// Binary mode keeps bytes such as CR and NUL as written. A missing file gives an empty string.
std::string ReadWholeFile(const std::string& name) {
  std::ifstream file(name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// The temporary stream closes at the end of the statement, so the file is complete before the next
// line reads it.
void WriteWholeFile(const std::string& name, const std::string& text) {
  std::ofstream(name, std::ios::binary) << text;
}

// Marks every given value as set. snprintf cuts a symbol too long for the array and still ends it
// with a terminator.
CommModule Module(const char* symbol, std::vector<float> values) {
  CommModule module{};
  std::snprintf(module.symbol, sizeof module.symbol, "%s", symbol);
  module.parameter_count = static_cast<std::int32_t>(values.size());
  for (std::size_t i = 0; i < values.size(); ++i) {
    module.parameters[i].value = values[i];
    module.parameters[i].is_set = 1;
  }
  return module;
}

// Allocated with malloc so that the tests can hand the copy to std::free, as they do when they
// replace turtle formats.
char* Copy(const char* text) {
  char* copy = static_cast<char*>(std::malloc(std::strlen(text) + 1));
  std::strcpy(copy, text);
  return copy;
}

// The expected lines put "-e", "-k" and "-ext" right after the program, whether or not it is
// quoted. They quote an environment path that has a blank, and they drop "-e" when the rest
// already has one and "-ext" when the extension is empty.
TEST(CMBuildCommandLine, PutsTheLinkSwitchesBetweenProgramAndRest) {
  struct Case {
    const char* executable;
    const char* env_path;
    std::int32_t key;
    const char* extension;
    const char* expected;
  };
  const Case cases[] = {
      {"prog.exe spec.txt &", "env.txt", 308, "77.0",
       "prog.exe -e env.txt -k 308 -ext 77.0 spec.txt &"},
      // The rest already names an environment file: no second one.
      {"prog -e own.e spec &", "env.txt", 4, "1.0", "prog -k 4 -ext 1.0 -e own.e spec &"},
      // The value after the keyword's colon usually starts with a blank.
      {" prog spec &", "env.txt", 4, "1.0", "prog -e env.txt -k 4 -ext 1.0 spec &"},
      {"prog &", "my env.e", 8, "2.1", "prog -e \"my env.e\" -k 8 -ext 2.1 &"},
      {"\"/opt/my tools/prog\" spec &", "e", 8, "2.1",
       "\"/opt/my tools/prog\" -e e -k 8 -ext 2.1 spec &"},
      // "-ext" in the rest is the extension, not an environment file.
      {"prog -ext x spec &", "env.txt", 4, "1.0", "prog -e env.txt -k 4 -ext 1.0 -ext x spec &"},
      // Without files there is no extension.
      {"prog spec &", "env.txt", 12, "", "prog -e env.txt -k 12 spec &"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CMBuildCommandLine(c.executable, c.env_path, c.key, c.extension), c.expected)
        << c.executable;
  }
}

// The cases fit 4·(index + process) kept to sixteen bits: 4·(2+100) = 408, 4·77 = 308, and
// 4·(1+0x4000) = 0x10004, which leaves 4.
TEST(CMFieldKey, IsFourTimesIndexAndProcessKeptToSixteenBits) {
  EXPECT_EQ(CMFieldKey(2, 100), 408);
  EXPECT_EQ(CMFieldKey(0, 77), 308);
  EXPECT_EQ(CMFieldKey(1, 0x4000), 4);
}

// "%+8.3e" has a flag and a width, so snprintf writes it; its ten characters exceed the width of 8
// and get no padding. "%f %f %f %f" with three values drops the fourth conversion but keeps the
// blank before it.
TEST(CMFormatTurtleLine, FillsFloatConversionsAndLeavesOutTheRest) {
  struct Case {
    const char* format;
    int value_count;
    const char* expected;
    bool warns;
  };
  const float values[3] = {0.5f, 1.0f, -2.0f};
  const Case cases[] = {
      {"%f %f %f", 3, "0.500000 1.000000 -2.000000", false},
      {" x=%.2f y=%g %%", 3, " x=0.50 y=1 %", false},
      {"%+8.3e", 1, "+5.000e-01", false},
      {"%f %f %f %f", 3, "0.500000 1.000000 -2.000000 ", true},
      {"%s %f", 3, " 0.500000", true},
      {"%n%d", 3, "", true},
      {"%q x %f", 1, " 0.500000", true},
  };
  CommLink link;
  // The process name is the "comm_master - " prefix of every message these tests compare.
  std::snprintf(link.process_name, sizeof link.process_name, "comm_master");
  for (const Case& c : cases) {
    testing::internal::CaptureStderr();
    EXPECT_EQ(CMFormatTurtleLine(link, c.format, values, c.value_count), c.expected) << c.format;
    std::string messages = testing::internal::GetCapturedStderr();
    std::string warning = std::string("comm_master - turtle format '") + c.format +
                          "' has a conversion that cannot be filled; left out.\n";
    if (c.warns) {
      // Only the first warning is compared, since "%n%d" warns for each conversion.
      EXPECT_EQ(messages.substr(0, warning.size()), warning) << c.format;
    } else {
      EXPECT_EQ(messages, "") << c.format;
    }
  }
}

// A master-side record writing into a plain file, and a second record left unused.
class MasterRecordTest : public testing::Test {
 protected:
  // Record 0 is a master-side files link with its outgoing file open. fields_in_use is 2, so index
  // 1 is in range but unused, which the refusal tests rely on.
  void SetUp() override {
    char pattern[] = "/tmp/lumvera-comm-master-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    directory_ = pattern;
    std::snprintf(link.process_name, sizeof link.process_name, "comm_master");
    env_field& record = link.field_table[0];
    record.role = ROLE_MASTER_SIDE;
    record.comm_type = COMM_FILES;
    record.chunk_limit = DEFAULT_CHUNK_LIMIT;
    record.following_module = 1;
    record.env_path = Copy("test.e");
    record.out_name = Copy((directory_ / "to_field").c_str());
    record.in_name = Copy((directory_ / "from_field").c_str());
    record.out_fp = std::fopen(record.out_name, "w");
    link.fields_in_use = 2;
  }

  void TearDown() override {
    // The hand-over test shows that a release removes the record's outgoing file; remove_all then
    // clears whatever is left.
    CMReleaseField(link, 0);
    link.fields_in_use = 0;
    std::filesystem::remove_all(directory_);
  }

  // Closes the outgoing file and returns what was written into it.
  std::string Written() {
    env_field& record = link.field_table[0];
    // Closing flushes the buffered output before the file is read back.
    if (record.out_fp != nullptr) std::fclose(record.out_fp);
    record.out_fp = nullptr;
    return ReadWholeFile(record.out_name);
  }

  // Semaphores as a started field would find them, with the field's first count taken
  // when asked: a hand-over then waits for the field.
  void OpenLink(bool field_took_first_count) {
    env_field& record = link.field_table[0];
    // Above every key a master computes (16 bits) and unique to this test process.
    record.key = static_cast<std::int32_t>(100000 + PlatformProcessId());
    ASSERT_EQ(OpenSemaphores(link, &record), 1);
    // Without taking the count, semaphore 1 still has it, so CMEndFieldChunk's wait returns at
    // once and the prepared input file is read as the field's answer.
    if (field_took_first_count) PlatformTryWaitSemaphore(record.semid.hSem1);
  }

  MasterLink link;
  std::filesystem::path directory_;
};

// Per the cases, a mask of 0x20 for 'F' interprets F with one parameter but not with two. 0x7F
// does not cover seven parameters. '~' is always interpreted.
TEST_F(MasterRecordTest, ModuleItemsCarryFollowingModuleTurtleLinesAndDataBlocks) {
  struct Case {
    const char* name;
    std::uint8_t following_module;
    std::uint8_t f_mask;
    CommModule modules[2];
    const char* expected;
    int block;
  };
  CommModule unset = Module("E", {0, 3});
  // Slot 0 is unset yet still goes out as its value 0: "E(0,3)".
  unset.parameters[0].is_set = 0;
  const Case cases[] = {
      {"interpreted F(1)",
       1,
       0x20,
       {Module("E", {0, 0}), Module("F", {2.5f})},
       "0 E(0,0)F(2.5)\n 0.000000 1.000000 0.000000\nDbegin\n",
       1},
      {"no following module",
       1,
       0xFF,
       {Module("E", {0, 0}), Module("", {})},
       "0 E(0,0)\n 0.000000 1.000000 0.000000\n",
       0},
      {"following modules off",
       0,
       0xFF,
       {Module("E", {1}), Module("F", {2.5f})},
       "0 E(1)\n 0.000000 1.000000 0.000000\n",
       0},
      {"F(1,2) is not interpreted",
       1,
       0x20,
       {Module("E", {}), Module("F", {1, 2})},
       "0 EF(1,2)\n 0.000000 1.000000 0.000000\n",
       0},
      {"seven parameters need INTERPRET_ALWAYS",
       1,
       0x7F,
       {Module("E", {1}), Module("F", {1, 2, 3, 4, 5, 6, 7})},
       "0 E(1)F(1,2,3,4,5,6,7)\n 0.000000 1.000000 0.000000\n",
       0},
      {"always interpreted symbol",
       1,
       0,
       {Module("E", {1e6f, -0.25f}), Module("~a", {1})},
       "0 E(1e+06,-0.25)~a(1)\n 0.000000 1.000000 0.000000\nDbegin\n",
       1},
      {"an unset slot is written with its value",
       1,
       0,
       {unset, Module("", {})},
       "0 E(0,3)\n 0.000000 1.000000 0.000000\n",
       0},
  };
  TurtleState turtle{};
  turtle.position[1] = 1.0f;
  // Only position has a format in this test, so the 9 in heading must not appear in any line.
  turtle.heading[0] = 9.0f;  // no format: not sent
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    env_field& record = link.field_table[0];
    if (record.out_fp != nullptr) std::fclose(record.out_fp);
    // Reopening with "w" empties the file, so each case's expected text is the whole of it.
    record.out_fp = std::fopen(record.out_name, "w");
    record.out_block_open = 0;
    record.following_module = c.following_module;
    // Cleared so that only the two mask entries set below apply in each case.
    std::memset(record.interpret_mask, 0, sizeof record.interpret_mask);
    record.interpret_mask[static_cast<unsigned char>('F')] = c.f_mask;
    record.interpret_mask[static_cast<unsigned char>('~')] = INTERPRET_ALWAYS;
    std::free(record.turtle_items[TURTLE_POSITION].format);
    record.turtle_items[TURTLE_POSITION].format = Copy(" %f %f %f");
    EXPECT_EQ(CMSendCommSymbol(link, 0, 0, c.modules, &turtle), c.block);
    EXPECT_EQ(Written(), c.expected);
  }

  // The field expects the turtle line whether or not the caller has a turtle state.
  env_field& record = link.field_table[0];
  // Written closed the file; it is opened again for the item sent without a turtle state, whose
  // line shows zeros.
  record.out_fp = std::fopen(record.out_name, "w");
  CommModule alone[2] = {Module("E", {1}), Module("", {})};
  EXPECT_EQ(CMSendCommSymbol(link, 0, 3, alone, nullptr), 0);
  EXPECT_EQ(Written(), "3 E(1)\n 0.000000 0.000000 0.000000\n");
}

// Turtle lines are formatted once for a run of items at one turtle state; a new state
// or a new format gives new lines.
TEST_F(MasterRecordTest, TurtleLinesFollowEachItemsStateAndFormats) {
  env_field& record = link.field_table[0];
  std::free(record.turtle_items[TURTLE_POSITION].format);
  record.turtle_items[TURTLE_POSITION].format = Copy("%g %g %g");
  CommModule modules[2] = {Module("E", {1}), Module("", {})};
  TurtleState turtle{};
  turtle.position[0] = 1.5f;
  EXPECT_EQ(CMSendCommSymbol(link, 0, 0, modules, &turtle), 0);
  EXPECT_EQ(CMSendCommSymbol(link, 0, 1, modules, &turtle), 0);
  // Items 0 and 1 share one state and reuse the cached "1.5 0 0". The -0.0 here changes the bytes,
  // so item 2 gets "1.5 0 -0".
  turtle.position[2] = -0.0f;  // another state, though equal as a number
  EXPECT_EQ(CMSendCommSymbol(link, 0, 2, modules, &turtle), 0);
  std::free(record.turtle_items[TURTLE_POSITION].format);
  record.turtle_items[TURTLE_POSITION].format = Copy("%.1f %.1f %.1f");
  EXPECT_EQ(CMSendCommSymbol(link, 0, 3, modules, &turtle), 0);
  // Up had no format before; from item 4 on it adds a second line with up[1] = 2.
  record.turtle_items[TURTLE_UP].format = Copy("%e %e %e");
  turtle.up[1] = 2;
  EXPECT_EQ(CMSendCommSymbol(link, 0, 4, modules, &turtle), 0);
  EXPECT_EQ(Written(),
            "0 E(1)\n1.5 0 0\n1 E(1)\n1.5 0 0\n2 E(1)\n1.5 0 -0\n3 E(1)\n1.5 0.0 -0.0\n"
            "4 E(1)\n1.5 0.0 -0.0\n0.000000e+00 2.000000e+00 0.000000e+00\n");
}

// Item 4 opens a block and the string goes inside it. Item 5 writes "Dend" first and opens no
// block, so the next string is refused with 1. items_sent is 3, for the three items, because the
// string did not break a chunk.
TEST_F(MasterRecordTest, DataBlockLinesFollowTheItemAndDendPrecedesTheNext) {
  env_field& record = link.field_table[0];
  record.interpret_mask[static_cast<unsigned char>('F')] = INTERPRET_ALWAYS;
  CommModule with_block[2] = {Module("E", {1}), Module("F", {})};
  CommModule alone[2] = {Module("E", {2}), Module("", {})};
  EXPECT_EQ(CMSendCommSymbol(link, 0, 4, with_block, nullptr), 1);
  EXPECT_EQ(CMSendString(link, 0, "polygon 1 2 3\n"), 0);
  EXPECT_EQ(CMSendCommSymbol(link, 0, 5, alone, nullptr), 0);
  testing::internal::CaptureStderr();
  EXPECT_EQ(CMSendString(link, 0, "no block now\n"), 1);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "comm_master - cannot send string. Not expected!\n");
  EXPECT_EQ(CMSendCommSymbol(link, 0, 6, with_block, nullptr), 1);
  EXPECT_EQ(record.items_sent, 3);
  EXPECT_EQ(Written(), "4 E(1)F\nDbegin\npolygon 1 2 3\nDend\n5 E(2)\n6 E(1)F\nDbegin\n");
}

TEST_F(MasterRecordTest, RefusalsPrintTheirMessage) {
  struct Case {
    const char* name;
    int (*call)(MasterLink& link);
    int expected;
    const char* message;
  };
  // Static storage lets the lambdas use these without captures, so they convert to the plain
  // function pointer in Case.
  static char buffer[32];
  static unsigned char bytes[4] = {1, 2, 3, 4};
  static CommModule modules[2] = {Module("E", {1}), Module("", {})};
  const Case cases[] = {
      {"module to a field out of range",
       [](MasterLink& link) { return CMSendCommSymbol(link, 25, 0, modules, nullptr); }, 0,
       "comm_master - field index 25 out of range!\n"},
      {"module to an unused record",
       [](MasterLink& link) { return CMSendCommSymbol(link, 1, 0, modules, nullptr); }, 0,
       "comm_master - the field with index 1 not specified!\n"},
      {"string outside a data block", [](MasterLink& link) { return CMSendString(link, 0, "x\n"); },
       1, "comm_master - cannot send string. Not expected!\n"},
      {"string to an unused record", [](MasterLink& link) { return CMSendString(link, 1, "x\n"); },
       1, ""},
      {"binary without binary data",
       [](MasterLink& link) { return CMSendBinary(link, 0, bytes, 1, 4); }, 1,
       "comm_master - cannot send binary data. Not expected!\n"},
      {"binary to an unused record",
       [](MasterLink& link) { return CMSendBinary(link, 1, bytes, 1, 4); }, 1, ""},
      {"string from an unused record",
       [](MasterLink& link) { return CMGetString(link, 1, buffer, 32); }, 0,
       "comm_master - slave number 1 not specified!\n"},
      {"string before the hand-over",
       [](MasterLink& link) { return CMGetString(link, 0, buffer, 32); }, 0,
       "comm_master - input from a slave not expected now!\n"},
      {"binary from an unused record",
       [](MasterLink& link) { return CMGetBinary(link, 1, buffer, 1, 4); }, 0,
       "comm_master - slave number 1 not specified!\n"},
      {"binary before the hand-over",
       [](MasterLink& link) { return CMGetBinary(link, 0, buffer, 1, 4); }, 0,
       "comm_master - input from a slave not expected now!\n"},
      {"module before the hand-over",
       [](MasterLink& link) {
         std::uint32_t id = 0;
         return CMGetModule(link, 0, &id, &modules[0]);
       },
       0, ""},
  };
  for (const Case& c : cases) {
    testing::internal::CaptureStderr();
    EXPECT_EQ(c.call(link), c.expected) << c.name;
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.message) << c.name;
  }

  // Answers are expected, but this link carries modules, not strings or binary data.
  link.field_table[0].in_block_open = 1;
  testing::internal::CaptureStderr();
  EXPECT_EQ(CMGetString(link, 0, buffer, 32), 0);
  EXPECT_EQ(CMGetBinary(link, 0, buffer, 1, 4), 0);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "comm_master - string input from a slave not expected now!\n"
            "comm_master - binary data input from a slave not expected now!\n");
}

// Lines the reader cannot use are skipped with a message, so the expected messages are joined in
// file order and compared once at the end. "8 E()" gives one unset slot, "9 E" gives none, and a
// twenty-first parameter is dropped with a message.
TEST_F(MasterRecordTest, AnswersAreReadUpToTheFieldsControlLine) {
  struct Case {
    const char* line;
    bool read;  // false: skipped with the message
    std::uint32_t id;
    std::vector<float> values;  // NAN-free; unset slots listed in unset
    std::vector<int> unset;
    const char* message;
  };
  std::string twenty_one = "13 E(1";
  std::vector<float> twenty;
  for (int i = 2; i <= 21; ++i) twenty_one += "," + std::to_string(i);
  for (int i = 1; i <= 20; ++i) twenty.push_back(static_cast<float>(i));
  twenty_one += ")";
  const Case cases[] = {
      {"7 E(1.5,2)", true, 7, {1.5f, 2}, {}, ""},
      {"8 E()", true, 8, {0}, {0}, ""},
      {"9 E", true, 9, {}, {}, ""},
      {"10 E(,3)", true, 10, {0, 3}, {0}, ""},
      {"E(1)", false, 0, {}, {}, "comm_master - token 'E(1)' doesn't contain index of ?E!\n"},
      {"11 F(1)", false, 0, {}, {}, "comm_master - symbol E expected in from the environment.\n"},
      {"12 E(1,2", false, 0, {}, {}, "comm_master - closing bracket of ?E not found\n"},
      {twenty_one.c_str(),
       true,
       13,
       twenty,
       {},
       "comm_master - more than 20 parameters in ?E, the rest is ignored.\n"},
      {"14;?E(4)", true, 14, {4}, {}, ""},
  };
  std::string file;
  std::string messages;
  for (const Case& c : cases) {
    file += std::string(c.line) + "\n";
    messages += c.message;
  }
  WriteWholeFile(link.field_table[0].in_name, file + "\nControl: 5\n");
  OpenLink(false);
  // Writes the control line, hands over and, with semaphore 1 still holding its count, returns at
  // once with the prepared file as the answer.
  ASSERT_EQ(CMEndFieldChunk(link, 0, 0), 1);
  EXPECT_EQ(link.field_table[0].in_block_open, 1);

  testing::internal::CaptureStderr();
  for (const Case& c : cases) {
    if (!c.read) continue;
    std::uint32_t id = 0;
    CommModule module{};
    ASSERT_EQ(CMGetModule(link, 0, &id, &module), 1) << c.line;
    EXPECT_EQ(id, c.id);
    EXPECT_STREQ(module.symbol, "E");
    ASSERT_EQ(module.parameter_count, static_cast<std::int32_t>(c.values.size())) << c.line;
    for (std::size_t i = 0; i < c.values.size(); ++i) {
      bool unset = std::find(c.unset.begin(), c.unset.end(), static_cast<int>(i)) != c.unset.end();
      EXPECT_EQ(module.parameters[i].is_set, unset ? 0 : 1) << c.line << " slot " << i;
      if (!unset) {
        EXPECT_FLOAT_EQ(module.parameters[i].value, c.values[i]) << c.line;
      }
    }
  }
  std::uint32_t id = 0;
  // After the last module the reader reaches the control line. It returns 0, closes the input
  // block and stores the control value 5.
  EXPECT_EQ(CMGetModule(link, 0, &id, nullptr), 0);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), messages);
  EXPECT_EQ(link.field_table[0].in_block_open, 0);
  EXPECT_EQ(link.field_table[0].control_in, 5);
}

// A 300-byte run of 'v' comes out as a 4-byte length of 6 and six bytes of pieces, 10 in all. The
// 158 literal bytes give 160 encoded bytes plus the length, 164.
TEST_F(MasterRecordTest, BinaryDataIsALengthAndPiecesOfEightyBytes) {
  struct Case {
    std::vector<unsigned char> plane;
    std::string expected_start;
    std::size_t expected_size;
  };
  std::vector<unsigned char> literal(158);
  for (std::size_t i = 0; i < literal.size(); ++i) literal[i] = static_cast<unsigned char>(i);
  const Case cases[] = {
      {std::vector<unsigned char>(300, 'v'),
       std::string("\x06\x00\x00\x00\xFF"
                   "v\xFF"
                   "v\xAB"
                   "v",
                   10),
       10},
      // 128 and 30 literal bytes with their headers: 160 bytes, two pieces.
      {literal, std::string("\xA0\x00\x00\x00\x7F\x00\x01", 7), 164},
  };
  env_field& record = link.field_table[0];
  record.binary_data = 1;
  // Strings-only lets CMSendString take the pieces without a data block.
  record.strings_only = 1;
  // Pieces are sent as strings are: they do not count against the limit, so a limit of
  // one item never breaks the chunk inside a transfer.
  record.chunk_limit = 1;
  for (const Case& c : cases) {
    if (record.out_fp != nullptr) std::fclose(record.out_fp);
    record.out_fp = std::fopen(record.out_name, "w");
    record.items_sent = 0;
    int count = static_cast<int>(c.plane.size());
    testing::internal::CaptureStderr();
    EXPECT_EQ(CMSendBinary(link, 0, c.plane.data(), 1, count), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(record.role, ROLE_MASTER_SIDE);
    std::string written = Written();
    ASSERT_EQ(written.size(), c.expected_size);
    EXPECT_EQ(written.substr(0, c.expected_start.size()), c.expected_start);
    // Pieces are written as strings, and no chunk broke, so nothing was counted.
    EXPECT_EQ(record.items_sent, 0);
  }
}

TEST_F(MasterRecordTest, BinaryDataIsReadBackOrRefusedWhenItDoesNotFit) {
  struct Case {
    std::string file;
    int element_count;
    int expected;
    const char* message;
  };
  const std::string runs(
      "\x06\x00\x00\x00\xFF"
      "v\xFF"
      "v\xAB"
      "v",
      10);
  // The cases cover, in order: 300 elements read back whole; 299 elements refused by size; a
  // length claiming more than the six bytes present, which fails on its first 80-byte piece; and a
  // file holding only the control line, which returns 0 without a message.
  const Case cases[] = {
      {runs + "Control: 5\n", 300, 300, ""},
      {runs + "Control: 5\n", 299, 0,
       "comm_master - binary data of 6 bytes does not hold 299 elements of 1 bytes.\n"},
      {std::string("\x64\x00\x00\x00", 4) + "abcdef", 300, 0,
       "comm_master - didn't manage to read 80 bytes.\n"},
      {"Control: 5\n", 300, 0, ""},
  };
  env_field& record = link.field_table[0];
  record.binary_data = 1;
  record.strings_only = 1;
  OpenLink(false);
  for (const Case& c : cases) {
    WriteWholeFile(record.in_name, c.file);
    record.in_block_open = 1;
    record.read_count = 0;
    // Closing the input makes each case read its freshly written file from the start.
    CloseInput(&record);
    std::vector<unsigned char> output(300, 0);
    testing::internal::CaptureStderr();
    EXPECT_EQ(CMGetBinary(link, 0, output.data(), 1, c.element_count), c.expected);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.message);
    if (c.expected == 300) {
      EXPECT_EQ(output, std::vector<unsigned char>(300, 'v'));
    }
  }
}

// The field broke its chunk between two pieces of a transfer: the master hands the turn
// back and reads the rest from the field's next chunk. A thread plays the field.
TEST_F(MasterRecordTest, BinaryDataContinuesInTheFieldsNextChunk) {
  // Multiplying by 7 wraps in unsigned char, so the data holds varied bytes. Twice the size is the
  // room given to EncodeBinary, which reports 160 bytes, two pieces of 80.
  std::vector<unsigned char> data(158);
  for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<unsigned char>(i * 7);
  std::vector<unsigned char> encoded(2 * data.size());
  ASSERT_EQ(EncodeBinary(data.data(), 1, 158, encoded.data()), 160u);
  const std::string pieces(reinterpret_cast<const char*>(encoded.data()), 160);

  env_field& record = link.field_table[0];
  record.binary_data = 1;
  record.strings_only = 1;
  OpenLink(false);
  WriteWholeFile(record.in_name,
                 std::string("\xA0\x00\x00\x00", 4) + pieces.substr(0, 80) + "Control: 1\n");
  // The first answer holds the length, the first piece and "Control: 1". The second piece must
  // come from the field's next chunk.
  ASSERT_EQ(CMEndFieldChunk(link, 0, 0), 1);

  std::string from_field = record.in_name;
  PlatformSemaphore* turn = record.semid.hSem0;
  // The field took this turn when it wrote its first chunk.
  ASSERT_EQ(PlatformTryWaitSemaphore(turn), 1);
  PlatformSemaphore* answered = record.semid.hSem1;
  // The thread waits for the master to raise semaphore 0 again, writes the second piece and a new
  // control line, and raises semaphore 1.
  std::thread field([&] {
    if (!PlatformWaitSemaphore(turn, nullptr, nullptr)) return;
    std::FILE* file = PlatformCreateTransferFile(from_field.c_str());
    std::fputs((pieces.substr(80) + "Control: 4\n").c_str(), file);
    std::fclose(file);
    PlatformReleaseSemaphore(answered);
  });
  std::vector<unsigned char> back(158);
  EXPECT_EQ(CMGetBinary(link, 0, back.data(), 1, 158), 158);
  field.join();
  EXPECT_EQ(back, data);
  // The expected control value is the first chunk's, not the 4 written by the thread.
  EXPECT_EQ(record.control_in, 1);
}

// A field that writes through a Windows text stream ends its lines with CR LF; what the
// master keeps of its output while breaking its own chunk reads as lines all the same.
TEST_F(MasterRecordTest, KeptFieldOutputWithCrLfLineEndsReadsAsLines) {
  env_field& record = link.field_table[0];
  record.strings_only = 1;
  // The field's CR LF endings must come back as plain lines, and "Dend" must end the strings.
  WriteWholeFile(record.in_name, "first\r\nsecond\r\nDend\r\nControl: 4\r\n");
  CMCollectFieldChunk(link, 0);
  record.in_block_open = 1;
  char buffer[32];
  ASSERT_EQ(CMGetString(link, 0, buffer, sizeof buffer), 1);
  EXPECT_STREQ(buffer, "first");
  ASSERT_EQ(CMGetString(link, 0, buffer, sizeof buffer), 1);
  EXPECT_STREQ(buffer, "second");
  EXPECT_EQ(CMGetString(link, 0, buffer, sizeof buffer), 0);  // at its Dend
}

TEST_F(MasterRecordTest, HandOverToAnEndedFieldFailsAndReleasesTheRecord) {
  // The child ends at once, so the hand-over below waits on a field that can never answer.
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) _exit(0);
  OpenLink(true);
  env_field& record = link.field_table[0];
  record.peer_process = child;
  std::string to_field = record.out_name;
  // The outgoing file is made to exist so that its removal by the release can be checked.
  WriteWholeFile(to_field, "");

  testing::internal::CaptureStderr();
  EXPECT_EQ(CMEndTransmission(link, 0), 0);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "comm_master - field process " + std::to_string(child) +
                " of test.e (index 0) has ended; its link is closed.\n");
  EXPECT_EQ(record.role, ROLE_NONE);
  EXPECT_EQ(record.semid.hSem0, nullptr);
  EXPECT_FALSE(std::filesystem::exists(to_field));

  // Everything later fails at once instead of waiting.
  std::uint32_t id = 0;
  EXPECT_EQ(CMGetModule(link, 0, &id, nullptr), 0);
  // With the only record released there is no live field, and termination reports 0.
  EXPECT_EQ(CMTerminateFields(link), 0);
}

class AddProcessTest : public testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/lumvera-comm-add-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    directory_ = pattern;
  }
  void TearDown() override { std::filesystem::remove_all(directory_); }
  MasterLink link;
  std::filesystem::path directory_;
};

// Each environment that cannot be started returns -1 and leaves the table empty, with no
// executable kept. The messages are expected exactly as listed.
TEST_F(AddProcessTest, FieldsThatCannotBeStartedAreIgnoredWithAMessage) {
  struct Case {
    const char* name;
    const char* environment;  // null: no file
    const char* message;
  };
  const Case cases[] = {
      {"no executable", "communication type: files\n",
       "comm_master - no executable for field process specified. Environment ignored.\n"},
      {"pipes", "executable: prog\ncommunication type: pipes\n",
       "Pipes not implemented under Win32\n"
       "Field process comm_master is not started. Environment ignored.\n"},
      {"sockets", "executable: prog\ncommunication type: sockets\n",
       "Sockets not implemented under Win32\n"
       "Field process comm_master is not started. Environment ignored.\n"},
      {"memory", "executable: prog\ncommunication type: memory\n",
       "Shared memory not implemented under Win32\n"
       "Field process comm_master is not started. Environment ignored.\n"},
      {"missing program", "executable: /nonexistent/lumvera-field spec\n",
       "Field process comm_master is not started. Environment ignored.\n"},
      {"program that ends at once", "executable: false\n",
       "Field process comm_master is not started. Environment ignored.\n"},
  };
  for (const Case& c : cases) {
    std::string path = (directory_ / c.name).string();
    // The environment file's name is the case name, inside the temporary directory.
    WriteWholeFile(path, c.environment);
    testing::internal::CaptureStderr();
    EXPECT_EQ(CMAddProcess(link, path.c_str()), -1) << c.name;
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.message) << c.name;
    EXPECT_EQ(link.fields_in_use, 0);
    EXPECT_EQ(link.field_table[0].role, ROLE_NONE);
    EXPECT_EQ(link.field_table[0].executable, nullptr);
  }

  std::string missing = (directory_ / "missing.e").string();
  testing::internal::CaptureStderr();
  EXPECT_EQ(CMAddProcess(link, nullptr), -1);
  EXPECT_EQ(CMAddProcess(link, missing.c_str()), -1);
  // A full table is refused before the file is opened: the expected message is "max. number of
  // fields", not "cannot open".
  link.fields_in_use = MAX_FIELDS;
  EXPECT_EQ(CMAddProcess(link, missing.c_str()), -1);
  link.fields_in_use = 0;
  // CMAddConnection prints its own message and then the refusal for the "pipes" environment
  // written above.
  EXPECT_EQ(CMAddConnection(link, (directory_ / "pipes").c_str(), 4000), -1);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "comm_master - cannot add a process, no .e file specified!\n"
            "comm_master - cannot open environment file " +
                missing + ".\nField ignored.\n" +
                "comm_master - max. number of fields reached, ignored!\n"
                "CMAddConnection should not be called under Win32\n"
                "Sockets not implemented under Win32\n"
                "Field process comm_master is not started. Environment ignored.\n");
}

}  // namespace

}  // namespace lumvera
