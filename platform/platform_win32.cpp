// The OS layer on Windows: kernel semaphores, exclusively opened transfer files,
// CreateProcessA, and the process checks behind the dead-peer waits.
#include "platform/platform.h"

// windows.h must come before the other Windows headers.
// clang-format off
#include <windows.h>
#include <tlhelp32.h>
// clang-format on

#include <fcntl.h>
#include <io.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace lumvera {

namespace {

// How long one slice of a watched wait lasts before the peer is asked about.
constexpr DWORD WAIT_SLICE_MILLISECONDS = 150;

HANDLE remembered_parent = nullptr;

DWORD ParentProcessId() {
  DWORD self = GetCurrentProcessId();
  DWORD parent = 0;
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return 0;
  PROCESSENTRY32 entry;
  entry.dwSize = sizeof entry;
  for (BOOL more = Process32First(snapshot, &entry); more; more = Process32Next(snapshot, &entry)) {
    if (entry.th32ProcessID == self) {
      parent = entry.th32ParentProcessID;
      break;
    }
  }
  CloseHandle(snapshot);
  return parent;
}

}  // namespace

struct PlatformSemaphore {
  HANDLE handle;
};

PlatformSemaphore* PlatformCreateSemaphore(const char* name, int initial_count) {
  if (name == nullptr) return nullptr;
  const LONG count = initial_count > 0 ? 1 : 0;
  HANDLE handle = CreateSemaphoreA(nullptr, count, 1, name);
  if (handle == nullptr) return nullptr;
  // A name still held by another process (a field of an earlier run that has not ended)
  // gives that semaphore, with its count: bring the count to the one asked for, as a
  // fresh semaphore would have it.
  if (GetLastError() == ERROR_ALREADY_EXISTS) {
    while (WaitForSingleObject(handle, 0) == WAIT_OBJECT_0) {
    }
    if (count > 0) ReleaseSemaphore(handle, count, nullptr);
  }
  return new PlatformSemaphore{handle};
}

PlatformSemaphore* PlatformOpenSemaphore(const char* name) {
  if (name == nullptr) return nullptr;
  HANDLE handle = OpenSemaphoreA(SEMAPHORE_ALL_ACCESS, TRUE, name);
  if (handle == nullptr) return nullptr;
  return new PlatformSemaphore{handle};
}

int PlatformWaitSemaphore(PlatformSemaphore* semaphore, PlatformPeerCheck peer_alive,
                          void* context) {
  if (semaphore == nullptr) return 0;
  if (peer_alive == nullptr) {
    return WaitForSingleObject(semaphore->handle, INFINITE) == WAIT_OBJECT_0 ? 1 : 0;
  }
  for (;;) {
    DWORD result = WaitForSingleObject(semaphore->handle, WAIT_SLICE_MILLISECONDS);
    if (result == WAIT_OBJECT_0) return 1;
    if (result != WAIT_TIMEOUT) return 0;
    // The peer may have released the count just before it ended.
    if (!peer_alive(context)) return PlatformTryWaitSemaphore(semaphore);
  }
}

int PlatformTryWaitSemaphore(PlatformSemaphore* semaphore) {
  if (semaphore == nullptr) return 0;
  return WaitForSingleObject(semaphore->handle, 0) == WAIT_OBJECT_0 ? 1 : 0;
}

// Windows has no call that reads a semaphore's count without taking it.
int PlatformSemaphoreCount(PlatformSemaphore*) { return -1; }

void PlatformReleaseSemaphore(PlatformSemaphore* semaphore) {
  // At the maximum count the release fails and the count stays at 1.
  if (semaphore != nullptr) ReleaseSemaphore(semaphore->handle, 1, nullptr);
}

void PlatformCloseSemaphore(PlatformSemaphore* semaphore) {
  if (semaphore == nullptr) return;
  CloseHandle(semaphore->handle);
  delete semaphore;
}

std::FILE* PlatformCreateTransferFile(const char* name) {
  if (name == nullptr) return nullptr;
  // No sharing: the reader's probe fails until this stream is closed.
  HANDLE handle =
      CreateFileA(name, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return nullptr;
  // Binary, as on POSIX: a text stream would write every newline as CR LF and turn the
  // bytes of binary data around, and a reader's text stream would stop at a 0x1A byte.
  // Readers drop the CR of a CR LF line end, so text from a peer's text stream still reads.
  int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_BINARY);
  if (fd < 0) {
    CloseHandle(handle);
    return nullptr;
  }
  std::FILE* stream = _fdopen(fd, "wb");
  if (stream == nullptr) _close(fd);
  return stream;
}

int PlatformTransferFileReady(const char* name) {
  if (name == nullptr) return 0;
  HANDLE handle =
      CreateFileA(name, GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return 0;
  CloseHandle(handle);
  return 1;
}

int PlatformReplaceFile(const char* from, const char* to) {
  if (from == nullptr || to == nullptr) {
    errno = EINVAL;
    return 0;
  }
  // The C library's rename refuses an existing target on Windows.
  if (MoveFileExA(from, to, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return 1;
  switch (GetLastError()) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
      errno = ENOENT;
      break;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
      errno = EACCES;
      break;
    default:
      errno = EIO;
  }
  return 0;
}

void PlatformSleep(int milliseconds) {
  if (milliseconds > 0) Sleep(static_cast<DWORD>(milliseconds));
}

long PlatformProcessId() { return static_cast<long>(GetCurrentProcessId()); }

long PlatformStartProcess(const char* command_line) {
  if (command_line == nullptr || command_line[0] == '\0') return -1;
  // CreateProcessA may write into the command line.
  std::vector<char> line(command_line, command_line + std::strlen(command_line) + 1);
  STARTUPINFOA startup;
  std::memset(&startup, 0, sizeof startup);
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESHOWWINDOW;
  startup.wShowWindow = SW_SHOWMINNOACTIVE;
  PROCESS_INFORMATION process;
  std::memset(&process, 0, sizeof process);
  if (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                      &process)) {
    return -1;
  }
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return static_cast<long>(process.dwProcessId);
}

int PlatformProcessRunning(long process_id) {
  if (process_id <= 0) return 0;
  HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, static_cast<DWORD>(process_id));
  if (process == nullptr) return 0;
  int running = WaitForSingleObject(process, 0) == WAIT_TIMEOUT ? 1 : 0;
  CloseHandle(process);
  return running;
}

void PlatformIgnoreBrokenPipe() {}

void PlatformRememberParent() {
  if (remembered_parent != nullptr) CloseHandle(remembered_parent);
  remembered_parent = nullptr;
  DWORD parent = ParentProcessId();
  if (parent != 0) remembered_parent = OpenProcess(SYNCHRONIZE, FALSE, parent);
}

int PlatformParentChanged() {
  if (remembered_parent == nullptr) return 0;
  return WaitForSingleObject(remembered_parent, 0) == WAIT_OBJECT_0 ? 1 : 0;
}

}  // namespace lumvera
