// The OS layer on POSIX systems: named semaphores, flock-guarded transfer files,
// posix_spawn without a shell, and the process checks behind the dead-peer waits.
#include <errno.h>
#include <fcntl.h>
#include <semaphore.h>
#include <signal.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/platform.h"

extern char** environ;

namespace lumvera {

namespace {

// How long one slice of a watched wait lasts before the peer is asked about.
constexpr long WAIT_SLICE_NANOSECONDS = 150L * 1000L * 1000L;

pid_t remembered_parent = 0;

void MakeOsName(char* buffer, std::size_t size, const char* name) {
  std::snprintf(buffer, size, "/%s", name);
}

// Waits once for at most one slice; 1 taken, 0 timed out, -1 failed.
int WaitOneSlice(sem_t* sem) {
  timespec deadline{};
  clock_gettime(CLOCK_REALTIME, &deadline);
  deadline.tv_nsec += WAIT_SLICE_NANOSECONDS;
  if (deadline.tv_nsec >= 1000000000L) {
    deadline.tv_sec += 1;
    deadline.tv_nsec -= 1000000000L;
  }
  while (sem_timedwait(sem, &deadline) != 0) {
    if (errno == ETIMEDOUT) return 0;
    if (errno != EINTR) return -1;
  }
  return 1;
}

// A process that has ended but is not yet reaped still answers kill(); on Linux
// its state letter tells.
bool IsZombie(long process_id) {
#if defined(__linux__)
  char path[64];
  std::snprintf(path, sizeof path, "/proc/%ld/stat", process_id);
  std::FILE* stat = std::fopen(path, "r");
  if (stat == nullptr) return false;
  char text[512];
  std::size_t length = std::fread(text, 1, sizeof text - 1, stat);
  std::fclose(stat);
  text[length] = '\0';
  const char* close = std::strrchr(text, ')');
  return close != nullptr && close[1] == ' ' && (close[2] == 'Z' || close[2] == 'X');
#else
  (void)process_id;
  return false;
#endif
}

// Splits at blanks and tabs; a pair of double quotes groups blanks into a word.
std::vector<std::string> SplitCommandLine(const char* command_line) {
  std::vector<std::string> words;
  std::string word;
  bool in_word = false;
  bool quoted = false;
  for (const char* c = command_line; *c != '\0'; ++c) {
    if (*c == '"') {
      quoted = !quoted;
      in_word = true;
    } else if (!quoted && (*c == ' ' || *c == '\t' || *c == '\n' || *c == '\r')) {
      if (in_word) words.push_back(word);
      word.clear();
      in_word = false;
    } else {
      word += *c;
      in_word = true;
    }
  }
  if (in_word) words.push_back(word);
  return words;
}

}  // namespace

struct PlatformSemaphore {
  sem_t* sem;
  bool owner;  // created here: the name is removed when closing
  char os_name[256];
};

PlatformSemaphore* PlatformCreateSemaphore(const char* name, int initial_count) {
  if (name == nullptr) return nullptr;
  auto* semaphore = new PlatformSemaphore{};
  MakeOsName(semaphore->os_name, sizeof semaphore->os_name, name);
  // A run that crashed must not hand its count to this one.
  sem_unlink(semaphore->os_name);
  semaphore->sem = sem_open(semaphore->os_name, O_CREAT | O_EXCL, 0600,
                            static_cast<unsigned>(initial_count > 0 ? 1 : 0));
  if (semaphore->sem == SEM_FAILED) {
    delete semaphore;
    return nullptr;
  }
  semaphore->owner = true;
  return semaphore;
}

PlatformSemaphore* PlatformOpenSemaphore(const char* name) {
  if (name == nullptr) return nullptr;
  auto* semaphore = new PlatformSemaphore{};
  MakeOsName(semaphore->os_name, sizeof semaphore->os_name, name);
  semaphore->sem = sem_open(semaphore->os_name, 0);
  if (semaphore->sem == SEM_FAILED) {
    delete semaphore;
    return nullptr;
  }
  semaphore->owner = false;
  return semaphore;
}

int PlatformWaitSemaphore(PlatformSemaphore* semaphore, PlatformPeerCheck peer_alive,
                          void* context) {
  if (semaphore == nullptr) return 0;
  if (peer_alive == nullptr) {
    while (sem_wait(semaphore->sem) != 0) {
      if (errno != EINTR) return 0;
    }
    return 1;
  }
  for (;;) {
    int taken = WaitOneSlice(semaphore->sem);
    if (taken != 0) return taken > 0 ? 1 : 0;
    if (!peer_alive(context)) {
      // The peer may have released the count just before it ended.
      return PlatformTryWaitSemaphore(semaphore);
    }
  }
}

int PlatformTryWaitSemaphore(PlatformSemaphore* semaphore) {
  if (semaphore == nullptr) return 0;
  while (sem_trywait(semaphore->sem) != 0) {
    if (errno != EINTR) return 0;
  }
  return 1;
}

int PlatformSemaphoreCount(PlatformSemaphore* semaphore) {
  int value = 0;
  if (semaphore == nullptr || sem_getvalue(semaphore->sem, &value) != 0) return -1;
  return value > 0 ? value : 0;  // some systems give waiters as a negative count
}

void PlatformReleaseSemaphore(PlatformSemaphore* semaphore) {
  if (semaphore == nullptr) return;
  int value = 0;
  if (sem_getvalue(semaphore->sem, &value) == 0 && value >= 1) return;
  sem_post(semaphore->sem);
}

void PlatformCloseSemaphore(PlatformSemaphore* semaphore) {
  if (semaphore == nullptr) return;
  sem_close(semaphore->sem);
  if (semaphore->owner) sem_unlink(semaphore->os_name);
  delete semaphore;
}

std::FILE* PlatformCreateTransferFile(const char* name) {
  if (name == nullptr) return nullptr;
  // Locked before it is emptied, so a probing reader never takes a half-written file
  // for a finished one; close-on-exec keeps started processes from sharing the lock.
  int fd = open(name, O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0) return nullptr;
  while (flock(fd, LOCK_EX) != 0) {
    if (errno != EINTR) {
      close(fd);
      return nullptr;
    }
  }
  if (ftruncate(fd, 0) != 0) {
    close(fd);
    return nullptr;
  }
  std::FILE* stream = fdopen(fd, "w");
  if (stream == nullptr) close(fd);
  return stream;
}

int PlatformTransferFileReady(const char* name) {
  if (name == nullptr) return 0;
  int fd = open(name, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return 0;
  int unlocked = flock(fd, LOCK_EX | LOCK_NB) == 0;
  if (unlocked) flock(fd, LOCK_UN);
  close(fd);
  return unlocked;
}

int PlatformReplaceFile(const char* from, const char* to) {
  if (from == nullptr || to == nullptr) {
    errno = EINVAL;
    return 0;
  }
  return std::rename(from, to) == 0;
}

void PlatformSleep(int milliseconds) {
  if (milliseconds <= 0) return;
  timespec remaining{milliseconds / 1000, (milliseconds % 1000) * 1000000L};
  while (nanosleep(&remaining, &remaining) != 0 && errno == EINTR) {
  }
}

long PlatformProcessId() { return static_cast<long>(getpid()); }

long PlatformStartProcess(const char* command_line) {
  if (command_line == nullptr) return -1;
  std::vector<std::string> words = SplitCommandLine(command_line);
  if (words.empty()) return -1;
  std::vector<char*> arguments;
  for (std::string& word : words) arguments.push_back(word.data());
  arguments.push_back(nullptr);
  pid_t child = 0;
  if (posix_spawnp(&child, arguments[0], nullptr, nullptr, arguments.data(), environ) != 0) {
    return -1;
  }
  return static_cast<long>(child);
}

int PlatformProcessRunning(long process_id) {
  if (process_id <= 0) return 0;
  int status = 0;
  pid_t result = waitpid(static_cast<pid_t>(process_id), &status, WNOHANG);
  if (result == static_cast<pid_t>(process_id)) return 0;
  if (result == 0) return 1;
  // Not a child of ours: ask whether the id still names a live process.
  if (kill(static_cast<pid_t>(process_id), 0) != 0 && errno != EPERM) return 0;
  return IsZombie(process_id) ? 0 : 1;
}

void PlatformRememberParent() { remembered_parent = getppid(); }

int PlatformParentChanged() {
  return remembered_parent != 0 && getppid() != remembered_parent ? 1 : 0;
}

void PlatformIgnoreBrokenPipe() { signal(SIGPIPE, SIG_IGN); }

}  // namespace lumvera
