// Tests of the OS layer with real semaphores, files and processes.
#include "platform/platform.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#if defined(__linux__)
#include <sys/prctl.h>
#endif

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace lumvera {

namespace {

// Unique per test process, so parallel test runs never share a semaphore.
std::string UniqueName(const char* stem) {
  // Names get a leading slash on POSIX, so stem "s" in process 4242 gives "spt4242", opened as
  // "/spt4242".
  return std::string(stem) + "pt" + std::to_string(getpid());
}

std::string TempPath(const char* stem) {
  return std::string(LUMVERA_BINARY_DIR) + "/" + stem + std::to_string(getpid());
}

std::string ReadWhole(const std::string& path) {
  // A missing file reads as an empty string, which lets the test loops tell "not yet written" from
  // content.
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Waits for a started process to end; bounded so a fault fails instead of hanging.
bool WaitUntilEnded(long process_id) {
  // 1000 tries of 10 ms bound the wait at about ten seconds.
  for (int i = 0; i < 1000; ++i) {
    // For a child of this process the check reaps it with waitpid, so an ended child stops
    // counting as running.
    if (!PlatformProcessRunning(process_id)) return true;
    PlatformSleep(10);
  }
  return false;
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

  // Created with count 0, so there is nothing to take.
  EXPECT_EQ(PlatformTryWaitSemaphore(opened), 0);
  PlatformReleaseSemaphore(created);
  PlatformReleaseSemaphore(created);  // the maximum is 1: this one is lost
#if defined(_WIN32)
  EXPECT_EQ(PlatformSemaphoreCount(opened), -1);  // Windows cannot tell
#else
  // Both handles name one semaphore, so the count released through one is seen through the other.
  EXPECT_EQ(PlatformSemaphoreCount(opened), 1);
#endif
  EXPECT_EQ(PlatformTryWaitSemaphore(opened), 1);
  EXPECT_EQ(PlatformTryWaitSemaphore(opened), 0);
#if !defined(_WIN32)
  EXPECT_EQ(PlatformSemaphoreCount(created), 0);
#endif
  EXPECT_EQ(PlatformSemaphoreCount(nullptr), -1);

  PlatformReleaseSemaphore(opened);
  // With no peer check this is a plain blocking sem_wait.
  EXPECT_EQ(PlatformWaitSemaphore(created, nullptr, nullptr), 1);

  PlatformCloseSemaphore(opened);
  // Only the creator's close unlinks the name.
  PlatformCloseSemaphore(created);
  // The creator removed the name.
  EXPECT_EQ(PlatformOpenSemaphore(name.c_str()), nullptr);
}

TEST(PlatformSemaphore, CreateDropsALeftoverCount) {
  std::string name = UniqueName("l");
  PlatformSemaphore* leftover = PlatformCreateSemaphore(name.c_str(), 1);
  ASSERT_NE(leftover, nullptr);
  // The second create unlinks the name first, so it gets a new semaphore with count 0, while the
  // leftover keeps its count of 1.
  PlatformSemaphore* fresh = PlatformCreateSemaphore(name.c_str(), 0);
  ASSERT_NE(fresh, nullptr);
  // Opening by name reaches the newest semaphore, not the leftover.
  PlatformSemaphore* opened = PlatformOpenSemaphore(name.c_str());
  ASSERT_NE(opened, nullptr);
  EXPECT_EQ(PlatformTryWaitSemaphore(opened), 0);
  PlatformCloseSemaphore(opened);
  PlatformCloseSemaphore(fresh);
  PlatformCloseSemaphore(leftover);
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
  // The first 150 ms slice times out, the peer check fails, and the final try-wait finds no count.
  EXPECT_EQ(PlatformWaitSemaphore(semaphore, NeverAlive, nullptr), 0);
  // A count released just before the peer ended is still taken.
  PlatformReleaseSemaphore(semaphore);
  EXPECT_EQ(PlatformWaitSemaphore(semaphore, NeverAlive, nullptr), 1);
  PlatformCloseSemaphore(semaphore);
}

TEST(PlatformSemaphore, WatchedWaitKeepsWaitingForALivePeer) {
  std::string name = UniqueName("r");
  PlatformSemaphore* semaphore = PlatformCreateSemaphore(name.c_str(), 0);
  ASSERT_NE(semaphore, nullptr);
  // Each side has its own sem_t from its own open of the name.
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    PlatformSemaphore* opened = PlatformOpenSemaphore(name.c_str());
    PlatformSleep(500);  // long enough for the waiter to ask about its peer
    PlatformReleaseSemaphore(opened);
    _exit(0);
  }
  int calls = 0;
  // A 500 ms delay over 150 ms slices gives about three timeouts, each calling CountingAlive,
  // before the count arrives.
  EXPECT_EQ(PlatformWaitSemaphore(semaphore, CountingAlive, &calls), 1);
  EXPECT_GT(calls, 0);
  int status = 0;
  // Reaps the forked child so it does not stay a zombie.
  waitpid(child, &status, 0);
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
  // The old contents are truncated only after the exclusive lock is held.
  std::FILE* file = PlatformCreateTransferFile(path.c_str());
  ASSERT_NE(file, nullptr);
  std::fputs("line\n", file);
  // flock locks belong to each open file description, so the probe's own open conflicts with the
  // writer's lock even within one process.
  EXPECT_EQ(PlatformTransferFileReady(path.c_str()), 0);
  std::fclose(file);
  // Closing the stream closes the descriptor and so drops the lock.
  EXPECT_EQ(PlatformTransferFileReady(path.c_str()), 1);
  EXPECT_EQ(PlatformTransferFileReady(path.c_str()), 1);  // the probe leaves no lock
  EXPECT_EQ(ReadWhole(path), "line\n");
  std::remove(path.c_str());

  EXPECT_EQ(PlatformCreateTransferFile(nullptr), nullptr);
  EXPECT_EQ(PlatformTransferFileReady(nullptr), 0);
  EXPECT_EQ(PlatformCreateTransferFile("/nonexistent-directory/x"), nullptr);
}

TEST(PlatformProcess, CommandLineIsSplitAtBlanksWithQuotesGrouping) {
  std::string out = TempPath("spawn");
  std::remove(out.c_str());
  // $0 is x, so the count shows how the rest was grouped: "b c" and d"e f"g are one
  // word each.
  std::string command = "/bin/sh -c \"echo $# $1 $2 > " + out + "\"  x \"b c\"  d\"e f\"g";
  long child = PlatformStartProcess(command.c_str());
  ASSERT_GT(child, 0);
  ASSERT_TRUE(WaitUntilEnded(child));
  EXPECT_EQ(ReadWhole(out), "2 b c de fg\n");
  std::remove(out.c_str());
}

TEST(PlatformProcess, StartFailures) {
  EXPECT_EQ(PlatformStartProcess(nullptr), -1);
  // Blanks alone split into no words, so nothing is spawned.
  EXPECT_EQ(PlatformStartProcess(" \t "), -1);
  EXPECT_EQ(PlatformStartProcess("/nonexistent-directory/program arg"), -1);
}

TEST(PlatformProcess, RunningUntilEndedOrKilled) {
  long child = PlatformStartProcess("sleep 30");
  ASSERT_GT(child, 0);
  EXPECT_EQ(PlatformProcessRunning(child), 1);
  kill(static_cast<pid_t>(child), SIGKILL);
  EXPECT_TRUE(WaitUntilEnded(child));
  // Once reaped, waitpid fails and kill reports no such process, giving 0.
  EXPECT_EQ(PlatformProcessRunning(child), 0);

  // This process is not its own child: waitpid fails, kill(self, 0) succeeds and it is not a
  // zombie.
  EXPECT_EQ(PlatformProcessRunning(PlatformProcessId()), 1);
  // Ids of zero or below are refused before waitpid, which would read them as process groups.
  EXPECT_EQ(PlatformProcessRunning(0), 0);
  EXPECT_EQ(PlatformProcessRunning(-5), 0);
}

#if defined(__linux__)
TEST(PlatformProcess, ParentChangeIsSeenWhenTheParentEnds) {
  // This process adopts the orphan, so it can collect its verdict.
  ASSERT_EQ(prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
  // The pipe lets the grandchild tell the middle process that it has remembered its parent.
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  pid_t parent = fork();
  ASSERT_GE(parent, 0);
  if (parent == 0) {
    pid_t grandchild = fork();
    if (grandchild == 0) {
      PlatformRememberParent();
      int unchanged = PlatformParentChanged() == 0;
      char byte = 1;
      if (write(ready[1], &byte, 1) != 1) _exit(3);
      // Polls for about ten seconds until the middle process's exit reparents it to this
      // subreaper.
      for (int i = 0; i < 1000 && !PlatformParentChanged(); ++i) PlatformSleep(10);
      _exit(unchanged && PlatformParentChanged() ? 0 : 2);
    }
    char byte = 0;
    // The middle process must not end before the grandchild remembers it, or the grandchild would
    // remember the subreaper and never see a change.
    if (read(ready[0], &byte, 1) != 1) _exit(4);
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(parent, &status, 0), parent);
  // The orphan was adopted by this process, so wait returns it with the grandchild's exit status:
  // 0 only if the parent was first unchanged and later changed.
  pid_t orphan = wait(&status);
  ASSERT_GT(orphan, 0);
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  close(ready[0]);
  close(ready[1]);
}
#endif

}  // namespace

}  // namespace lumvera
