// Tests of the OS layer on Windows with real kernel semaphores, exclusively opened files
// and processes; the other process is the helper program win_probe.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/platform.h"

namespace lumvera {

namespace {

const std::string PROBE = WIN_PROBE;

// Unique per test process, so parallel test runs never share a name or a file.
std::string UniqueName(const char* stem) {
  return std::string(stem) + "pw" + std::to_string(GetCurrentProcessId());
}

std::string TempPath(const char* stem) {
  return std::string(LUMVERA_BINARY_DIR) + "/" + UniqueName(stem);
}

std::string ReadWhole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Waits for a started process to end; bounded so a fault fails instead of hanging.
bool WaitUntilEnded(long process_id) {
  for (int i = 0; i < 2000; ++i) {
    if (!PlatformProcessRunning(process_id)) return true;
    PlatformSleep(10);
  }
  return false;
}

// Starts the probe with the given arguments, keeping a handle so that its exit code can
// be read however soon it ends.
HANDLE StartProbe(const std::string& arguments) {
  std::string line = "\"" + PROBE + "\" " + arguments;
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                      &process)) {
    return nullptr;
  }
  CloseHandle(process.hThread);
  return process.hProcess;
}

// The exit code once the process has ended (bounded), and the handle closed.
DWORD ExitCode(HANDLE process) {
  DWORD code = 0xFFFFFFFF;
  if (WaitForSingleObject(process, 20000) == WAIT_OBJECT_0) GetExitCodeProcess(process, &code);
  CloseHandle(process);
  return code;
}

int NeverAlive(void*) { return 0; }

int CountingAlive(void* calls) {
  ++*static_cast<int*>(calls);
  return 1;
}

TEST(PlatformSemaphore, CountsUpToOneAndIsSharedByName) {
  std::string name = UniqueName("s");
  PlatformSemaphore* created = PlatformCreateSemaphore(name.c_str(), 0);
  ASSERT_NE(created, nullptr);
  PlatformSemaphore* opened = PlatformOpenSemaphore(name.c_str());
  ASSERT_NE(opened, nullptr);

  EXPECT_EQ(PlatformTryWaitSemaphore(opened), 0);
  PlatformReleaseSemaphore(created);
  PlatformReleaseSemaphore(created);  // the maximum is 1: this one is lost
  EXPECT_EQ(PlatformTryWaitSemaphore(opened), 1);
  EXPECT_EQ(PlatformTryWaitSemaphore(opened), 0);

  PlatformReleaseSemaphore(opened);
  EXPECT_EQ(PlatformWaitSemaphore(created, nullptr, nullptr), 1);

  PlatformCloseSemaphore(opened);
  PlatformCloseSemaphore(created);
  // The last handle took the name with it.
  EXPECT_EQ(PlatformOpenSemaphore(name.c_str()), nullptr);
}

// Windows cannot remove a name another process still holds; creating it again must still
// give the count asked for.
TEST(PlatformSemaphore, CreateSetsTheCountOfASemaphoreStillHeld) {
  struct Case {
    int leftover;
    int asked;
  };
  const Case cases[] = {{1, 0}, {0, 1}, {1, 1}, {0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.leftover) + " then " + std::to_string(c.asked));
    std::string name = UniqueName("l") + std::to_string(c.leftover) + std::to_string(c.asked);
    PlatformSemaphore* leftover = PlatformCreateSemaphore(name.c_str(), c.leftover);
    ASSERT_NE(leftover, nullptr);
    PlatformSemaphore* fresh = PlatformCreateSemaphore(name.c_str(), c.asked);
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(PlatformTryWaitSemaphore(fresh), c.asked);
    EXPECT_EQ(PlatformTryWaitSemaphore(fresh), 0);
    PlatformCloseSemaphore(fresh);
    PlatformCloseSemaphore(leftover);
  }
}

TEST(PlatformSemaphore, OpenFailsWithoutCreatorAndNullIsHarmless) {
  EXPECT_EQ(PlatformOpenSemaphore(UniqueName("none").c_str()), nullptr);
  EXPECT_EQ(PlatformOpenSemaphore(nullptr), nullptr);
  EXPECT_EQ(PlatformCreateSemaphore(nullptr, 0), nullptr);
  EXPECT_EQ(PlatformWaitSemaphore(nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(PlatformTryWaitSemaphore(nullptr), 0);
  PlatformReleaseSemaphore(nullptr);
  PlatformCloseSemaphore(nullptr);
}

TEST(PlatformSemaphore, WatchedWaitGivesUpWhenThePeerIsGone) {
  std::string name = UniqueName("w");
  PlatformSemaphore* semaphore = PlatformCreateSemaphore(name.c_str(), 0);
  ASSERT_NE(semaphore, nullptr);
  EXPECT_EQ(PlatformWaitSemaphore(semaphore, NeverAlive, nullptr), 0);
  // A count released just before the peer ended is still taken.
  PlatformReleaseSemaphore(semaphore);
  EXPECT_EQ(PlatformWaitSemaphore(semaphore, NeverAlive, nullptr), 1);
  PlatformCloseSemaphore(semaphore);
}

// The count comes from another process, released after the waiter has asked about its
// peer at least once.
TEST(PlatformSemaphore, WatchedWaitTakesACountFromAnotherProcess) {
  std::string name = UniqueName("r");
  PlatformSemaphore* semaphore = PlatformCreateSemaphore(name.c_str(), 0);
  ASSERT_NE(semaphore, nullptr);
  HANDLE child = StartProbe("release " + name + " 500");
  ASSERT_NE(child, nullptr);
  int calls = 0;
  EXPECT_EQ(PlatformWaitSemaphore(semaphore, CountingAlive, &calls), 1);
  EXPECT_GT(calls, 0);
  EXPECT_EQ(ExitCode(child), 0u);
  PlatformCloseSemaphore(semaphore);
}

TEST(PlatformTransferFile, ProbeSucceedsOnlyOnAFinishedFile) {
  std::string path = TempPath("probe");
  std::remove(path.c_str());
  EXPECT_EQ(PlatformTransferFileReady(path.c_str()), 0);

  {
    std::ofstream old(path);
    old << "old contents that must go\n";
  }
  std::FILE* file = PlatformCreateTransferFile(path.c_str());
  ASSERT_NE(file, nullptr);
  std::fputs("line\n", file);
  EXPECT_EQ(PlatformTransferFileReady(path.c_str()), 0);
  std::fclose(file);
  EXPECT_EQ(PlatformTransferFileReady(path.c_str()), 1);
  EXPECT_EQ(PlatformTransferFileReady(path.c_str()), 1);  // the probe leaves nothing open
  EXPECT_EQ(ReadWhole(path), "line\n");
  std::remove(path.c_str());

  EXPECT_EQ(PlatformCreateTransferFile(nullptr), nullptr);
  EXPECT_EQ(PlatformTransferFileReady(nullptr), 0);
  EXPECT_EQ(PlatformCreateTransferFile("Q:/nonexistent-directory/x"), nullptr);
}

// Another process holds the file while it writes: the probe says no until it has closed
// it, and what is then read is the whole file.
TEST(PlatformTransferFile, ProbeWaitsForAnotherProcessToFinishTheFile) {
  std::string path = TempPath("held");
  std::string ready_name = UniqueName("hr");
  std::string go_name = UniqueName("hg");
  std::remove(path.c_str());
  PlatformSemaphore* ready = PlatformCreateSemaphore(ready_name.c_str(), 0);
  PlatformSemaphore* go = PlatformCreateSemaphore(go_name.c_str(), 0);
  ASSERT_NE(ready, nullptr);
  ASSERT_NE(go, nullptr);
  HANDLE holder = StartProbe("hold \"" + path + "\" " + ready_name + " " + go_name);
  ASSERT_NE(holder, nullptr);
  ASSERT_EQ(PlatformWaitSemaphore(ready, nullptr, nullptr), 1);

  EXPECT_EQ(PlatformTransferFileReady(path.c_str()), 0);
  // Not even a plain read may open it while it is held.
  EXPECT_EQ(std::fopen(path.c_str(), "rb"), nullptr);
  PlatformReleaseSemaphore(go);
  EXPECT_EQ(ExitCode(holder), 0u);
  EXPECT_EQ(PlatformTransferFileReady(path.c_str()), 1);
  EXPECT_EQ(ReadWhole(path), "first half\nsecond half\n");

  std::remove(path.c_str());
  PlatformCloseSemaphore(ready);
  PlatformCloseSemaphore(go);
}

// The bytes of a transfer file are those written: no CR before a newline, nothing lost at
// a 0x1A or a 0x00. The files of a link are then the same as on POSIX.
TEST(PlatformTransferFile, BytesGoOutUnchanged) {
  std::string path = TempPath("bytes");
  std::string bytes = "a\nb\r\nc\rd";
  bytes += '\x1a';
  bytes += '\0';
  bytes += "e\n\n\r";
  for (int value = 0; value < 256; ++value) bytes += static_cast<char>(value);
  std::FILE* file = PlatformCreateTransferFile(path.c_str());
  ASSERT_NE(file, nullptr);
  ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), file), bytes.size());
  std::fclose(file);
  EXPECT_EQ(ReadWhole(path), bytes);
  std::remove(path.c_str());
}

// No shell: the words reach the program as its arguments, grouped by double quotes, and
// the characters a shell would act on are plain words.
TEST(PlatformProcess, CommandLineReachesTheProgramWithoutAShell) {
  std::string out = TempPath("args");
  std::string redirected = TempPath("redirected");
  std::remove(out.c_str());
  std::remove(redirected.c_str());
  std::string command = PROBE + " args \"" + out + "\"  \"b c\"  d\"e f\"g & > " + redirected +
                        " | %PATH% -e field.e";
  long child = PlatformStartProcess(command.c_str());
  ASSERT_GT(child, 0);
  EXPECT_TRUE(WaitUntilEnded(child));
  EXPECT_EQ(ReadWhole(out), "9\nb c\nde fg\n&\n>\n" + redirected + "\n|\n%PATH%\n-e\nfield.e\n");
  EXPECT_EQ(ReadWhole(redirected), "");
  std::remove(out.c_str());
}

TEST(PlatformProcess, StartFailures) {
  EXPECT_EQ(PlatformStartProcess(nullptr), -1);
  EXPECT_EQ(PlatformStartProcess(""), -1);
  EXPECT_EQ(PlatformStartProcess("Q:/nonexistent-directory/program.exe arg"), -1);
}

TEST(PlatformProcess, RunningUntilEndedOrKilled) {
  std::string name = UniqueName("k");
  PlatformSemaphore* never = PlatformCreateSemaphore(name.c_str(), 0);
  ASSERT_NE(never, nullptr);
  long child = PlatformStartProcess((PROBE + " wait " + name).c_str());
  ASSERT_GT(child, 0);
  EXPECT_EQ(PlatformProcessRunning(child), 1);
  HANDLE process = OpenProcess(PROCESS_TERMINATE, FALSE, static_cast<DWORD>(child));
  ASSERT_NE(process, nullptr);
  TerminateProcess(process, 9);
  CloseHandle(process);
  EXPECT_TRUE(WaitUntilEnded(child));
  EXPECT_EQ(PlatformProcessRunning(child), 0);

  // One that ends by itself.
  child = PlatformStartProcess((PROBE + " wait " + name).c_str());
  ASSERT_GT(child, 0);
  PlatformReleaseSemaphore(never);
  EXPECT_TRUE(WaitUntilEnded(child));

  EXPECT_EQ(PlatformProcessRunning(PlatformProcessId()), 1);
  EXPECT_EQ(PlatformProcessRunning(0), 0);
  EXPECT_EQ(PlatformProcessRunning(-5), 0);
  PlatformCloseSemaphore(never);
}

// A probe starts a watcher and ends; the watcher sees its parent unchanged at first and
// gone later.
TEST(PlatformProcess, ParentChangeIsSeenWhenTheParentEnds) {
  std::string out = TempPath("orphan");
  std::string ready_name = UniqueName("o");
  std::remove(out.c_str());
  PlatformSemaphore* ready = PlatformCreateSemaphore(ready_name.c_str(), 0);
  ASSERT_NE(ready, nullptr);
  HANDLE parent = StartProbe("orphan \"" + PROBE + "\" \"" + out + "\" " + ready_name);
  ASSERT_NE(parent, nullptr);
  EXPECT_EQ(ExitCode(parent), 0u);
  std::string verdict;
  for (int i = 0; i < 2000 && verdict.empty(); ++i) {
    PlatformSleep(10);
    verdict = ReadWhole(out);
  }
  EXPECT_EQ(verdict, "1 1\n");
  std::remove(out.c_str());
  PlatformCloseSemaphore(ready);
}

}  // namespace

}  // namespace lumvera
