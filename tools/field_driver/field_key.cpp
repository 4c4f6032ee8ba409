// Claiming a free semaphore key for the field of this run.
#include "tools/field_driver/field_key.h"

#include <fcntl.h>
#include <semaphore.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "comm/comm_master.h"

namespace lumvera {

namespace {

constexpr int KEY_ATTEMPTS = 8;

bool SemaphoreNameExists(const std::string& name) {
  sem_t* semaphore = sem_open(name.c_str(), 0);
  if (semaphore != SEM_FAILED) {
    sem_close(semaphore);
    return true;
  }
  return errno != ENOENT;  // there, but not ours to open
}

// One lock file per user, one byte of it per key: a byte lock needs no file per key,
// and the system drops it when the process ends, however it ends. -1 when the key's
// byte is locked by another run; the file when the lock is ours.
int LockKey(std::int32_t key) {
  const char* base = std::getenv("TMPDIR");
  std::string path = (base != nullptr && *base != '\0') ? base : "/tmp";
  path += "/lumvera-run-keys-" + std::to_string(getuid()) + ".lock";
  int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return -2;  // no lock file: the semaphore check alone must do
  struct flock lock {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  lock.l_start = key;
  lock.l_len = 1;
  if (fcntl(fd, F_SETLK, &lock) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

}  // namespace

bool FieldKeySemaphoreExists(std::int32_t key) {
  const std::string number = std::to_string(key);
  return SemaphoreNameExists("/a" + number) || SemaphoreNameExists("/b" + number);
}

bool ClaimFieldKey(std::string& error) {
  for (int attempt = 0; attempt < KEY_ATTEMPTS; ++attempt) {
    const std::int32_t key = CMFieldKey(0, static_cast<long>(getpid()));
    // Key 0 would make the field confirm its start on our standard output.
    int fd = key != 0 ? LockKey(key) : -1;
    // The file stays open while the process lives: closing it would drop the lock.
    if (fd != -1 && !FieldKeySemaphoreExists(key)) return true;
    if (fd >= 0) close(fd);
    // Another process id gives another key: go on in a child.
    std::fflush(stdout);
    std::fflush(stderr);
    pid_t child = fork();
    if (child < 0) {
      error = std::string("cannot start a process for a free semaphore key (") +
              std::strerror(errno) + ")";
      return false;
    }
    if (child == 0) continue;
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    std::_Exit(WIFEXITED(status) ? WEXITSTATUS(status) : 1);
  }
  error = "no free semaphore key for the field (are many runs going on?)";
  return false;
}

}  // namespace lumvera
