// Making sure the semaphore key of our field is nobody else's: the master half derives
// it from our process id, and two ids can give the same 16-bit key.
#pragma once

#include <cstdint>
#include <string>

namespace lumvera {

// True when a named semaphore of this key exists now (in use, or left by a crash).
bool FieldKeySemaphoreExists(std::int32_t key);

// Returns in a process whose first field's key is free, holding a lock on it among runs
// of this tool until the process ends. When the key of this process is taken, the
// process forks; the parent waits and ends with the child's exit status, the child goes
// on with a new process id. False with a message when no free key could be found.
bool ClaimFieldKey(std::string& error);

}  // namespace lumvera
