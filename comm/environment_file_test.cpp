// Tests of the environment file reader and the turtle format counter.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "comm/communication.h"

namespace lumvera {

namespace {

// Writes the text to a file whose name holds the process id, so test processes running at once
// never share a file. Each call in one process reuses the same path, and the caller removes it.
std::string WriteEnvironment(const std::string& text) {
  std::string path =
      std::string(LUMVERA_BINARY_DIR) + "/env_test_" + std::to_string(getpid()) + ".e";
  std::FILE* file = std::fopen(path.c_str(), "w");
  std::fputs(text.c_str(), file);
  std::fclose(file);
  return path;
}

// The value ReadEnvironmentFile returned, together with everything it printed to stderr during
// that call.
struct Reading {
  int result;
  std::string messages;
};

// Reads under the process name "fld", which is why every expected message starts with "fld - ".
// The file is removed before returning, but the record is kept, so a test can read several files
// into the same record.
Reading Read(env_field* record, const std::string& text) {
  std::string path = WriteEnvironment(text);
  CommLink link;
  SetProcessName(link, "fld");
  testing::internal::CaptureStderr();
  int result = ReadEnvironmentFile(link, record, path.c_str());
  std::string messages = testing::internal::GetCapturedStderr();
  std::remove(path.c_str());
  return {result, messages};
}

class EnvironmentFile : public testing::Test {
 protected:
  // Each test starts from an initialized record on the field side. A test switches role to
  // ROLE_MASTER_SIDE to see what the reader keeps for a master.
  void SetUp() override {
    InitializeConnection(&record);
    record.role = ROLE_FIELD_SIDE;
  }
  // Frees the strings the reader may have stored in the record, such as the executable, the host
  // and the turtle formats.
  void TearDown() override { ReleaseConnectionStrings(&record); }
  env_field record;
};

// Fields are preset to values other than their defaults. The test then shows that an empty file
// resets them: files communication, chunk limit 100, following module on and a cleared mask entry.
TEST_F(EnvironmentFile, DefaultsWhenNothingIsSaid) {
  record.comm_type = COMM_PIPES;
  record.chunk_limit = 7;
  record.following_module = 0;
  record.interpret_mask[static_cast<unsigned char>('F')] = 0x20;
  Reading reading = Read(&record, "");
  EXPECT_EQ(reading.result, 1);
  EXPECT_EQ(reading.messages, "");
  EXPECT_EQ(record.comm_type, COMM_FILES);
  EXPECT_EQ(record.chunk_limit, 100);
  EXPECT_EQ(record.following_module, 1);
  EXPECT_EQ(record.interpret_mask[static_cast<unsigned char>('F')], 0);
  EXPECT_EQ(record.verbose, 0);
  EXPECT_EQ(record.strings_only, 0);
  EXPECT_EQ(record.binary_data, 0);
}

TEST_F(EnvironmentFile, CommunicationTypeAndChunkLimit) {
  struct Case {
    const char* text;
    std::uint8_t comm_type;
    std::int32_t chunk_limit;
    const char* messages;
  };
  // The files type with 0 or no number gives a chunk limit of 1000, while an empty directive keeps
  // the default 100. Pipes with no number or a negative one keeps 100, and memory ignores its
  // number. A later type line overrides the type but keeps an earlier chunk limit. An unknown type
  // is reported and leaves the type set by the line before it.
  const Case cases[] = {
      {"communication type: files 0\n", COMM_FILES, 1000, ""},
      {"communication type: files\n", COMM_FILES, 1000, ""},
      {"communication type:files:250\n", COMM_FILES, 250, ""},
      {"communication type: pipes\n", COMM_PIPES, 100, ""},
      {"communication type: pipes -5\n", COMM_PIPES, 100, ""},
      {"communication type: files 300\ncommunication type: pipes\n", COMM_PIPES, 300, ""},
      {"communication type: sockets 7\n", COMM_SOCKETS, 7, ""},
      {"communication type: memory 9\n", COMM_MEMORY, 100, ""},
      {"communication type: pipes 20\ncommunication type: pigeons 5\n", COMM_PIPES, 20,
       "fld - unknown communication type pigeons ignored.\n"},
      {"communication type:\n", COMM_FILES, 100, ""},
  };
  for (const Case& c : cases) {
    Reading reading = Read(&record, c.text);
    EXPECT_EQ(reading.result, 1) << c.text;
    EXPECT_EQ(record.comm_type, c.comm_type) << c.text;
    EXPECT_EQ(record.chunk_limit, c.chunk_limit) << c.text;
    EXPECT_EQ(reading.messages, c.messages) << c.text;
  }
}

TEST_F(EnvironmentFile, InterpretedModulesAndWhenInterpret) {
  struct Case {
    const char* text;
    std::uint8_t f_entry;
    std::uint8_t g_entry;
    const char* messages;
  };
  // With IsModuleInterpreted testing bit 0x40 >> n for n parameters, F(1) sets 0x20 and "when
  // interpret: 2" sets 0x10 on every symbol. Order matters: F(1) then "when interpret: 2" gives
  // 0x30, but the reverse gives only 0x20. Likewise "0, 6;1" gives 0x40|0x01|0x20 = 0x61, and "-1"
  // sets every bit. A bare F or "all" gives 0x80. A count above 6 is reported for "when interpret"
  // but silently dropped inside "interpreted modules".
  const Case cases[] = {
      {"interpreted modules: F(1)\nwhen interpret: 2\n", 0x30, 0x10, ""},
      {"when interpret: 2\ninterpreted modules: F(1)\n", 0x20, 0x10, ""},
      {"interpreted modules: all, F(1)\n", 0x80, 0x80, ""},
      {"when interpret: -1\n", 0xFF, 0xFF, ""},
      {"when interpret: 7\n", 0, 0,
       "fld - cannot distinguish modules with more than 6 parameters, use command interpreted "
       "modules.\n"},
      {"when interpret: 0, 6;1\n", 0x61, 0x61, ""},
      {"interpreted modules: F;G(0)\n", 0x80, 0x40, ""},
      {"interpreted modules: F(7) G(x)\n", 0, 0, ""},
      {"interpreted modules: F(1) Gee\n", 0x20, 0,
       "fld - unrecognized module Gee (possibly parameter > 6).\n"},
  };
  for (const Case& c : cases) {
    Reading reading = Read(&record, c.text);
    EXPECT_EQ(reading.result, 1) << c.text;
    EXPECT_EQ(record.interpret_mask[static_cast<unsigned char>('F')], c.f_entry) << c.text;
    EXPECT_EQ(record.interpret_mask[static_cast<unsigned char>('G')], c.g_entry) << c.text;
    EXPECT_EQ(reading.messages, c.messages) << c.text;
  }
}

TEST_F(EnvironmentFile, SwitchesOnlyChangeOnTheirWords) {
  struct Case {
    const char* text;
    std::uint8_t verbose, strings_only, binary_data, following_module;
  };
  // Only the word "on" sets verbose, strings_only and binary_data, so "yes" leaves verbose at 0.
  // Binary data also turns strings_only on. Following module is cleared by "no", set by "yes" and
  // left as it was by any other word.
  const Case cases[] = {
      {"verbose: on\n", 1, 0, 0, 1},
      {"verbose: yes\n", 0, 0, 0, 1},
      {"strings only: on\n", 0, 1, 0, 1},
      {"binary data: on\n", 0, 1, 1, 1},
      {"binary data: off\n", 0, 0, 0, 1},
      {"following module: no\n", 0, 0, 0, 0},
      {"following module: no\nfollowing module: maybe\n", 0, 0, 0, 0},
      {"following module: no\nfollowing module: yes\n", 0, 0, 0, 1},
  };
  for (const Case& c : cases) {
    Reading reading = Read(&record, c.text);
    EXPECT_EQ(reading.messages, "") << c.text;
    EXPECT_EQ(record.verbose, c.verbose) << c.text;
    EXPECT_EQ(record.strings_only, c.strings_only) << c.text;
    EXPECT_EQ(record.binary_data, c.binary_data) << c.text;
    EXPECT_EQ(record.following_module, c.following_module) << c.text;
  }
}

// Verbose affects only the lines after it. The first file names its type before "verbose: on" and
// prints nothing, while the second file reports the pipes type.
TEST_F(EnvironmentFile, VerboseMessagesFollowAnEarlierVerboseLine) {
  Reading quiet = Read(&record, "communication type: files\nverbose: on\n");
  EXPECT_EQ(quiet.messages, "");
  EXPECT_EQ(record.verbose, 1);
  Reading loud = Read(&record, "verbose: on\ncommunication type: pipes\n");
  EXPECT_EQ(loud.messages, "fld - field communication using pipes.\n");
}

// On the field side only each format's conversion count and prefix length are kept, with no
// strings. For " x=%f y=%f %%" that is 2 conversions, the first one 3 characters in, because "%%"
// is literal. Items with no line, such as TURTLE_UP, count 0.
TEST_F(EnvironmentFile, TurtleFormatsOnEachSide) {
  const char* text =
      "turtle position: x=%f y=%f %%\nturtle heading:%f %f %f\nturtle line width: %f\n"
      "executable: prog spec.txt\nremote host: far\n";
  Reading field = Read(&record, text);
  EXPECT_EQ(field.messages, "");
  EXPECT_EQ(record.turtle_items[TURTLE_POSITION].conversions, 2);
  EXPECT_EQ(record.turtle_items[TURTLE_POSITION].prefix_length, 3);
  EXPECT_EQ(record.turtle_items[TURTLE_HEADING].conversions, 3);
  EXPECT_EQ(record.turtle_items[TURTLE_HEADING].prefix_length, 0);
  EXPECT_EQ(record.turtle_items[TURTLE_LINE_WIDTH].conversions, 1);
  EXPECT_EQ(record.turtle_items[TURTLE_UP].conversions, 0);
  EXPECT_EQ(record.turtle_items[TURTLE_POSITION].format, nullptr);
  EXPECT_EQ(record.executable, nullptr);
  EXPECT_EQ(record.remote_host, nullptr);

  // On the master side the same file keeps the text after the colon, leading space included. It
  // also appends " &" to the executable and keeps the remote host.
  record.role = ROLE_MASTER_SIDE;
  Reading master = Read(&record, text);
  EXPECT_EQ(master.messages, "");
  ASSERT_NE(record.turtle_items[TURTLE_POSITION].format, nullptr);
  EXPECT_STREQ(record.turtle_items[TURTLE_POSITION].format, " x=%f y=%f %%");
  EXPECT_STREQ(record.turtle_items[TURTLE_HEADING].format, "%f %f %f");
  EXPECT_STREQ(record.executable, " prog spec.txt &");
  EXPECT_STREQ(record.remote_host, " far");
}

// 5000 commas push the line past 4095 characters. Only its start applies, so F gets
// INTERPRET_ALWAYS while the G beyond the cut stays 0. Directive names are case-sensitive, an
// empty line is reported with its newline, and a last line without a colon or newline is reported
// whole.
TEST_F(EnvironmentFile, BadLinesAreReportedOrSkipped) {
  std::string long_line = "interpreted modules: F";
  long_line += std::string(5000, ',') + "G\n";
  struct Case {
    std::string text;
    const char* messages;
  };
  const Case cases[] = {
      {"colour: red\n", "fld - unknown directive colour in environmental file.\n"},
      {"\n", "fld - unknown directive \n in environmental file.\n"},
      {"Verbose: on\n", "fld - unknown directive Verbose in environmental file.\n"},
      {"\t::\t\n:\n\t", ""},
      {"no separator here", "fld - unknown directive no separator here in environmental file.\n"},
      {long_line + "following module: no\n",
       "fld - line longer than 4095 characters in environmental file; the rest is ignored.\n"},
  };
  for (const Case& c : cases) {
    Reading reading = Read(&record, c.text);
    EXPECT_EQ(reading.result, 1) << c.text;
    EXPECT_EQ(reading.messages, c.messages) << c.text;
  }
  // The long line's beginning was applied, its end dropped, and the next line read.
  EXPECT_EQ(record.interpret_mask[static_cast<unsigned char>('F')], INTERPRET_ALWAYS);
  EXPECT_EQ(record.interpret_mask[static_cast<unsigned char>('G')], 0);
  EXPECT_EQ(record.following_module, 0);
}

// An unopenable path prints two lines, returns 0 and sets the role to ROLE_NONE. A null path does
// the same silently, and a null record only returns 0.
TEST_F(EnvironmentFile, MissingFileMakesTheRecordInactive) {
  CommLink link;
  SetProcessName(link, "fld");
  testing::internal::CaptureStderr();
  EXPECT_EQ(ReadEnvironmentFile(link, &record, "/nonexistent-directory/x.e"), 0);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "fld - cannot open environment file /nonexistent-directory/x.e.\nField ignored.\n");
  EXPECT_EQ(record.role, ROLE_NONE);

  // The role is restored so the null-path call is shown to clear it again by itself.
  record.role = ROLE_FIELD_SIDE;
  testing::internal::CaptureStderr();
  EXPECT_EQ(ReadEnvironmentFile(link, &record, nullptr), 0);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(record.role, ROLE_NONE);
  EXPECT_EQ(ReadEnvironmentFile(link, nullptr, "x"), 0);
}

// Returns at most 3 conversions and the offset of the first one. "%%" is skipped as literal
// ("%%%f" gives 1 at offset 2), while a lone trailing '%' counts ("100%" gives 1 at offset 3).
// Five %f give 3, and null, empty or plain text give 0 at offset 0.
TEST(CountConversions, CountsValuesAndFindsTheFirst) {
  struct Case {
    const char* format;
    int count;
    int prefix_length;
  };
  const Case cases[] = {
      {"%f %f %f", 3, 0},       {" %f %f %f", 3, 1}, {" x=%f y=%f %%", 2, 3},
      {"%%%f", 1, 2},           {"abc", 0, 0},       {"", 0, 0},
      {"%f %f %f %f %f", 3, 0}, {"100%", 1, 3},      {nullptr, 0, 0},
  };
  for (const Case& c : cases) {
    // Starts at -1, so each case also shows the function writes the offset even when it finds
    // nothing.
    int prefix_length = -1;
    EXPECT_EQ(CountConversions(c.format, &prefix_length), c.count)
        << (c.format ? c.format : "null");
    EXPECT_EQ(prefix_length, c.prefix_length) << (c.format ? c.format : "null");
  }
}

}  // namespace

}  // namespace lumvera
