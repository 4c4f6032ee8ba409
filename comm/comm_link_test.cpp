// Several links in one process: each keeps its own table, its own reading position and
// the name its messages start with, so a master and a field, or two fields, can run
// side by side.
#include "comm/comm_link.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>

#include "comm/comm_master.h"
#include "comm/communication.h"
#include "platform/platform.h"

namespace lumvera {

namespace {

// A temporary file holding text, rewound so the next read starts at its beginning.
std::FILE* TextFile(const std::string& text) {
  std::FILE* file = std::tmpfile();
  std::fputs(text.c_str(), file);
  std::rewind(file);
  return file;
}

// Rewinds first, since the position is left at the end of what was written.
std::string Contents(std::FILE* file) {
  std::rewind(file);
  std::string text;
  for (int c; (c = std::fgetc(file)) != EOF;) text += static_cast<char>(c);
  return text;
}

// A malloc'd copy for a record's name fields.
char* Copy(const std::string& text) {
  char* copy = static_cast<char*>(std::malloc(text.size() + 1));
  std::memcpy(copy, text.c_str(), text.size() + 1);
  return copy;
}

// A field link named `name` whose one master talks over the given streams, as a pipes
// link does over the standard ones.
void ConnectOverStreams(FieldLink& link, const char* name, std::FILE* in, std::FILE* out) {
  // The name set here starts this link's messages, as the stderr check in the test below shows.
  SetProcessName(link, name);
  env_field& master = link.master_table[0];
  master.role = ROLE_FIELD_SIDE;
  master.comm_type = COMM_PIPES;
  master.chunk_limit = DEFAULT_CHUNK_LIMIT;
  master.following_module = 1;
  master.in_fp = in;
  master.out_fp = out;
  // Only master 0 is in use, and ReadCommModule reports which master each module came from.
  link.masters_in_use = 1;
}

// Reads of the two links are interleaved: one's second read still gets id 1 after two was read in
// between, so each link keeps its own position in its own stream.
TEST(CommLink, TwoFieldLinksReadTheirOwnMastersInTurn) {
  std::FILE* in_one = TextFile("0 E(1)\n1 E(2)\nControl: 5 0\n");
  std::FILE* in_two = TextFile("7 E(5)\nE(6)\nControl: 8 0\n");
  std::FILE* out_one = std::tmpfile();
  std::FILE* out_two = std::tmpfile();
  FieldLink one;
  FieldLink two;
  ConnectOverStreams(one, "one", in_one, out_one);
  ConnectOverStreams(two, "two", in_two, out_two);

  BeginTransmission(one);
  BeginTransmission(two);
  ModulePair modules = {};
  TurtleState turtle = {};
  int master = -1;
  std::uint32_t id = 0;
  testing::internal::CaptureStderr();
  ASSERT_EQ(ReadCommModule(one, &master, &id, modules, &turtle), 1);
  EXPECT_EQ(id, 0u);
  AnswerCommModule(one, master, id, &modules[0]);
  ASSERT_EQ(ReadCommModule(two, &master, &id, modules, &turtle), 1);
  EXPECT_EQ(id, 7u);
  AnswerCommModule(two, master, id, &modules[0]);
  ASSERT_EQ(ReadCommModule(one, &master, &id, modules, &turtle), 1);
  EXPECT_EQ(id, 1u);
  AnswerCommModule(one, master, id, &modules[0]);
  // two's second line "E(6)" has no index, so the read fails and the message starts with two's
  // name.
  EXPECT_EQ(ReadCommModule(two, &master, &id, modules, &turtle), 0);
  // one has reached its "Control" line, so no module is left.
  EXPECT_EQ(ReadCommModule(one, &master, &id, modules, &turtle), 0);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "two - index of symbol E is missing!\n");
  // Ending succeeds for one but not for two, whose reading failed.
  EXPECT_EQ(EndTransmission(one), 0);
  EXPECT_EQ(ReadCommModule(two, &master, &id, modules, &turtle), 0);
  EXPECT_NE(EndTransmission(two), 0);

  // Each link's answers went only to its own output stream, followed by a control line.
  EXPECT_EQ(Contents(out_one), "0 E(1)\n1 E(2)\nControl: 5\n");
  EXPECT_EQ(Contents(out_two), "7 E(5)\nControl: 5\n");
  for (std::FILE* file : {in_one, in_two, out_one, out_two}) std::fclose(file);
}

// The field's side runs on a thread, since each side waits for the other's turn.
TEST(CommLink, MasterAndFieldInOneProcessTakeTurns) {
  // A directory named after the process id keeps test processes running at the same time from
  // sharing files.
  const std::filesystem::path directory =
      std::filesystem::temp_directory_path() /
      ("lumvera-comm-link-" + std::to_string(PlatformProcessId()));
  std::filesystem::create_directories(directory);
  const std::string to_field = (directory / "to_field").string();
  const std::string from_field = (directory / "from_field").string();
  // Above every key a master computes (16 bits) and unique to this test process.
  const std::int32_t key = static_cast<std::int32_t>(100000 + PlatformProcessId());

  MasterLink master_link;
  SetProcessName(master_link, "comm_master");
  // The master writes to_field and reads from_field, and the field's record below names the same
  // files the other way round.
  env_field& field_record = master_link.field_table[0];
  field_record.role = ROLE_MASTER_SIDE;
  field_record.comm_type = COMM_FILES;
  field_record.chunk_limit = DEFAULT_CHUNK_LIMIT;
  field_record.following_module = 1;
  field_record.key = key;
  field_record.out_name = Copy(to_field);
  field_record.in_name = Copy(from_field);
  // Both records carry the same key and open their semaphores with it.
  ASSERT_EQ(OpenSemaphores(master_link, &field_record), 1);
  master_link.fields_in_use = 1;

  FieldLink field_link;
  SetProcessName(field_link, "prog");
  env_field& master_record = field_link.master_table[0];
  master_record.role = ROLE_FIELD_SIDE;
  master_record.comm_type = COMM_FILES;
  master_record.chunk_limit = DEFAULT_CHUNK_LIMIT;
  master_record.following_module = 1;
  master_record.key = key;
  master_record.in_name = Copy(to_field);
  master_record.out_name = Copy(from_field);
  ASSERT_EQ(OpenSemaphores(field_link, &master_record), 1);
  field_link.masters_in_use = 1;

  int finished = 0;
  // ProcessCommModules is expected to return once the master terminates the fields. Its result is
  // kept in finished and checked after the join.
  std::thread field([&] {
    // Answers each module with its first parameter doubled.
    finished = ProcessCommModules(field_link, [](FieldLink&, CommModule* modules, TurtleState*) {
      modules[0].parameters[0].value *= 2;
      return 1;
    });
  });
  ASSERT_EQ(CMBeginTransmission(master_link), 1);
  CommModule modules[2] = {};
  modules[0].symbol[0] = 'E';
  modules[0].parameter_count = 1;
  modules[0].parameters[0] = {21.0f, 1};
  // Sends module E under id 5 with one parameter, 21.
  EXPECT_EQ(CMSendCommSymbol(master_link, 0, 5, modules, nullptr), 0);
  ASSERT_EQ(CMEndTransmission(master_link, 0), 1);
  std::uint32_t id = 0;
  CommModule answer{};
  // The field's answer comes back under the same id, with 21 doubled to 42.
  ASSERT_EQ(CMGetModule(master_link, 0, &id, &answer), 1);
  EXPECT_EQ(id, 5u);
  EXPECT_EQ(answer.parameters[0].value, 42.0f);
  // The single answer has already been read, so a second call returns 0.
  EXPECT_EQ(CMGetModule(master_link, 0, &id, &answer), 0);
  EXPECT_EQ(CMTerminateFields(master_link), 1);
  field.join();
  EXPECT_NE(finished, 0);

  // Each side's refusal speaks with its own name.
  testing::internal::CaptureStderr();
  EXPECT_EQ(CMSendString(master_link, 0, "x\n"), 1);
  EXPECT_EQ(SendStringToMaster(field_link, 0, "x\n"), 1);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "comm_master - cannot send string. Not expected!\n"
            "prog - cannot send string. Not expected!\n");

  // After both sides are closed, the to_field file no longer exists. The directory is removed
  // afterwards.
  FieldTerminate(field_link);
  CMCloseFields(master_link);
  EXPECT_FALSE(std::filesystem::exists(to_field));
  std::filesystem::remove_all(directory);
}

}  // namespace

}  // namespace lumvera
