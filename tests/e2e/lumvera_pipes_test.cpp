// Lumvera started with its standard streams on pipes: a master's step written
// by hand, the answers and Control lines read back, the one-byte start and end
// confirmations, the exit status; the usage text without a specification
// file; and the start-ups that end the program.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

extern char** environ;

namespace lumvera {

namespace {

const std::string DATA = std::string(LUMVERA_SOURCE_DIR) + "/tests/data/";

// Lumvera with the given arguments, its stdin and stdout on pipes.
struct PipedLumvera {
  pid_t pid = -1;
  std::FILE* to_field = nullptr;
  std::FILE* from_field = nullptr;
};

PipedLumvera StartLumvera(std::vector<std::string> arguments) {
  PipedLumvera field;
  int to_field[2];
  int from_field[2];
  if (pipe(to_field) != 0 || pipe(from_field) != 0) return field;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, to_field[0], 0);
  posix_spawn_file_actions_adddup2(&actions, from_field[1], 1);
  posix_spawn_file_actions_addclose(&actions, to_field[1]);
  posix_spawn_file_actions_addclose(&actions, from_field[0]);
  arguments.insert(arguments.begin(), LUMVERA_PROGRAM);
  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  if (posix_spawn(&field.pid, LUMVERA_PROGRAM, &actions, nullptr, argv.data(), environ) != 0) {
    field.pid = -1;
  }
  posix_spawn_file_actions_destroy(&actions);
  close(to_field[0]);
  close(from_field[1]);
  field.to_field = fdopen(to_field[1], "w");
  field.from_field = fdopen(from_field[0], "r");
  return field;
}

int ExitStatus(pid_t pid) {
  int status = 0;
  if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

// Lines up to and including the next Control line.
std::vector<std::string> ReadChunk(std::FILE* in) {
  std::vector<std::string> lines;
  char line[2048];
  while (std::fgets(line, sizeof line, in) != nullptr) {
    lines.emplace_back(line);
    if (std::strncmp(line, "Control", 7) == 0) break;
  }
  return lines;
}

// Module index and slots of an answer line "%lu E(v,...)": each slot's text.
struct Answer {
  unsigned long id = 0;
  std::vector<std::string> slots;
};

Answer ParseAnswer(const std::string& line) {
  Answer answer;
  answer.id = std::strtoul(line.c_str(), nullptr, 10);
  const std::size_t open = line.find("E(");
  const std::size_t close = line.find(')');
  if (open == std::string::npos || close == std::string::npos) return answer;
  std::string inside = line.substr(open + 2, close - open - 2);
  std::size_t start = 0;
  for (std::size_t comma; (comma = inside.find(',', start)) != std::string::npos;
       start = comma + 1) {
    answer.slots.push_back(inside.substr(start, comma - start));
  }
  answer.slots.push_back(inside.substr(start));
  return answer;
}

constexpr const char* TURTLE = " 0 0 0\n 1 0 0\n 0 0 1\n 0 1 0\n";

TEST(LumveraPipes, StepsOverPipes) {
  testing::internal::CaptureStderr();
  PipedLumvera field =
      StartLumvera({"-e", DATA + "env_lumvera_pipes.txt", DATA + "specification_lumvera_e2e.txt"});
  ASSERT_GT(field.pid, 0);
  EXPECT_EQ(std::fgetc(field.from_field), 1);  // started

  std::fprintf(field.to_field,
               "0 ?E(1,2)T(1,2)\n%s"
               "1 ?E(1)F(3)\n%sDbegin\npolygon\n0 0 0\n1 0 0\n1 0 1\n0 0 1\nDend\n"
               "2 ?E(0)L(1)\n%s"
               "Control: 5 0\n",
               TURTLE, TURTLE, TURTLE);
  std::fflush(field.to_field);
  std::vector<std::string> chunk = ReadChunk(field.from_field);
  ASSERT_EQ(chunk.size(), 4u);
  const Answer first = ParseAnswer(chunk[0]);
  EXPECT_EQ(first.id, 0u);
  ASSERT_EQ(first.slots.size(), 2u);
  EXPECT_FALSE(first.slots[0].empty());
  EXPECT_EQ(first.slots[1], "");
  const Answer second = ParseAnswer(chunk[1]);
  EXPECT_EQ(second.id, 1u);
  EXPECT_EQ(second.slots.size(), 1u);
  EXPECT_EQ(chunk[2], "2 E(0)\n");  // a query without an object gets 0
  EXPECT_EQ(chunk[3], "Control: 5\n");

  // A step without modules: only the Control line comes back.
  std::fputs("Control: 5 0\n", field.to_field);
  std::fflush(field.to_field);
  EXPECT_EQ(ReadChunk(field.from_field), std::vector<std::string>{"Control: 5\n"});

  std::fputs("Control: 8 0\n", field.to_field);
  std::fflush(field.to_field);
  EXPECT_EQ(ReadChunk(field.from_field), std::vector<std::string>{"Control: 5\n"});
  EXPECT_EQ(std::fgetc(field.from_field), 1);  // ended
  EXPECT_EQ(std::fgetc(field.from_field), EOF);
  std::fclose(field.to_field);
  std::fclose(field.from_field);
  EXPECT_EQ(ExitStatus(field.pid), 1);
  const std::string messages = testing::internal::GetCapturedStderr();
  EXPECT_NE(messages.find(std::string("Field process ") + LUMVERA_PROGRAM + " initialized.\n"),
            std::string::npos);
  EXPECT_NE(messages.find(std::string("Field process ") + LUMVERA_PROGRAM + " exiting.\n"),
            std::string::npos);
}

TEST(LumveraPipes, VerboseSteps) {
  testing::internal::CaptureStderr();
  PipedLumvera field = StartLumvera(
      {"-e", DATA + "env_lumvera_pipes.txt", DATA + "specification_lumvera_verbose.txt"});
  ASSERT_GT(field.pid, 0);
  EXPECT_EQ(std::fgetc(field.from_field), 1);
  std::fprintf(field.to_field, "0 ?E(1,2.5)T(1,2)\n%sControl: 5 0\n", TURTLE);
  std::fputs("Control: 5 0\nControl: 8 0\n", field.to_field);
  std::fclose(field.to_field);
  while (std::fgetc(field.from_field) != EOF) {
  }
  std::fclose(field.from_field);
  EXPECT_EQ(ExitStatus(field.pid), 1);
  const std::string messages = testing::internal::GetCapturedStderr();
  const char* expected[] = {
      "Lumvera - start processing data.\n",
      ("Lumvera - comm. symbol has 2 parameters:\n       1 2.5\n"
       "Lumvera - next symbol 'T' has 2 parameters:\n       1 2\n"),
      "Lumvera - total number of hits: ",
      "Lumvera - data processed.\n",
      "Lumvera - no data input.\n",
  };
  std::size_t at = 0;
  for (const char* part : expected) {
    // In this order: the first step's messages, then the empty steps'.
    at = messages.find(part, at);
    EXPECT_NE(at, std::string::npos) << part;
    if (at == std::string::npos) break;
  }
}

TEST(LumveraPipes, UsageWithoutSpecificationFile) {
  const std::string usage =
      "Lumvera - not enough arguments!\nUSAGE: Lumvera -e environment_file specification_file\n";
  const std::vector<std::string> command_lines[] = {
      {},
      {"-e", DATA + "env_lumvera_pipes.txt"},
  };
  for (const std::vector<std::string>& arguments : command_lines) {
    PipedLumvera field = StartLumvera(arguments);
    ASSERT_GT(field.pid, 0);
    std::fclose(field.to_field);
    std::string output;
    for (int c; (c = std::fgetc(field.from_field)) != EOF;) output += static_cast<char>(c);
    std::fclose(field.from_field);
    // The start confirmation of a pipes link comes first, then the usage text.
    EXPECT_EQ(output, "\x01" + usage);
    EXPECT_EQ(ExitStatus(field.pid), 0);
  }
}

// A start-up the link cannot make ends the program with status 0 after its messages:
// sockets asked for, and a "-C" string whose switch fails. Nothing reaches the
// standard output, not even the start confirmation.
TEST(LumveraPipes, FatalStartUpEndsWithStatusZero) {
  struct Case {
    std::vector<std::string> arguments;
    const char* messages;
  };
  const Case cases[] = {
      {{"-h", "far", DATA + "specification_lumvera_e2e.txt"},
       "Sockets not implemented under Win32\nLumvera - cannot connect to socket!\n"},
      {{"-C", "-s env.e 5 far", DATA + "specification_lumvera_e2e.txt"},
       "Sockets not implemented under Win32\nLumvera - cannot connect to socket!\n"},
      {{"-C", "-m /nonexistent-directory/env.e 5", DATA + "specification_lumvera_e2e.txt"},
       "CMAddConnection should not be called under Win32\n"
       "Lumvera - cannot open environment file /nonexistent-directory/env.e.\nField ignored.\n"
       "Lumvera - process terminated.\n"},
  };
  for (const Case& c : cases) {
    testing::internal::CaptureStderr();
    PipedLumvera field = StartLumvera(c.arguments);
    ASSERT_GT(field.pid, 0);
    std::fclose(field.to_field);
    std::string output;
    for (int ch; (ch = std::fgetc(field.from_field)) != EOF;) output += static_cast<char>(ch);
    std::fclose(field.from_field);
    const int status = ExitStatus(field.pid);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.messages) << c.arguments[1];
    EXPECT_EQ(output, "") << c.arguments[1];
    EXPECT_EQ(status, 0) << c.arguments[1];
  }
}

}  // namespace

}  // namespace lumvera
