// Tests of the field side of a step over real files and semaphores. The test plays
// the master with raw files and semaphores, from a second thread where the field
// must wait for it in the middle of a step; and a module loop on a strings-only pipe.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#if defined(__linux__)
#include <sys/prctl.h>
#endif

#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "comm/communication.h"

namespace lumvera {

namespace {

// Reads the whole file byte by byte in binary mode; an unopenable file yields "(missing)", so a
// comparison fails with a visible value instead of the test stopping.
std::string ReadFile(const std::string& path) {
  std::string text;
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return "(missing)";
  int c = 0;
  while ((c = std::fgetc(file)) != EOF) text += static_cast<char>(c);
  std::fclose(file);
  return text;
}

// Truncates the file and writes the text as given, in binary mode, so the line endings reach the
// field unchanged.
void WriteFile(const std::string& path, const std::string& text) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  std::fwrite(text.data(), 1, text.size(), file);
  std::fclose(file);
}

// A command line whose words the callee may change, as a real argument vector.
struct Arguments {
  // Each pointer points into the buffer of one string in texts, so texts must not be resized
  // afterwards; the trailing null entry ends the vector as a real argv does, and Count leaves it
  // out.
  explicit Arguments(std::vector<std::string> words) : texts(std::move(words)) {
    for (std::string& text : texts) pointers.push_back(text.data());
    pointers.push_back(nullptr);
  }
  int Count() const { return static_cast<int>(texts.size()); }
  std::vector<std::string> texts;
  std::vector<char*> pointers;
};

// Gives up a test wait after about 30 s instead of hanging the test run.
int PatientPeer(void* slices) { return ++*static_cast<int*>(slices) < 200; }

// Echoes a module's parameters, so answers show what was read.
std::string Describe(std::uint32_t id, const ModulePair modules, const TurtleState& turtle) {
  // Formats "id:symbol(count)symbol(count)": module 0 of the first test, with E holding 2
  // parameters and F holding 1, reads "0:E(2)F(1)".
  char text[256];
  std::snprintf(text, sizeof text, "%u:%s(%d)%s(%d)", id, modules[0].symbol,
                modules[0].parameter_count, modules[1].symbol, modules[1].parameter_count);
  std::string description = text;
  // The position is appended only when the turtle line filled some values, as " p=0,1,0/3" for
  // three numbers.
  if (turtle.position_count > 0) {
    std::snprintf(text, sizeof text, " p=%g,%g,%g/%d", turtle.position[0], turtle.position[1],
                  turtle.position[2], turtle.position_count);
    description += text;
  }
  return description;
}

// Each test runs in its own directory, with a key and file extension taken from the process id,
// and creates the two semaphores that a master would own.
class FieldLinkTest : public testing::Test {
 protected:
  void SetUp() override {
    char here[4096];
    ASSERT_NE(getcwd(here, sizeof here), nullptr);
    home = here;
    // The directory name carries the pid, so test runs side by side never share link files.
    directory = std::string(LUMVERA_BINARY_DIR) + "/comm_link_" + std::to_string(getpid());
    mkdir(directory.c_str(), 0700);
    ASSERT_EQ(chdir(directory.c_str()), 0);
    key = 100000 + getpid();  // above every key a master computes (16 bits)
    // The extension "pid.0" names the master's files ".to_field" and ".from_field" that the field
    // opens after "-ext".
    extension = std::to_string(getpid()) + ".0";
    // MasterSends and MasterReceives show the roles: the master raises semaphore "a" (created at
    // 0) to give the field its chunk, and waits on "b" for the field's reply.
    semaphore0 = PlatformCreateSemaphore(("a" + std::to_string(key)).c_str(), 0);
    semaphore1 = PlatformCreateSemaphore(("b" + std::to_string(key)).c_str(), 1);
    ASSERT_NE(semaphore0, nullptr);
    ASSERT_NE(semaphore1, nullptr);
  }

  // The field is terminated first, so its link is ended before the files and semaphores it used
  // are taken away.
  void TearDown() override {
    FieldTerminate(link);
    PlatformCloseSemaphore(semaphore0);
    PlatformCloseSemaphore(semaphore1);
    // Only the names starting with '.' get the extension; "link.e" is removed under its plain
    // name.
    for (const char* name : {"link.e", ".to_field", ".from_field"}) {
      std::remove((std::string(name) + (name[0] == '.' ? extension : "")).c_str());
    }
    // The test goes back to the start directory before removing its own, which rmdir removes only
    // when it is empty.
    EXPECT_EQ(chdir(home.c_str()), 0);
    rmdir(directory.c_str());
  }

  // Starts the field side as the master would: "-e", "-k" and "-ext" in front.
  void Start(const std::string& environment, const char* messages = "") {
    WriteFile("link.e", environment);
    // Semaphore 1 is raised once before the field is initialized, as in the master's start-up
    // sequence.
    PlatformReleaseSemaphore(semaphore1);
    // Mirrors the master's command line: three switches with values in front, then the program's
    // own argument.
    Arguments arguments({"some/dir/prog", "-e", "link.e", "-k", std::to_string(key), "-ext",
                         extension, "spec.txt"});
    int argc = arguments.Count();
    char** argv = arguments.pointers.data();
    testing::internal::CaptureStderr();
    EXPECT_TRUE(FieldInitialize(link, &argc, &argv).ok());
    EXPECT_EQ(testing::internal::GetCapturedStderr(), messages);
    // Initialization takes the six switch words out of argv, so 8 entries become 2: the program
    // path and "spec.txt".
    ASSERT_EQ(argc, 2);
    EXPECT_STREQ(argv[0], "some/dir/prog");
    EXPECT_STREQ(argv[1], "spec.txt");
    // Only the last path component of argv[0] becomes the process name, which prefixes every
    // message.
    EXPECT_STREQ(link.process_name, "prog");
    // The environment file sets up exactly one master.
    ASSERT_EQ(link.masters_in_use, 1);
  }

  // The master's side of a hand-over: its chunk is complete.
  void MasterSends(const std::string& chunk) {
    // The chunk is written in full before the semaphore is raised, so the field never sees a
    // half-written file.
    WriteFile(".to_field" + extension, chunk);
    PlatformReleaseSemaphore(semaphore0);
  }

  // The master's wait for the field's chunk, then what the field wrote.
  std::string MasterReceives() {
    // PatientPeer counts the slices of the wait and gives up after 200 of them.
    int slices = 0;
    // A return of 1 means the field raised semaphore 1, so its chunk file is complete.
    EXPECT_EQ(PlatformWaitSemaphore(semaphore1, PatientPeer, &slices), 1);
    return ReadFile(".from_field" + extension);
  }

  // Reads every module of the step, answering each with its own parameters.
  std::string ReadAndAnswerStep(bool read_blocks, std::string* messages) {
    // Every module is read before any is answered, so the captured stderr covers only the reads,
    // and the answers go out in the order the modules arrived.
    std::string reads;
    ModulePair modules = {};
    TurtleState turtle = {};
    int master = -1;
    std::uint32_t id = 0;
    std::vector<std::pair<int, std::pair<std::uint32_t, CommModule>>> answers;
    testing::internal::CaptureStderr();
    // ReadCommModule returns 0 at the master's Control line, which ends the step.
    while (ReadCommModule(link, &master, &id, modules, &turtle)) {
      reads += "[" + Describe(id, modules, turtle);
      char line[IN_LINE_SIZE];
      // With read_blocks false, data blocks are left unread; the next ReadCommModule has to skip
      // them.
      while (read_blocks && ReadStringFromMaster(link, &master, line, sizeof line)) {
        reads += std::string(" |") + line;
      }
      reads += "]";
      // The answer repeats the first module of the pair, under the same master index and id.
      answers.push_back({master, {id, modules[0]}});
    }
    *messages = testing::internal::GetCapturedStderr();
    for (auto& answer : answers) {
      AnswerCommModule(link, answer.first, answer.second.first, &answer.second.second);
    }
    return reads;
  }

  // The field side under test; TearDown terminates it.
  FieldLink link;
  std::string home;
  std::string directory;
  int key = 0;
  std::string extension;
  PlatformSemaphore* semaphore0 = nullptr;
  PlatformSemaphore* semaphore1 = nullptr;
};

TEST_F(FieldLinkTest, OneStepWithTurtleLinesAndADataBlockThenTheFinishingFlag) {
  // The text before the first %f in the turtle format is a single blank, so the prefix length
  // below is 1.
  Start("communication type: files\nturtle position: %f %f %f\ninterpreted modules: F(1)\n");
  EXPECT_EQ(link.master_table[0].turtle_items[TURTLE_POSITION].prefix_length, 1);
  // '?' comes before each E; a turtle line follows each module, and a data block between Dbegin
  // and Dend follows module 0; "Control: 5 0" ends the step.
  MasterSends(
      "0 ?E(0,0)F(2.5)\n 0.000000 1.000000 0.000000\nDbegin\nfirst data line\n"
      "second data line\nDend\n1 ?E(0,0)\n 0.000000 2.000000 0.000000\nControl: 5 0\n");
  // Here BeginTransmission returns 1 once the master's chunk is taken in.
  EXPECT_EQ(BeginTransmission(link), 1);
  std::string messages;
  // Module 1 has no second symbol, so that slot shows an empty name and 0 parameters; "/3" counts
  // the three position numbers read.
  EXPECT_EQ(ReadAndAnswerStep(true, &messages),
            "[0:E(2)F(1) p=0,1,0/3 |first data line |second data line]"
            "[1:E(2)(0) p=0,2,0/3]");
  EXPECT_EQ(messages, "");
  EXPECT_EQ(EndTransmission(link), 0);
  // The answers come back without the '?', and the field ends its chunk with "Control: 5".
  EXPECT_EQ(MasterReceives(), "0 E(0,0)\n1 E(0,0)\nControl: 5\n");

  // "Control: 8" is the master's finishing flag: the step has no modules, EndTransmission returns
  // nonzero, and the field still replies "Control: 5".
  MasterSends("Control: 8 0\n");
  BeginTransmission(link);
  EXPECT_EQ(ReadAndAnswerStep(true, &messages), "");
  EXPECT_NE(EndTransmission(link), 0);
  EXPECT_EQ(MasterReceives(), "Control: 5\n");
}

TEST_F(FieldLinkTest, VerboseStep) {
  // "verbose" as the last line still announces the start, but not earlier lines.
  Start("communication type: files\nverbose: on\n",
        "prog - environment file processed\nProcess prog initialized.\n");
  // One module and the step end are enough to trace every stage of the step.
  MasterSends("0 E(1)\nControl: 5 0\n");
  testing::internal::CaptureStderr();
  BeginTransmission(link);
  ModulePair modules = {};
  TurtleState turtle = {};
  int index = -1;
  std::uint32_t id = 0;
  EXPECT_EQ(ReadCommModule(link, &index, &id, modules, &turtle), 1);
  EXPECT_EQ(ReadCommModule(link, &index, &id, modules, &turtle), 0);
  AnswerCommModule(link, index, 0, &modules[0]);
  EXPECT_EQ(EndTransmission(link), 0);
  // Two saves appear, one for the module's answer and one for the closing Control line.
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "prog - waiting on semaphore 0.\n"
            "prog - BeginTransmission.\n"
            "prog - received token from master: 0 E(1)\n"
            "prog - received token from master: Control: 5 0\n"
            "prog - the end of the last incoming chunk.\n"
            "prog - saving one item into a file/pipe/socket.\n"
            "prog - the item saved.\n"
            "prog - saving one item into a file/pipe/socket.\n"
            "prog - the item saved.\n"
            "prog - semaphore 1 raised (in EndTransmission).\n"
            "prog - EndTransmission.\n");
  EXPECT_EQ(MasterReceives(), "0 E(1)\nControl: 5\n");
}

TEST_F(FieldLinkTest, ModuleLinesGoodAndBad) {
  // Each case is one step: the chunk before its Control line, whether data blocks are read, and
  // the expected reads, stderr messages and answer lines.
  struct Case {
    std::string input;
    bool read_blocks;
    const char* reads;
    const char* messages;
    const char* answers;
  };
  // "E(1" plus twenty ",1" gives E 21 parameters; the field keeps 20 and warns.
  std::string twenty_one = "E(1";
  for (int i = 1; i < 21; ++i) twenty_one += ",1";
  // "E()" counts as one empty parameter while a bare "E" has none; a line with no index or without
  // E gives a message and nothing is read; after a misspelt Dbegin nothing of the chunk is
  // reported.
  const Case cases[] = {
      {"0 E()\n3 E\n", true, "[0:E(1)(0)][3:E(0)(0)]", "", "0 E()\n"},
      {"E(1)\n", true, "", "prog - index of symbol E is missing!\n", ""},
      {"5 F(1)\n", true, "", "prog - string '5 F(1)' doesn't contain symbol E!\n", ""},
      {"0 E(1,2\n1 E(,3)\n", true, "[0:E(0)(0)][1:E(2)(0)]",
       "prog - field - warning: Unmatched parenthesis.\n", "1 E(,3)\n"},
      {"7 " + twenty_one + ")F(1)\nDbegin\nd\nDend\n", true, "[7:E(20)F(1) |d]",
       "prog - field - warning: Too many parameters in module.\n",
       "7 E(1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1)\n"},
      {"0 E(1)F(1)\nDbeg\n1 E(2)\n", true, "", "prog - Dbegin not present! Expect the worse.\n",
       ""},
      // A block the caller leaves unread is skipped at the next read.
      {"0 E(1)F(1)\nDbegin\nd1\nd2\nDend\n1 E(2)F(2,3)\n", false, "[0:E(1)F(1)][1:E(1)F(2)]", "",
       "0 E(1)\n1 E(2)\n"},
      // Seven parameters need INTERPRET_ALWAYS, which A has and F has not.
      {"0 E(1)F(1,2,3,4,5,6,7)\n1 E(2)A(1,2,3,4,5,6,7)\nDbegin\nx\nDend\n", true,
       "[0:E(1)F(7)][1:E(1)A(7) |x]", "", "0 E(1)\n1 E(2)\n"},
  };
  // F is interpreted with one parameter; A is named with no count.
  Start("interpreted modules: F(1), A\n");
  for (const Case& c : cases) {
    // Adding the Control line makes every case a separate complete step for the same field.
    MasterSends(c.input + "Control: 5 0\n");
    BeginTransmission(link);
    std::string messages;
    EXPECT_EQ(ReadAndAnswerStep(c.read_blocks, &messages), c.reads) << c.input;
    EXPECT_EQ(messages, c.messages) << c.input;
    EXPECT_EQ(EndTransmission(link), 0) << c.input;
    EXPECT_EQ(MasterReceives(), std::string(c.answers) + "Control: 5\n") << c.input;
  }
}

TEST_F(FieldLinkTest, LongDataLineArrivesInPieces) {
  Start("interpreted modules: F\n");
  // A single 3000-character data line is longer than the read buffer.
  MasterSends("0 E(1)F\nDbegin\n" + std::string(3000, 'd') + "\nDend\nControl: 5 0\n");
  BeginTransmission(link);
  ModulePair modules = {};
  TurtleState turtle = {};
  int index = -1;
  std::uint32_t id = 0;
  ASSERT_EQ(ReadCommModule(link, &index, &id, modules, &turtle), 1);
  std::vector<std::size_t> lengths;
  char line[IN_LINE_SIZE];
  while (ReadStringFromMaster(link, &index, line, sizeof line))
    lengths.push_back(std::strlen(line));
  // The line arrives as successive reads of 2047 and 953 characters, 3000 in all.
  EXPECT_EQ(lengths, (std::vector<std::size_t>{2047, 953}));
  // After the block the next read meets the Control line, so no module remains.
  EXPECT_EQ(ReadCommModule(link, &index, &id, modules, &turtle), 0);
  EndTransmission(link);
  EXPECT_EQ(MasterReceives(), "Control: 5\n");
}

TEST_F(FieldLinkTest, FollowingModulesOffAndShortTurtleLines) {
  // "following module: no" drops the second symbol, and the position lines start with "at" in
  // place of a blank.
  Start(
      "following module: no\nturtle position:at %f %f %f\nturtle scale factor: %f\n"
      "interpreted modules: F\n");
  // Module 1's position line is a bare "at" with no numbers; the " 0.5" and " 7" lines are the
  // scale-factor lines.
  MasterSends("0 E(1)F(1)\nat 1 2 3\n 0.5\n1 E(2)F(1)\nat\n 7\nControl: 5 0\n");
  BeginTransmission(link);
  std::string messages;
  // Module 1 reports the same position as module 0, because the bare "at" leaves the turtle values
  // from module 0 in place.
  EXPECT_EQ(ReadAndAnswerStep(true, &messages), "[0:E(1)(0) p=1,2,3/3][1:E(1)(0) p=1,2,3/3]");
  EXPECT_EQ(messages, "");
  // No data block is left open once the step has ended.
  EXPECT_EQ(link.master_table[0].in_block_open, 0);
  EndTransmission(link);
  EXPECT_EQ(MasterReceives(), "0 E(1)\n1 E(2)\nControl: 5\n");
}

TEST_F(FieldLinkTest, ChunkBreaksBothWaysInsideADataBlock) {
  // "files 2" makes the field break its own chunk after two answers, as the expected chunks below
  // show.
  Start("communication type: files 2\ninterpreted modules: F(1)\n");
  std::vector<std::string> field_chunks;
  std::thread master([&] {
    // "Control: 1 0" breaks the master's chunk inside a data block; "Control: 4 9" ends the step
    // and passes the value 9.
    const std::vector<std::string> chunks = {
        "0 E(1)F(1)\nDbegin\nd1\nControl: 1 0\n", "d2\nDend\n1 E(2)\n2 E(3)\nControl: 4 9\n",
        ""};  // only lets the field go on after its own chunk break
    for (const std::string& chunk : chunks) {
      if (!chunk.empty()) WriteFile(".to_field" + extension, chunk);
      PlatformReleaseSemaphore(semaphore0);
      int slices = 0;
      // The thread stops if the field never hands the turn back, so join below cannot hang.
      if (!PlatformWaitSemaphore(semaphore1, PatientPeer, &slices)) return;
      field_chunks.push_back(ReadFile(".from_field" + extension));
    }
  });
  BeginTransmission(link);
  ModulePair modules = {};
  TurtleState turtle = {};
  int index = -1;
  std::uint32_t id = 0;
  ASSERT_EQ(ReadCommModule(link, &index, &id, modules, &turtle), 1);
  char line[IN_LINE_SIZE];
  std::string block;
  while (ReadStringFromMaster(link, &index, line, sizeof line)) block += std::string(line) + "|";
  EXPECT_EQ(block, "d1|d2|");
  std::vector<CommModule> answers = {modules[0]};
  while (ReadCommModule(link, &index, &id, modules, &turtle)) answers.push_back(modules[0]);
  EXPECT_EQ(id, 9u);  // the master's last Control value
  // Answers are sent to master 0 with ids 0, 1 and 2; the first two fill a chunk that ends with
  // "Control: 1", and the third goes out with the step end.
  for (std::size_t i = 0; i < answers.size(); ++i) AnswerCommModule(link, 0, i, &answers[i]);
  EXPECT_EQ(EndTransmission(link), 0);
  // The join comes after EndTransmission, since the thread collects the field's last chunk.
  master.join();
  std::vector<std::string> expected = {"Control: 5\n", "0 E(1)\n1 E(2)\nControl: 1\n",
                                       "2 E(3)\nControl: 4\n"};
  EXPECT_EQ(field_chunks, expected);
}

TEST_F(FieldLinkTest, UnreadBlockIsSkippedAcrossAChunkBreak) {
  Start("interpreted modules: F(1)\n");
  std::thread master([&] {
    // The data block opened here is closed only in the second chunk.
    WriteFile(".to_field" + extension, "0 E(1)F(1)\nDbegin\nd1\nControl: 1 0\n");
    PlatformReleaseSemaphore(semaphore0);
    int slices = 0;
    // The field's reply at this chunk break is waited for but not checked; the second chunk then
    // replaces the file.
    if (!PlatformWaitSemaphore(semaphore1, PatientPeer, &slices)) return;
    WriteFile(".to_field" + extension, "d2\nDend\n1 E(2)\nControl: 4 0\n");
    PlatformReleaseSemaphore(semaphore0);
  });
  BeginTransmission(link);
  std::string messages;
  // Module 0's block is left unread; the read of module 1 has to skip "d1" and then, after the
  // chunk break, "d2".
  EXPECT_EQ(ReadAndAnswerStep(false, &messages), "[0:E(1)F(1)][1:E(1)(0)]");
  EXPECT_EQ(messages, "");
  EXPECT_EQ(EndTransmission(link), 0);
  master.join();
  EXPECT_EQ(MasterReceives(), "0 E(1)\n1 E(2)\nControl: 5\n");
}

TEST_F(FieldLinkTest, ReadingMovesToTheSecondMaster) {
  Start("");
  // A second master over its own files and semaphores, set up as the first one.
  std::string other_extension = extension + "1";
  // Beyond every process id, so it is never the 100000 + pid of a test running beside this one.
  int other_key = key + (1 << 23);
  PlatformSemaphore* other0 = PlatformCreateSemaphore(("a" + std::to_string(other_key)).c_str(), 0);
  PlatformSemaphore* other1 = PlatformCreateSemaphore(("b" + std::to_string(other_key)).c_str(), 1);
  // The second table entry is filled in by hand with the fields a master entry needs, then its
  // semaphores are opened.
  env_field& second = link.master_table[1];
  second.role = ROLE_FIELD_SIDE;
  second.comm_type = COMM_FILES;
  second.key = other_key;
  second.chunk_limit = 100;
  second.following_module = 1;
  second.in_name = strdup((".to_field" + other_extension).c_str());
  second.out_name = strdup((".from_field" + other_extension).c_str());
  ASSERT_EQ(OpenSemaphores(link, &second), 1);
  link.masters_in_use = 2;

  // Both masters' chunks are ready before the step starts, so reading can pass from one to the
  // other without a wait.
  MasterSends("0 E(1)\nControl: 5 0\n");
  WriteFile(".to_field" + other_extension, "4 E(5)\nControl: 5 42\n");
  PlatformReleaseSemaphore(other0);
  BeginTransmission(link);
  ModulePair modules = {};
  TurtleState turtle = {};
  int index = -1;
  std::uint32_t id = 0;
  // Reading starts with master 0 and moves to master 1 after master 0's Control line.
  ASSERT_EQ(ReadCommModule(link, &index, &id, modules, &turtle), 1);
  EXPECT_EQ(index, 0);
  AnswerCommModule(link, index, id, &modules[0]);
  ASSERT_EQ(ReadCommModule(link, &index, &id, modules, &turtle), 1);
  EXPECT_EQ(index, 1);
  EXPECT_EQ(id, 4u);
  AnswerCommModule(link, index, id, &modules[0]);
  EXPECT_EQ(ReadCommModule(link, &index, &id, modules, &turtle), 0);
  // The value passed back at the end is the last Control value, 42 from the second master.
  EXPECT_EQ(id, 42u);
  EXPECT_EQ(EndTransmission(link), 0);
  EXPECT_EQ(MasterReceives(), "0 E(1)\nControl: 5\n");
  // The field raised the second master's semaphore 1 as well, answering each master in its own
  // files.
  EXPECT_EQ(PlatformTryWaitSemaphore(other1), 1);
  EXPECT_EQ(ReadFile(".from_field" + other_extension), "4 E(5)\nControl: 5\n");

  // The field is ended here, before the second master's files and semaphores are removed.
  FieldTerminate(link);
  std::remove((".to_field" + other_extension).c_str());
  std::remove((".from_field" + other_extension).c_str());
  PlatformCloseSemaphore(other0);
  PlatformCloseSemaphore(other1);
}

TEST_F(FieldLinkTest, StringsAndBinaryDataOnlyWhereAllowed) {
  Start("binary data: on\n");
  MasterSends("hello\nworld\nControl: 5 0\n");
  BeginTransmission(link);
  ModulePair modules = {};
  TurtleState turtle = {};
  int index = -1;
  std::uint32_t id = 0;
  // The lines carry no module index, so no module is read, though the strings remain readable.
  EXPECT_EQ(ReadCommModule(link, &index, &id, modules, &turtle), 0);
  char small[3];
  // A 3-byte buffer takes "he" and its terminator; the rest of "hello" is not returned, and the
  // next read gives "world".
  ASSERT_EQ(ReadStringFromMaster(link, &index, small, sizeof small), 1);
  EXPECT_STREQ(small, "he");
  char line[IN_LINE_SIZE];
  ASSERT_EQ(ReadStringFromMaster(link, &index, line, sizeof line), 1);
  EXPECT_STREQ(line, "world");
  // The Control line ends the strings as well.
  EXPECT_EQ(ReadStringFromMaster(link, &index, line, sizeof line), 0);

  // Both sends return 0, but only the one to master 0 shows up in master 0's reply.
  EXPECT_EQ(SendStringToMaster(link, 0, "reply\n"), 0);
  EXPECT_EQ(SendStringToMaster(link, 5, "reply\n"), 0);
  // Five 2-byte items, passed with item size 2 and count 5.
  const std::uint16_t values[5] = {7, 7, 7, 0x0102, 7};
  EXPECT_EQ(SendBinaryToMaster(link, 0, values, 2, 5), 0);
  EXPECT_EQ(EndTransmission(link), 0);

  std::string expected = "reply\n";
  unsigned char encoded[20];
  std::size_t length = EncodeBinary(values, 2, 5, encoded);
  // The reply holds a four-byte length field whose first byte is the encoded length and the rest
  // zeros, which fits because the encoded length is at most 20, followed by the encoded bytes.
  expected += std::string(1, static_cast<char>(length)) + std::string(3, '\0');
  expected += std::string(reinterpret_cast<char*>(encoded), length) + "Control: 5\n";
  EXPECT_EQ(MasterReceives(), expected);
}

// Without "binary data: on", sends to master 0 are refused with 1 and a message each; the send to
// index 3 returns 0 and prints nothing.
TEST_F(FieldLinkTest, SendsRefusedWithoutPermission) {
  Start("");
  MasterSends("Control: 5 0\n");
  BeginTransmission(link);
  testing::internal::CaptureStderr();
  EXPECT_EQ(SendStringToMaster(link, 0, "x\n"), 1);
  EXPECT_EQ(SendBinaryToMaster(link, 0, "ab", 1, 2), 1);
  EXPECT_EQ(SendBinaryToMaster(link, 3, "ab", 1, 2), 0);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "prog - cannot send string. Not expected!\n"
            "prog - cannot send binary data. Not expected!\n");
  EndTransmission(link);
  EXPECT_EQ(MasterReceives(), "Control: 5\n");
}

TEST_F(FieldLinkTest, MissingEnvironmentFileEndsAfterOneEmptyStep) {
  // Without -ext the field still takes off "-e" and "-k" with their values, so 6 words become 2.
  Arguments arguments({"prog", "-e", "absent.e", "-k", std::to_string(key), "spec.txt"});
  int argc = arguments.Count();
  char** argv = arguments.pointers.data();
  testing::internal::CaptureStderr();
  EXPECT_TRUE(FieldInitialize(link, &argc, &argv).ok());
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "prog - cannot open environment file absent.e.\nField ignored.\n");
  EXPECT_EQ(argc, 2);
  // The unreadable environment file leaves no master, so the single step is empty and
  // EndTransmission ends the field.
  EXPECT_EQ(link.masters_in_use, 0);
  BeginTransmission(link);
  ModulePair modules = {};
  TurtleState turtle = {};
  int index = -1;
  std::uint32_t id = 0;
  EXPECT_EQ(ReadCommModule(link, &index, &id, modules, &turtle), 0);
  EXPECT_NE(EndTransmission(link), 0);
}

TEST_F(FieldLinkTest, PipesAndAMasterThatClosesItsEnd) {
  WriteFile("link.e", "communication type: pipes\n");
  Arguments arguments({"prog", "-e", "link.e", "spec.txt"});
  int argc = arguments.Count();
  char** argv = arguments.pointers.data();
  testing::internal::CaptureStdout();
  EXPECT_TRUE(FieldInitialize(link, &argc, &argv).ok());
  // On pipes the field confirms its start by writing the single byte 0x01 to standard output.
  EXPECT_EQ(testing::internal::GetCapturedStdout(), std::string(1, '\x01'));
  ASSERT_EQ(link.master_table[0].comm_type, COMM_PIPES);
  EXPECT_EQ(link.master_table[0].in_fp, stdin);
  EXPECT_EQ(link.master_table[0].out_fp, stdout);

  // Stand-ins for the two ends of the pipes.
  std::FILE* input = std::tmpfile();
  std::FILE* output = std::tmpfile();
  std::fputs("0 E(1)\nControl: 5 0\n", input);
  std::rewind(input);
  link.master_table[0].in_fp = input;
  link.master_table[0].out_fp = output;

  std::string messages;
  BeginTransmission(link);
  EXPECT_EQ(ReadAndAnswerStep(true, &messages), "[0:E(1)(0)]");
  EXPECT_EQ(EndTransmission(link), 0);
  // The second step meets the end of the input, which the field takes as the master having ended.
  BeginTransmission(link);
  EXPECT_EQ(ReadAndAnswerStep(true, &messages), "");
  EXPECT_EQ(messages, "prog - master process has ended; the field stops.\n");
  EXPECT_NE(EndTransmission(link), 0);

  std::rewind(output);
  char text[64] = {};
  // 18 bytes is "0 E(1)\n" (7) plus "Control: 5\n" (11); the second step writes nothing.
  EXPECT_EQ(std::fread(text, 1, sizeof text - 1, output), 18u);
  EXPECT_STREQ(text, "0 E(1)\nControl: 5\n");
  std::fclose(input);
  std::fclose(output);
}

#if defined(__linux__)
TEST_F(FieldLinkTest, FieldWhoseMasterEndsStopsWaiting) {
  // As a subreaper, this process inherits the field grandchild when its master child exits, so
  // wait() below can collect it.
  ASSERT_EQ(prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
  WriteFile("link.e", "communication type: files\n");
  std::string messages_path = directory + "/field_messages";
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  pid_t master = fork();
  ASSERT_GE(master, 0);
  if (master == 0) {
    // The master: semaphores are there (the fixture made them), it starts the field
    // and ends without ever giving it the turn.
    std::string master_extension = std::to_string(getpid()) + ".0";
    pid_t field = fork();
    if (field == 0) {
      // The field's messages go to a file that the parent checks after the field exits.
      if (std::freopen(messages_path.c_str(), "w", stderr) == nullptr) _exit(3);
      Arguments arguments(
          {"prog", "-e", "link.e", "-k", std::to_string(key), "-ext", master_extension});
      int argc = arguments.Count();
      char** argv = arguments.pointers.data();
      if (!FieldInitialize(link, &argc, &argv).ok()) _exit(6);
      char byte = 1;
      // The byte tells the master child that initialization is over.
      if (write(ready[1], &byte, 1) != 1) _exit(4);
      // The loop blocks waiting for the turn and returns nonzero after it sees that the master has
      // ended; exit codes 10 and 11 report which.
      int finished = ProcessCommModules(link, nullptr);
      std::fflush(stderr);
      _exit(finished ? 10 : 11);
    }
    char byte = 0;
    // The master exits as soon as the field is ready, never raising semaphore 0.
    _exit(read(ready[0], &byte, 1) == 1 ? 0 : 5);
  }
  int status = 0;
  ASSERT_EQ(waitpid(master, &status, 0), master);
  EXPECT_EQ(WEXITSTATUS(status), 0);
  // The field is the only child left once the master is reaped, so wait() returns it.
  pid_t field = wait(&status);
  ASSERT_GT(field, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 10);
  EXPECT_EQ(ReadFile(messages_path), "prog - master process has ended; the field stops.\n");
  std::remove(messages_path.c_str());
  close(ready[0]);
  close(ready[1]);
}
#endif

TEST(FieldInitialize, SwitchesAreTakenOffTheFront) {
  // Each case gives an argument list and what initialization must leave behind.
  struct Case {
    std::vector<const char*> arguments;
    int argc_after;
    const char* first_own;  // entry 1 afterwards, or null
    const char* name;
    const char* extension;
    const char* messages;
    const char* confirmation;  // what reaches the standard output
  };
  // A master's key may come out as 0; the field must then look for semaphores a0 and b0,
  // not confirm its start on a pipe the master never reads.
  PlatformSemaphore* existing = PlatformOpenSemaphore("a0");
  // A running link with key 0 would make the first case find semaphores, so the test is skipped.
  if (existing != nullptr) {
    PlatformCloseSemaphore(existing);
    GTEST_SKIP() << "a link with key 0 is running";
  }
  const std::string byte(1, '\x01');
  std::string long_name(300, 'n');
  // "-ext 5.1 -k 0" is taken off and fails only at the semaphores, so no byte is confirmed;
  // unknown "-x" and a "-k" with no value stay in argv; an empty argv names the process "field"; a
  // 300-character name is cut.
  const Case cases[] = {
      {{"dir/sub/prog", "-ext", "5.1", "-k", "0", "spec"},
       2,
       "spec",
       "prog",
       "5.1",
       "prog - cannot get semaphore\n",
       ""},
      {{"prog", "-x", "1", "spec"}, 4, "-x", "prog", nullptr, "", byte.c_str()},
      {{"prog", "-k"}, 2, "-k", "prog", nullptr, "", byte.c_str()},
      {{"prog"}, 1, nullptr, "prog", nullptr, "", byte.c_str()},
      {{}, 0, nullptr, "field", nullptr, "", byte.c_str()},
      {{long_name.c_str(), "spec"}, 2, "spec", nullptr, nullptr, "", byte.c_str()},
  };
  for (const Case& c : cases) {
    Arguments arguments(std::vector<std::string>(c.arguments.begin(), c.arguments.end()));
    int argc = arguments.Count();
    char** argv = arguments.pointers.data();
    FieldLink link;
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    EXPECT_TRUE(FieldInitialize(link, &argc, &argv).ok());
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.messages);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), c.confirmation);
    EXPECT_EQ(argc, c.argc_after);
    if (c.first_own != nullptr) {
      EXPECT_STREQ(argv[1], c.first_own);
    }
    if (c.name != nullptr) {
      EXPECT_STREQ(link.process_name, c.name);
    } else {
      // The 300-character program name is cut to 255 characters.
      EXPECT_EQ(std::string(link.process_name), std::string(255, 'n'));
    }
    // The extension stays null unless "-ext" gave one; EXPECT_STREQ treats two nulls as equal.
    EXPECT_STREQ(link.field_startup.extension, c.extension);
    EXPECT_EQ(link.masters_in_use, 0);  // no environment file was named
  }
}

TEST(FieldInitialize, ConnectionSwitchString) {
  // "-C" carries further switches in one argument; words that are not the expected switches give a
  // message each, and "-C" with its string leaves argv.
  Arguments arguments({"prog", "-C", "-v,-c:1:2 junk -x -m a 1", "spec"});
  int argc = arguments.Count();
  char** argv = arguments.pointers.data();
  FieldLink link;
  testing::internal::CaptureStderr();
  EXPECT_TRUE(FieldInitialize(link, &argc, &argv).ok());
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "prog - switch -v, -m, -s, or -c expected.\n"
            "prog - switch -m, -s, or -c expected.\n"
            "Process prog initialized.\n");
  EXPECT_EQ(argc, 2);
  EXPECT_STREQ(argv[1], "spec");
  EXPECT_EQ(link.masters_in_use, 0);
}

// What ends the field program comes back as a failure with the line the program prints;
// the library's own messages come first, and ending the link afterwards prints nothing.
TEST(FieldInitialize, SocketsAndFailedSwitchesFail) {
  // Each case gives switches that end the field program, the library's messages, and the failure
  // line the program prints.
  struct Case {
    std::vector<const char*> arguments;
    const char* messages;
    const char* failure;
  };
  const Case cases[] = {
      {{"prog", "-h", "far", "spec"},
       "Sockets not implemented under Win32\n",
       "prog - cannot connect to socket!"},
      {{"prog", "-C", "-s env.e 5 far"},
       "Sockets not implemented under Win32\n",
       "prog - cannot connect to socket!"},
      {{"prog", "-C", "-m /nonexistent-directory/env.e 5"},
       "CMAddConnection should not be called under Win32\n"
       "prog - cannot open environment file /nonexistent-directory/env.e.\nField ignored.\n",
       "prog - process terminated."},
  };
  for (const Case& c : cases) {
    Arguments arguments(std::vector<std::string>(c.arguments.begin(), c.arguments.end()));
    int argc = arguments.Count();
    char** argv = arguments.pointers.data();
    FieldLink link;
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    // The status is kept before FieldTerminate runs, and terminating adds nothing to the captured
    // output.
    const Status status = FieldInitialize(link, &argc, &argv);
    FieldTerminate(link);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.messages) << c.arguments[1];
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << c.arguments[1];
    // Each of these failures comes back as BAD_INPUT with the program's line as its message.
    EXPECT_EQ(status.code, StatusCode::BAD_INPUT) << c.arguments[1];
    EXPECT_EQ(status.message, c.failure) << c.arguments[1];
    EXPECT_EQ(link.masters_in_use, 0) << c.arguments[1];
  }
}

// Transports that cannot carry a line leave the table empty, so the field ends after
// one empty step instead of waiting for a finishing flag that can never come.
TEST(SetupFirstMaster, TransportsWithoutStreamsLeaveTheTableEmpty) {
  // Each case gives a transport with no stream and the message it prints.
  struct Case {
    const char* environment;
    const char* messages;
  };
  const Case cases[] = {
      {"communication type: memory\n", "Shared memory not implemented under Win32\n"},
      {"communication type: sockets\n",
       "prog - communication type sockets needs a remote host; field ignored.\n"},
  };
  // The environment file carries the pid, so test runs side by side never share it.
  std::string path = std::string(LUMVERA_BINARY_DIR) + "/memory_" + std::to_string(getpid()) + ".e";
  FieldLink link;
  // A process name is set by hand because FieldInitialize is not called here.
  SetProcessName(link, "prog");
  for (const Case& c : cases) {
    WriteFile(path, c.environment);
    // The table is cleared before each case, so the second case does not inherit state from the
    // first.
    ClearMasterTable(link);
    testing::internal::CaptureStderr();
    EXPECT_EQ(SetupFirstMaster(link, path.c_str()), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.messages);
    EXPECT_EQ(link.master_table[0].role, ROLE_NONE);
    EXPECT_EQ(link.masters_in_use, 0);
    // With an empty table the step ends at once and EndTransmission returns 1.
    EXPECT_EQ(EndTransmission(link), 1);
  }
  std::remove(path.c_str());
}

}  // namespace

namespace {

// A module loop on a strings-only pipe: the strings of each step are read to the
// master's Control line, so its finish ends the loop. Without that the loop ran
// through empty steps for ever; the alarm turns that into a failure.
TEST(ProcessCommModulesDeathTest, StringsOnlyLinkEndsAtTheMastersFinish) {
  // The lambda runs in the death-test child, so its alarm and exit cannot affect the rest of the
  // run.
  const auto run = [] {
    alarm(5);
    FieldLink link;
    env_field& master = link.master_table[0];
    master.role = ROLE_FIELD_SIDE;
    master.comm_type = COMM_PIPES;
    master.strings_only = 1;
    // "Control: 1" breaks the chunk, "Control: 5" ends the first step and the second, and
    // "Control: 8" is the finish.
    static char input[] = "a string\nControl: 1 0\nanother\nControl: 5 0\nControl: 8 0\n";
    // The size leaves out the array's terminating null, so the stream ends right after the last
    // newline.
    master.in_fp = fmemopen(input, sizeof input - 1, "r");
    master.out_fp = std::tmpfile();
    link.masters_in_use = 1;
    const int finished = ProcessCommModules(link, nullptr);
    std::rewind(master.out_fp);
    char output[128] = {};
    const std::size_t length = std::fread(output, 1, sizeof output - 1, master.out_fp);
    // The field hands the turn back at the chunk break, at the end of the first
    // step and at the end of the second, which the finish ends.
    const bool ok = finished != 0 && master.role == ROLE_FIELD_SIDE &&
                    std::string(output, length) == "Control: 5\nControl: 5\nControl: 5\n";
    // The exit code carries the verdict out of the child process: 7 for success, 1 for any
    // mismatch, and a kill by the alarm is neither.
    std::_Exit(ok ? 7 : 1);
  };
  EXPECT_EXIT(run(), testing::ExitedWithCode(7), "");
}

}  // namespace

}  // namespace lumvera
