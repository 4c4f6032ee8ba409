// The link between a master and real field processes: the master half of the library
// drives echo_field over files and named semaphores, and a field is driven over pipes.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <semaphore.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "comm/comm_master.h"
#include "platform/platform.h"
#include "tests/e2e/master_fixture.h"

extern char** environ;

namespace lumvera {

namespace {

using namespace master_fixture;

const std::string ECHO_FIELD = std::string(LUMVERA_BINARY_DIR) + "/bin/echo_field";
const std::string LUMVERA_MASTER = std::string(LUMVERA_BINARY_DIR) + "/bin/lumvera_master";

bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

TurtleState TurtleAt(float x, float y, float z) {
  TurtleState turtle{};
  turtle.position[0] = x;
  turtle.position[1] = y;
  turtle.position[2] = z;
  return turtle;
}

// echo_field answers E(p, ...) with p + 1, the data lines, their sum, the turtle's y
// and the following module's first parameter.
void ExpectAnswer(const Answer& answer, std::uint32_t id, std::vector<float> values) {
  EXPECT_EQ(answer.id, id);
  ASSERT_EQ(answer.values.size(), values.size()) << "answer " << id;
  for (std::size_t i = 0; i < values.size(); ++i) {
    EXPECT_FLOAT_EQ(answer.values[i], values[i]) << "answer " << id << " slot " << i;
  }
}

bool FileExists(const std::string& name) { return std::filesystem::exists(name); }

bool SemaphoreExists(char letter, std::int32_t key) {
  std::string name = "/" + std::string(1, letter) + std::to_string(key);
  sem_t* semaphore = sem_open(name.c_str(), 0);
  if (semaphore == SEM_FAILED) return false;
  sem_close(semaphore);
  return true;
}

void WaitUntilEnded(long process_id) {
  while (PlatformProcessRunning(process_id)) PlatformSleep(10);
}

// Each test runs in a directory of its own, where the transfer files are made.
class CommLinkTest : public InScratchDirectory {
 protected:
  // An environment file that starts echo_field, followed by the given lines.
  static void WriteEnvironment(const std::string& name, const std::string& lines,
                               const std::string& field_arguments = "") {
    WriteFile(name, "executable: " + ECHO_FIELD + field_arguments + "\n" + lines);
  }
};

TEST_F(CommLinkTest, StepsWithDataBlocksAndTurtleLines) {
  WriteEnvironment("field.e",
                   "communication type: files\n"
                   "turtle position: %f %f %f\n"
                   "interpreted modules: F(1)\n");
  ASSERT_EQ(CMAddProcess(link, "field.e"), 0);
  long pid = PlatformProcessId();
  EXPECT_EQ(link.field_table[0].key, CMFieldKey(0, pid));
  EXPECT_STREQ(link.field_table[0].out_name, (".to_field" + std::to_string(pid) + ".0").c_str());
  EXPECT_STREQ(link.field_table[0].in_name, (".from_field" + std::to_string(pid) + ".0").c_str());

  for (int step = 0; step < 2; ++step) {
    float s = static_cast<float>(step);
    ASSERT_EQ(CMBeginTransmission(link), 1);
    CommModule with_block[2] = {Module("E", {s, 0}), Module("F", {2.5f + s})};
    TurtleState turtle = TurtleAt(0, 1 + s, 0);
    ASSERT_EQ(CMSendCommSymbol(link, 0, 0, with_block, &turtle), 1);
    EXPECT_EQ(CMSendString(link, 0, "1.5\n"), 0);
    EXPECT_EQ(CMSendString(link, 0, "2.5 and more words\n"), 0);
    CommModule alone[2] = {Module("E", {10 + s, 0}), Module("", {})};
    turtle = TurtleAt(0, 2 + s, 0);
    ASSERT_EQ(CMSendCommSymbol(link, 0, 1, alone, &turtle), 0);
    // F(2) is not among the interpreted modules: no data block.
    CommModule not_interpreted[2] = {Module("E", {20 + s}), Module("F", {1, 2})};
    ASSERT_EQ(CMSendCommSymbol(link, 0, 2, not_interpreted, &turtle), 0);
    ASSERT_EQ(CMEndTransmission(link, 0), 1);

    std::vector<Answer> answers = ReadAnswers(link, 0);
    ASSERT_EQ(answers.size(), 3u) << "step " << step;
    ExpectAnswer(answers[0], 0, {s + 1, 2, 4, 1 + s, 2.5f + s});
    ExpectAnswer(answers[1], 1, {11 + s, 0, 0, 2 + s, -1});
    ExpectAnswer(answers[2], 2, {21 + s, 0, 0, 2 + s, 1});
  }
}

// The master's chunks break when it sends more modules than its limit, the field's when
// it answers more than its own; the field's environment file is named on its command
// line so the two limits can differ.
TEST_F(CommLinkTest, ChunkBreaksInBothDirectionsKeepEveryAnswerInOrder) {
  struct Case {
    int master_limit;
    int field_limit;
    int modules;
  };
  const Case cases[] = {{1000, 2, 7}, {3, 1000, 10}, {3, 2, 10}};
  for (const Case& c : cases) {
    SCOPED_TRACE("master limit " + std::to_string(c.master_limit) + ", field limit " +
                 std::to_string(c.field_limit));
    CMResetFieldTable(link);
    WriteEnvironment("master.e",
                     "communication type: files " + std::to_string(c.master_limit) +
                         "\ninterpreted modules: F(1)\n",
                     " -e field.e");
    WriteFile("field.e", "communication type: files " + std::to_string(c.field_limit) +
                             "\ninterpreted modules: F(1)\n");
    ASSERT_EQ(CMAddProcess(link, "master.e"), 0);
    ASSERT_EQ(CMBeginTransmission(link), 1);
    for (int i = 0; i < c.modules; ++i) {
      // Every module opens a data block, so blocks straddle the master's chunk breaks.
      CommModule modules[2] = {Module("E", {static_cast<float>(i)}),
                               Module("F", {static_cast<float>(100 + i)})};
      ASSERT_EQ(CMSendCommSymbol(link, 0, static_cast<std::uint32_t>(i), modules, nullptr), 1);
      CMSendString(link, 0, (std::to_string(i) + "\n").c_str());
      CMSendString(link, 0, "1\n");
    }
    ASSERT_EQ(CMEndTransmission(link, 0), 1);
    std::vector<Answer> answers = ReadAnswers(link, 0);
    ASSERT_EQ(answers.size(), static_cast<std::size_t>(c.modules));
    for (int i = 0; i < c.modules; ++i) {
      float f = static_cast<float>(i);
      ExpectAnswer(answers[i], static_cast<std::uint32_t>(i), {f + 1, 2, f + 1, -1, 100 + f});
    }
    EXPECT_EQ(CMTerminateFields(link), 1);
  }
}

TEST_F(CommLinkTest, TwoFieldsInOneTableAnswerTheirOwnModules) {
  WriteEnvironment("one.e", "communication type: files\n");
  WriteEnvironment("two.e", "communication type: files\nturtle position: %f %f %f\n");
  ASSERT_EQ(CMAddProcess(link, "one.e"), 0);
  ASSERT_EQ(CMAddProcess(link, "two.e"), 1);
  EXPECT_NE(link.field_table[0].key, link.field_table[1].key);

  ASSERT_EQ(CMBeginTransmission(link), 1);
  CommModule first[2] = {Module("E", {1}), Module("", {})};
  CommModule second[2] = {Module("E", {100}), Module("", {})};
  TurtleState turtle = TurtleAt(0, 7, 0);
  CMSendCommSymbol(link, 0, 5, first, &turtle);
  CMSendCommSymbol(link, 1, 6, second, &turtle);
  CMSendCommSymbol(link, 1, 7, first, &turtle);
  ASSERT_EQ(CMEndTransmission(link, 3), 1);

  std::vector<Answer> one = ReadAnswers(link, 0);
  std::vector<Answer> two = ReadAnswers(link, 1);
  ASSERT_EQ(one.size(), 1u);
  ASSERT_EQ(two.size(), 2u);
  ExpectAnswer(one[0], 5, {2, 0, 0, -1, -1});
  ExpectAnswer(two[0], 6, {101, 0, 0, 7, -1});
  ExpectAnswer(two[1], 7, {2, 0, 0, 7, -1});
}

TEST_F(CommLinkTest, FinishingFlagEndsTheFieldAndClosingRemovesItsFiles) {
  WriteEnvironment("field.e", "communication type: files\n");
  testing::internal::CaptureStderr();
  ASSERT_EQ(CMAddProcess(link, "field.e"), 0);
  long field = CMFieldProcessId(link, 0);
  std::int32_t key = link.field_table[0].key;
  std::string to_field = link.field_table[0].out_name;
  std::string from_field = link.field_table[0].in_name;
  CMBeginTransmission(link);
  CommModule modules[2] = {Module("E", {1}), Module("", {})};
  CMSendCommSymbol(link, 0, 0, modules, nullptr);
  CMEndTransmission(link, 0);
  EXPECT_EQ(ReadAnswers(link, 0).size(), 1u);

  EXPECT_EQ(CMTerminateFields(link), 1);
  WaitUntilEnded(field);
  EXPECT_TRUE(FileExists(to_field));
  CMCloseFields(link);
  std::string messages = testing::internal::GetCapturedStderr();

  EXPECT_EQ(messages, "echo_field - finished\n");
  EXPECT_EQ(link.field_table[0].role, ROLE_NONE);
  EXPECT_FALSE(FileExists(to_field));
  EXPECT_FALSE(FileExists(from_field));
  EXPECT_FALSE(SemaphoreExists('a', key));
  EXPECT_FALSE(SemaphoreExists('b', key));
}

TEST_F(CommLinkTest, StringsOnlyLinkEchoesStrings) {
  WriteEnvironment("field.e", "communication type: files\nstrings only: on\n");
  ASSERT_EQ(CMAddProcess(link, "field.e"), 0);
  ASSERT_EQ(CMBeginTransmission(link), 1);
  CommModule modules[2] = {Module("E", {1}), Module("", {})};
  testing::internal::CaptureStderr();
  EXPECT_EQ(CMSendCommSymbol(link, 0, 0, modules, nullptr), 0);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "comm_master - the field with index 0 allows to send only strings,not comm. "
            "modules!\n");
  EXPECT_EQ(CMSendString(link, 0, "first string\n"), 0);
  EXPECT_EQ(CMSendString(link, 0, "  second, with blanks  \n"), 0);
  ASSERT_EQ(CMEndTransmission(link, 0), 1);

  char buffer[64];
  ASSERT_EQ(CMGetString(link, 0, buffer, sizeof buffer), 1);
  EXPECT_STREQ(buffer, "echo first string");
  ASSERT_EQ(CMGetString(link, 0, buffer, 12), 1);
  EXPECT_STREQ(buffer, "echo   seco");
  EXPECT_EQ(CMGetString(link, 0, buffer, sizeof buffer), 0);
}

// The encoded data travels in pieces of 80 bytes; like strings, they do not count
// against the limit of two items per chunk, so each transfer stays in one chunk.
TEST_F(CommLinkTest, BinaryDataRoundTripsWhateverTheChunkLimit) {
  WriteEnvironment("field.e", "communication type: files 2\nbinary data: on\n");
  ASSERT_EQ(CMAddProcess(link, "field.e"), 0);

  struct Case {
    int element_size;
    int element_count;
  };
  const Case cases[] = {{1, 1000}, {4, 300}, {8, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE("elements of " + std::to_string(c.element_size));
    std::vector<unsigned char> data(static_cast<std::size_t>(c.element_size) * c.element_count);
    for (std::size_t i = 0; i < data.size(); ++i) {
      // Runs, pairs and literals alike.
      data[i] = static_cast<unsigned char>(i % 7 < 4 ? 42 : (i * 37) % 251);
    }
    std::vector<unsigned char> back(data.size());
    ASSERT_EQ(CMBeginTransmission(link), 1);
    std::string announcement =
        "binary " + std::to_string(c.element_size) + " " + std::to_string(c.element_count) + "\n";
    EXPECT_EQ(CMSendString(link, 0, announcement.c_str()), 0);
    EXPECT_EQ(CMSendBinary(link, 0, data.data(), c.element_size, c.element_count), 0);
    ASSERT_EQ(CMEndTransmission(link, 0), 1);
    EXPECT_EQ(CMGetBinary(link, 0, back.data(), c.element_size, c.element_count), c.element_count);
    EXPECT_EQ(back, data);
  }
}

// A field on pipes is driven through its standard input and output, as any master
// that speaks the wire format would.
TEST_F(CommLinkTest, FieldOverPipesAnswersOnItsStandardOutput) {
  WriteFile("pipes.e", "communication type: pipes 2\n");
  int to_field[2];
  int from_field[2];
  ASSERT_EQ(pipe(to_field), 0);
  ASSERT_EQ(pipe(from_field), 0);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, to_field[0], 0);
  posix_spawn_file_actions_adddup2(&actions, from_field[1], 1);
  posix_spawn_file_actions_addclose(&actions, to_field[1]);
  posix_spawn_file_actions_addclose(&actions, from_field[0]);
  std::string program = ECHO_FIELD;
  std::string e = "-e";
  std::string env = "pipes.e";
  char* arguments[] = {program.data(), e.data(), env.data(), nullptr};
  pid_t child = 0;
  ASSERT_EQ(posix_spawn(&child, program.c_str(), &actions, nullptr, arguments, environ), 0);
  posix_spawn_file_actions_destroy(&actions);
  close(to_field[0]);
  close(from_field[1]);

  const std::string input =
      "0 E(5)\n"
      "1 ?E(6)\n"
      "2 E(7)\n"
      "Control: 5 0\n"
      "Control: 8 0\n";
  ASSERT_EQ(write(to_field[1], input.data(), input.size()), static_cast<ssize_t>(input.size()));
  close(to_field[1]);
  std::string output;
  char block[256];
  ssize_t got = 0;
  while ((got = read(from_field[0], block, sizeof block)) > 0) output.append(block, got);
  close(from_field[0]);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);

  // The start byte, three answers with the field's chunk break after two, the answer of
  // the finishing step, and the end byte.
  EXPECT_EQ(output,
            "\x01"
            "0 E(6,0,0,-1,-1)\n"
            "1 E(7,0,0,-1,-1)\n"
            "Control: 1\n"
            "2 E(8,0,0,-1,-1)\n"
            "Control: 4\n"
            "Control: 5\n"
            "\x01");
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
}

// A field that ends in the middle of a step must not leave its master waiting forever.
TEST_F(CommLinkTest, MasterFailsCleanlyWhenItsFieldEndsMidStep) {
  enum class Ending { KilledBeforeHandOver, EndsWhileReading };
  const Ending endings[] = {Ending::KilledBeforeHandOver, Ending::EndsWhileReading};
  for (Ending ending : endings) {
    SCOPED_TRACE(ending == Ending::KilledBeforeHandOver ? "killed" : "ends itself");
    CMResetFieldTable(link);
    WriteEnvironment("field.e", "communication type: files\n");
    ASSERT_EQ(CMAddProcess(link, "field.e"), 0);
    long field = CMFieldProcessId(link, 0);
    std::string to_field = link.field_table[0].out_name;
    ASSERT_GT(field, 0);
    ASSERT_EQ(CMBeginTransmission(link), 1);
    CommModule fine[2] = {Module("E", {1}), Module("", {})};
    CommModule fatal[2] = {Module("E", {-1}), Module("", {})};
    CMSendCommSymbol(link, 0, 0, fine, nullptr);
    if (ending == Ending::EndsWhileReading) CMSendCommSymbol(link, 0, 1, fatal, nullptr);
    if (ending == Ending::KilledBeforeHandOver) {
      ASSERT_EQ(kill(field, SIGKILL), 0);
    }

    testing::internal::CaptureStderr();
    EXPECT_EQ(CMEndTransmission(link, 0), 0);
    std::uint32_t id = 0;
    CommModule answer{};
    EXPECT_EQ(CMGetModule(link, 0, &id, &answer), 0);
    std::string messages = testing::internal::GetCapturedStderr();

    EXPECT_TRUE(Contains(messages, "comm_master - field process " + std::to_string(field) +
                                       " of field.e (index 0) has ended; its link is closed.\n"))
        << messages;
    EXPECT_EQ(link.field_table[0].role, ROLE_NONE);
    EXPECT_FALSE(FileExists(to_field));
    EXPECT_FALSE(PlatformProcessRunning(field));
  }
}

// A master that ends without telling its field must not leave the field waiting forever.
TEST_F(CommLinkTest, FieldEndsWhenItsMasterEnds) {
  WriteEnvironment("field.e", "communication type: files\n");
  int messages[2];
  ASSERT_EQ(pipe(messages), 0);
  pid_t master = fork();
  ASSERT_GE(master, 0);
  if (master == 0) {
    // The master: its standard error, and so its field's, goes into the pipe.
    close(messages[0]);
    dup2(messages[1], 2);
    close(messages[1]);
    if (CMAddProcess(link, "field.e") != 0) _exit(2);
    // One whole step shows that the field runs before its master goes away.
    CMBeginTransmission(link);
    CommModule modules[2] = {Module("E", {1}), Module("", {})};
    CMSendCommSymbol(link, 0, 0, modules, nullptr);
    CMEndTransmission(link, 0);
    std::uint32_t id = 0;
    CommModule answer{};
    _exit(CMGetModule(link, 0, &id, &answer) == 1 ? 0 : 3);
  }
  close(messages[1]);
  // The pipe ends when the master and its field have both ended.
  std::string text;
  char block[256];
  ssize_t got = 0;
  while ((got = read(messages[0], block, sizeof block)) > 0) text.append(block, got);
  close(messages[0]);
  int status = 0;
  ASSERT_EQ(waitpid(master, &status, 0), master);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(text,
            "echo_field - master process has ended; the field stops.\n"
            "echo_field - finished\n");

  // What the vanished master would have removed.
  std::int32_t key = CMFieldKey(0, master);
  sem_unlink(("/a" + std::to_string(key)).c_str());
  sem_unlink(("/b" + std::to_string(key)).c_str());
}

// The stand-alone master reads modules, turtle values and data blocks from a file and
// prints what the field answers, step by step.
TEST_F(CommLinkTest, StandAloneMasterPrintsTheAnswersOfEachStep) {
  if (!FileExists(LUMVERA_MASTER)) GTEST_SKIP() << "lumvera_master is not built";
  WriteEnvironment("field.e",
                   "communication type: files\n"
                   "turtle position: %f %f %f\n"
                   "interpreted modules: F(1)\n");
  WriteFile("modules.txt",
            "# first step\n"
            "E(1,0) F(2.5)\n"
            "position 0 4 0\n"
            "data\n"
            "1.5\n"
            "2\n"
            "end\n"
            "E(7)\n"
            "step\n"
            "E(10)\n"
            "bogus line\n");
  std::string command = LUMVERA_MASTER + " field.e modules.txt 2>messages.txt";
  std::FILE* output = popen(command.c_str(), "r");
  ASSERT_NE(output, nullptr);
  std::string text;
  char block[256];
  std::size_t got = 0;
  while ((got = std::fread(block, 1, sizeof block, output)) > 0) text.append(block, got);
  int status = pclose(output);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(text,
            "step 1: 0 E(2,2,3.5,4,2.5)\n"
            "step 1: 1 E(8,0,0,0,-1)\n"
            "step 2: 0 E(11,0,0,0,-1)\n");
  std::ifstream messages("messages.txt");
  std::string all((std::istreambuf_iterator<char>(messages)), std::istreambuf_iterator<char>());
  EXPECT_EQ(all,
            "line 11: 'bogus line' is not understood; ignored\n"
            "echo_field - finished\n");
}

}  // namespace

}  // namespace lumvera
