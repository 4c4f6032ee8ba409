// The thin OS layer under the communication library: named semaphores, transfer
// files and their probe, sleeping, process ids and starting processes.
#pragma once

#include <cstdio>

namespace lumvera {

// A named semaphore with a maximum count of 1. On POSIX the OS name is "/" followed
// by the name given here; the side that created it removes the name when closing.
struct PlatformSemaphore;

// Asked between the slices of a wait: nonzero while the process on the other side
// of the semaphore is still there.
using PlatformPeerCheck = int (*)(void* context);

// Creates the semaphore with the given initial count (0 or 1), removing a leftover
// of the same name first. Null on failure.
PlatformSemaphore* PlatformCreateSemaphore(const char* name, int initial_count);

// Opens an existing semaphore. Null when there is none of that name.
PlatformSemaphore* PlatformOpenSemaphore(const char* name);

// Waits without a time limit for a count and takes it: 1. When a peer check is given
// it is asked every few hundred milliseconds, and the wait gives up (0) as soon as
// it returns 0. Also 0 for a null semaphore or an OS failure.
int PlatformWaitSemaphore(PlatformSemaphore* semaphore, PlatformPeerCheck peer_alive,
                          void* context);

// Takes a count if one is there, without waiting: 1 when taken, 0 otherwise.
int PlatformTryWaitSemaphore(PlatformSemaphore* semaphore);

// The count as it is now (0 or 1), or -1 where the system cannot tell without taking it.
int PlatformSemaphoreCount(PlatformSemaphore* semaphore);

// Raises the count by one unless it is already at the maximum of 1.
void PlatformReleaseSemaphore(PlatformSemaphore* semaphore);

// Closes the handle (null is allowed); the creator also removes the name.
void PlatformCloseSemaphore(PlatformSemaphore* semaphore);

// Creates (truncates) a transfer file for writing and holds it exclusively until the
// stream is closed with fclose. Bytes go out unchanged on every system (no CR before a
// newline on Windows), so the files of a link are the same everywhere. Null on failure.
std::FILE* PlatformCreateTransferFile(const char* name);

// 1 when the file exists and nobody holds it open for writing any more: the writer
// has finished it. 0 otherwise. Does not wait.
int PlatformTransferFileReady(const char* name);

// Renames the file from over the file to, which may exist: a reader of to sees the old
// file or the new one, never neither. 1 when done; 0 with errno set otherwise.
int PlatformReplaceFile(const char* from, const char* to);

void PlatformSleep(int milliseconds);

long PlatformProcessId();

// Starts a program from a command line (words split at blanks, double quotes group
// a word), without a shell, inheriting the standard streams. Returns the new
// process id, or -1 when it could not be started.
long PlatformStartProcess(const char* command_line);

// 1 while the process runs. A child of ours that has ended is reaped here and
// gives 0; so does a process id that no longer exists.
int PlatformProcessRunning(long process_id);

// Makes writes to a pipe whose reader has gone fail instead of ending the process.
void PlatformIgnoreBrokenPipe();

// Remembers the parent process as it is now; called once at start-up.
void PlatformRememberParent();

// 1 when the process has been given a new parent since PlatformRememberParent,
// i.e. the parent that started it has ended.
int PlatformParentChanged();

}  // namespace lumvera
