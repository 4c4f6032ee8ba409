// The link on Windows with real processes: the master half of the library drives Lumvera
// and echo_field over transfer files and kernel semaphores; fields and masters that end
// without warning; a transfer file held by a stranger; binary data and text-mode peers.
#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "comm/comm_master.h"
#include "platform/platform.h"

namespace lumvera {

namespace {

// Programs are named without ".exe", as a user writes them in an environment file; the
// messages they print then start as on POSIX.
std::string WithoutExe(std::string path) {
  if (path.size() > 4 && path.compare(path.size() - 4, 4, ".exe") == 0)
    path.resize(path.size() - 4);
  return path;
}

const std::string ECHO_FIELD = WithoutExe(ECHO_FIELD_PROGRAM);
const std::string LUMVERA = WithoutExe(LUMVERA_PROGRAM);
const std::string PROBE = WIN_PROBE;
const std::string DATA = std::string(LUMVERA_SOURCE_DIR) + "/tests/data/";

std::string ReadWhole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

bool WaitUntilEnded(long process_id) {
  for (int i = 0; i < 2000; ++i) {
    if (!PlatformProcessRunning(process_id)) return true;
    PlatformSleep(10);
  }
  return false;
}

CommModule Module(const char* symbol, std::vector<float> values) {
  CommModule module{};
  std::snprintf(module.symbol, sizeof module.symbol, "%s", symbol);
  module.parameter_count = static_cast<std::int32_t>(values.size());
  for (std::size_t i = 0; i < values.size(); ++i) module.parameters[i] = {values[i], 1};
  return module;
}

// Each test runs in a directory of its own under the build, where the transfer files of
// its links are made.
class WindowsLink : public testing::Test {
 protected:
  void SetUp() override {
    const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
    directory_ = std::filesystem::path(LUMVERA_BINARY_DIR) / "windows-link" /
                 (std::string(test->name()) + "-" + std::to_string(GetCurrentProcessId()));
    std::filesystem::remove_all(directory_);
    std::filesystem::create_directories(directory_);
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(directory_);
  }

  void TearDown() override {
    CMCloseFields(link);
    std::filesystem::current_path(previous_);
    std::error_code ignored;
    std::filesystem::remove_all(directory_, ignored);
  }

  static void WriteFile(const std::string& name, const std::string& text) {
    std::ofstream(name, std::ios::binary) << text;
  }

  // An environment file that starts echo_field, followed by the given lines.
  static void WriteEchoEnvironment(const std::string& lines) {
    WriteFile("field.e", "executable: " + ECHO_FIELD + "\n" + lines);
  }

  // The test's master side, as a master program owns one.
  MasterLink link;
  std::filesystem::path directory_;
  std::filesystem::path previous_;
};

// Lumvera.exe takes a step with a data block and turtle lines, answers, ends on the
// finishing flag with its normal exit status, and the link leaves nothing behind.
TEST_F(WindowsLink, LumveraTakesAStepAndEndsOnTheFinishingFlag) {
  WriteFile("spec.txt", ReadWhole(DATA + "specification_lumvera_e2e.txt"));
  WriteFile("field.e",
            ReadWhole(DATA + "env_lumvera_files.txt") + "executable: " + LUMVERA + " spec.txt\n");
  testing::internal::CaptureStderr();
  ASSERT_EQ(CMAddProcess(link, "field.e"), 0);
  HANDLE lumvera = OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE,
                               static_cast<DWORD>(CMFieldProcessId(link, 0)));
  ASSERT_NE(lumvera, nullptr);
  const std::int32_t key = link.field_table[0].key;
  const std::string to_field = link.field_table[0].out_name;
  const std::string from_field = link.field_table[0].in_name;

  ASSERT_EQ(CMBeginTransmission(link), 1);
  TurtleState turtle{};
  turtle.heading[0] = 1;
  turtle.left[2] = 1;
  turtle.up[1] = 1;
  CommModule with_block[2] = {Module("E", {1}), Module("F", {3})};
  ASSERT_EQ(CMSendCommSymbol(link, 0, 0, with_block, &turtle), 1);
  for (const char* line : {"polygon\n", "0 0 0\n", "1 0 0\n", "1 0 1\n", "0 0 1\n"}) {
    EXPECT_EQ(CMSendString(link, 0, line), 0);
  }
  CommModule leaf[2] = {Module("E", {1, 2}), Module("T", {1, 2})};
  ASSERT_EQ(CMSendCommSymbol(link, 0, 1, leaf, &turtle), 0);
  ASSERT_EQ(CMEndTransmission(link, 0), 1);
  std::uint32_t id = 99;
  CommModule answer{};
  ASSERT_EQ(CMGetModule(link, 0, &id, &answer), 1);
  EXPECT_EQ(id, 0u);
  EXPECT_EQ(answer.parameter_count, 1);
  ASSERT_EQ(CMGetModule(link, 0, &id, &answer), 1);
  EXPECT_EQ(id, 1u);
  EXPECT_EQ(answer.parameter_count, 2);
  EXPECT_EQ(CMGetModule(link, 0, &id, &answer), 0);

  CMCloseFields(link);
  DWORD status = 0;
  ASSERT_EQ(WaitForSingleObject(lumvera, 20000), WAIT_OBJECT_0);
  GetExitCodeProcess(lumvera, &status);
  CloseHandle(lumvera);
  const std::string messages = testing::internal::GetCapturedStderr();
  EXPECT_EQ(status, 1u);
  EXPECT_TRUE(Contains(messages, "Field process " + LUMVERA + " initialized.\n")) << messages;
  EXPECT_TRUE(Contains(messages, "Field process " + LUMVERA + " exiting.\n")) << messages;
  EXPECT_FALSE(std::filesystem::exists(to_field));
  EXPECT_FALSE(std::filesystem::exists(from_field));
  char name[32];
  SemaphoreName(name, sizeof name, 0, key);
  EXPECT_EQ(PlatformOpenSemaphore(name), nullptr);
}

// A field that ends in the middle of a step ends the master's wait, with the message the
// POSIX build gives.
TEST_F(WindowsLink, MasterFailsCleanlyWhenItsFieldEndsMidStep) {
  enum class Ending { KilledBeforeHandOver, EndsWhileReading };
  for (Ending ending : {Ending::KilledBeforeHandOver, Ending::EndsWhileReading}) {
    SCOPED_TRACE(ending == Ending::KilledBeforeHandOver ? "killed" : "ends itself");
    CMResetFieldTable(link);
    WriteEchoEnvironment("communication type: files\n");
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
      HANDLE process = OpenProcess(PROCESS_TERMINATE, FALSE, static_cast<DWORD>(field));
      ASSERT_NE(process, nullptr);
      TerminateProcess(process, 9);
      CloseHandle(process);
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
    EXPECT_FALSE(std::filesystem::exists(to_field));
    EXPECT_FALSE(PlatformProcessRunning(field));
  }
}

// A master that ends without the finishing flag ends its field too. The master is the
// probe, whose standard error (and so its field's) goes into a file.
TEST_F(WindowsLink, FieldEndsWhenItsMasterEnds) {
  WriteEchoEnvironment("communication type: files\n");
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  HANDLE errors = CreateFileA("messages.txt", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              &inherit, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  HANDLE output = CreateFileA("field-id.txt", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              &inherit, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(errors, INVALID_HANDLE_VALUE);
  ASSERT_NE(output, INVALID_HANDLE_VALUE);
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  startup.hStdOutput = output;
  startup.hStdError = errors;
  PROCESS_INFORMATION master{};
  std::string line = "\"" + PROBE + "\" master field.e";
  ASSERT_TRUE(CreateProcessA(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                             &startup, &master));
  CloseHandle(errors);
  CloseHandle(output);
  CloseHandle(master.hThread);
  ASSERT_EQ(WaitForSingleObject(master.hProcess, 60000), WAIT_OBJECT_0);
  DWORD status = 0;
  GetExitCodeProcess(master.hProcess, &status);
  CloseHandle(master.hProcess);
  EXPECT_EQ(status, 0u);

  long field = std::atol(ReadWhole("field-id.txt").c_str());
  ASSERT_GT(field, 0);
  EXPECT_TRUE(WaitUntilEnded(field));
  // Written through the text streams of Windows programs, so with CR LF line ends.
  EXPECT_EQ(ReadWhole("messages.txt"),
            "echo_field - master process has ended; the field stops.\r\n"
            "echo_field - finished\r\n");
  // What the vanished master would have removed.
  for (const auto& entry : std::filesystem::directory_iterator(".")) {
    const std::string name = entry.path().filename().string();
    if (name.rfind(".to_field", 0) == 0 || name.rfind(".from_field", 0) == 0) {
      std::filesystem::remove(entry.path());
    }
  }
}

// A stranger holds the field's input file while it writes it: the reader waits for it to be
// finished instead of reading half of it.
TEST_F(WindowsLink, InputFileHeldByAStrangerIsWaitedFor) {
  const std::string ready_name = "held-ready" + std::to_string(GetCurrentProcessId());
  const std::string go_name = "held-go" + std::to_string(GetCurrentProcessId());
  PlatformSemaphore* ready = PlatformCreateSemaphore(ready_name.c_str(), 0);
  PlatformSemaphore* go = PlatformCreateSemaphore(go_name.c_str(), 0);
  ASSERT_NE(ready, nullptr);
  ASSERT_NE(go, nullptr);
  long stranger =
      PlatformStartProcess((PROBE + " hold .to_field " + ready_name + " " + go_name).c_str());
  ASSERT_GT(stranger, 0);
  ASSERT_EQ(PlatformWaitSemaphore(ready, nullptr, nullptr), 1);

  FieldLink field_link;
  SetProcessName(field_link, "field");
  env_field field;
  InitializeConnection(&field);
  field.role = ROLE_FIELD_SIDE;
  field.comm_type = COMM_FILES;
  field.in_name = _strdup(".to_field");
  std::vector<std::string> lines;
  std::atomic<bool> done{false};
  testing::internal::CaptureStderr();
  std::thread reader([&] {
    while (char* line = ReadItem(field_link, &field, "\n", nullptr, -1)) lines.push_back(line);
    done = true;
  });
  PlatformSleep(300);  // lets the reader poll while the file is held
  EXPECT_FALSE(done);
  PlatformReleaseSemaphore(go);
  reader.join();
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "field - warning - the end of file reached!\n");
  EXPECT_EQ(lines, (std::vector<std::string>{"first half", "second half"}));
  EXPECT_TRUE(WaitUntilEnded(stranger));
  CloseInput(&field);
  ReleaseConnectionStrings(&field);
  PlatformCloseSemaphore(ready);
  PlatformCloseSemaphore(go);
}

// Binary data crosses two transfer files (master to echo_field, and back) unchanged, with the
// bytes a text stream would change: LF, CR, CR LF, 0x1A and 0x00, also at the edges of the
// 80-byte pieces. The master's file holds exactly the encoded bytes.
TEST_F(WindowsLink, BinaryDataKeepsEveryByte) {
  WriteEchoEnvironment("communication type: files\nbinary data: on\n");
  ASSERT_EQ(CMAddProcess(link, "field.e"), 0);
  struct Case {
    const char* name;
    int element_size;
    std::string data;
  };
  std::string every_byte;
  for (int round = 0; round < 3; ++round) {
    for (int value = 0; value < 256; ++value) every_byte += static_cast<char>(value);
  }
  std::string awkward;
  for (int i = 0; i < 100; ++i) awkward += std::string("\r\n\x1a\x00\n\r", 6).substr(0, 1 + i % 6);
  const Case cases[] = {
      {"every byte value, as a literal", 1, every_byte},
      {"line ends, end-of-file marks and zeros", 1, awkward},
      {"runs of them", 4,
       std::string(400, '\x1a') + std::string(400, '\n') + std::string(400, '\r') +
           std::string(400, '\0')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int count = static_cast<int>(c.data.size()) / c.element_size;
    const std::string announcement =
        "binary " + std::to_string(c.element_size) + " " + std::to_string(count) + "\n";
    ASSERT_EQ(CMBeginTransmission(link), 1);
    EXPECT_EQ(CMSendString(link, 0, announcement.c_str()), 0);
    EXPECT_EQ(CMSendBinary(link, 0, c.data.data(), c.element_size, count), 0);
    ASSERT_EQ(CMEndTransmission(link, 0), 1);

    std::vector<unsigned char> encoded(2 * c.data.size());
    encoded.resize(EncodeBinary(c.data.data(), c.element_size, count, encoded.data()));
    const std::uint32_t length = static_cast<std::uint32_t>(encoded.size());
    std::string file = announcement;
    for (int shift = 0; shift < 32; shift += 8) file += static_cast<char>((length >> shift) & 0xFF);
    file.append(encoded.begin(), encoded.end());
    file += "Control: 5 0\n";
    EXPECT_EQ(ReadWhole(link.field_table[0].out_name), file);

    std::string back(c.data.size(), '?');
    EXPECT_EQ(CMGetBinary(link, 0, back.data(), c.element_size, count), count);
    EXPECT_EQ(back, c.data);
  }
}

// A master that writes through a Windows text stream ends its lines with CR LF; the field
// reads them as lines all the same.
TEST_F(WindowsLink, FieldReadsLinesOfATextModeMaster) {
  WriteEchoEnvironment("communication type: files\nstrings only: on\n");
  ASSERT_EQ(CMAddProcess(link, "field.e"), 0);
  ASSERT_EQ(CMBeginTransmission(link), 1);
  env_field& record = link.field_table[0];
  std::fclose(record.out_fp);
  record.out_fp = std::fopen(record.out_name, "w");  // a text stream, as such a master has
  ASSERT_NE(record.out_fp, nullptr);
  EXPECT_EQ(CMSendString(link, 0, "from a text stream\n"), 0);
  const std::string out_name = record.out_name;
  ASSERT_EQ(CMEndTransmission(link, 0), 1);
  EXPECT_EQ(ReadWhole(out_name), "from a text stream\r\nControl: 5 0\r\n");

  char buffer[64];
  ASSERT_EQ(CMGetString(link, 0, buffer, sizeof buffer), 1);
  EXPECT_STREQ(buffer, "echo from a text stream");
  EXPECT_EQ(CMGetString(link, 0, buffer, sizeof buffer), 0);
}

}  // namespace

}  // namespace lumvera
