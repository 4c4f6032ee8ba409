// Moving lines and bytes of the link: reading and writing items on
// files, pipes and sockets, and the semaphore pair that hands the turn over.
#include <cstdlib>
#include <cstring>

#include "comm/communication.h"

namespace lumvera {

namespace {

constexpr const char* CONTROL_PREFIX = "Control";
constexpr std::size_t CONTROL_PREFIX_LENGTH = 7;
// The first pause of a reader whose input file is not finished yet, and how long it
// waits between asking whether the writer still runs.
constexpr int FIRST_POLL_MILLISECONDS = 1;
constexpr int PEER_CHECK_MILLISECONDS = 200;
// Buffer of a transfer file's stream: a big step goes out and comes in with few calls.
constexpr std::size_t TRANSFER_BUFFER_SIZE = 1 << 16;

bool IsControlLine(const char* text) {
  return std::strncmp(text, CONTROL_PREFIX, CONTROL_PREFIX_LENGTH) == 0;
}

// The integer after the first eight characters of a Control line.
std::int32_t ControlFlags(const char* line) {
  return std::strlen(line) >= 8 ? std::atoi(line + 8) : 0;
}

// Waits until the writer has finished the input file; 0 when the writer ended first.
// The writer normally hands the turn over only after closing the file, so the first
// probe succeeds and costs no sleep; otherwise the pause grows from a millisecond to
// the polling interval.
int WaitForInputFile(const CommLink& link, env_field* connection) {
  int pause = FIRST_POLL_MILLISECONDS;
  int waited_since_check = 0;
  while (!PlatformTransferFileReady(connection->in_name)) {
    PlatformSleep(pause);
    waited_since_check += pause;
    pause = pause * 2 < FILE_POLL_MILLISECONDS ? pause * 2 : FILE_POLL_MILLISECONDS;
    if (waited_since_check < PEER_CHECK_MILLISECONDS) continue;
    waited_since_check = 0;
    if (!PeerStillThere(link, connection)) {
      if (connection->role == ROLE_FIELD_SIDE) {
        ForgetEndedMaster(link, connection);
      } else {
        CommMessage(link, "the field process ended before data file %s was complete.\n",
                    connection->in_name);
      }
      return 0;
    }
  }
  return 1;
}

int OpenInputFile(const CommLink& link, env_field* connection) {
  if (connection->in_name == nullptr) {
    CommMessage(link, "field process cannot open data file %s.\n", "");
    return 0;
  }
  if (!WaitForInputFile(link, connection)) return 0;
  if (connection->in_fp != nullptr) std::fclose(connection->in_fp);
  // Binary: a Windows text stream would end the file at a 0x1A byte of binary data.
  connection->in_fp = std::fopen(connection->in_name, "rb");
  if (connection->in_fp == nullptr) {
    CommMessage(link, "field process cannot open data file %s.\n", connection->in_name);
    return 0;
  }
  std::setvbuf(connection->in_fp, nullptr, _IOFBF, TRANSFER_BUFFER_SIZE);
  return 1;
}

// A CR LF line end becomes LF, as a text stream on Windows would read it.
void DropCarriageReturn(char* line) {
  std::size_t length = std::strlen(line);
  std::size_t text = LineTextLength(line, length);
  if (text + 2 == length) {
    line[text] = '\n';
    line[text + 1] = '\0';
  }
}

// Reads a line as fgets does; the stream belongs to this thread alone, so glibc's
// variant without the stream lock will do.
char* ReadTextLine(char* buffer, int size, std::FILE* stream) {
#if defined(__GLIBC__)
  return fgets_unlocked(buffer, size, stream);
#else
  return std::fgets(buffer, size, stream);
#endif
}

bool AtEndOfFile(std::FILE* stream) {
  int c = std::fgetc(stream);
  if (c == EOF) return true;
  std::ungetc(c, stream);
  return false;
}

// On the master side a Control line ends the field's chunk; peeking keeps the
// bytes of a binary transfer from swallowing it at a chunk break.
bool ControlLineComesNext(std::FILE* stream) {
  char peeked[CONTROL_PREFIX_LENGTH];
  std::size_t got = 0;
  long start = std::ftell(stream);
  if (start < 0) return false;
  got = std::fread(peeked, 1, CONTROL_PREFIX_LENGTH, stream);
  std::clearerr(stream);
  std::fseek(stream, start, SEEK_SET);
  return got == CONTROL_PREFIX_LENGTH &&
         std::memcmp(peeked, CONTROL_PREFIX, CONTROL_PREFIX_LENGTH) == 0;
}

char* EndOfInputFile(const CommLink& link, env_field* connection) {
  CommMessage(link, "warning - the end of file reached!\n");
  connection->control_in = CONTROL_LAST_CHUNK;
  CloseInput(connection);
  return nullptr;
}

char* EndChunkAtControlLine(const CommLink& link, env_field* connection) {
  connection->control_in = ControlFlags(connection->in_line);
  CloseInput(connection);
  CommVerbose(link, connection, "command line encountered.\n");
  return nullptr;
}

}  // namespace

std::size_t LineTextLength(const char* line, std::size_t length) {
  if (length == 0 || line[length - 1] != '\n') return length;
  --length;
  if (length > 0 && line[length - 1] == '\r') --length;
  return length;
}

std::FILE* CreateTransferFile(const char* name) {
  std::FILE* stream = PlatformCreateTransferFile(name);
  if (stream != nullptr) std::setvbuf(stream, nullptr, _IOFBF, TRANSFER_BUFFER_SIZE);
  return stream;
}

void CloseInput(env_field* connection) {
  if (connection->comm_type == COMM_FILES && connection->in_fp != nullptr) {
    std::fclose(connection->in_fp);
    connection->in_fp = nullptr;
  }
}

char* ReadItem(const CommLink& link, env_field* connection, const char* delimiters, char* buffer,
               int size) {
  if (connection == nullptr) return nullptr;
  if (connection->comm_type > COMM_SOCKETS) {
    CommMessage(link, "internal error.\n");
    return nullptr;
  }
  if (connection->comm_type == COMM_MEMORY) return nullptr;
  const bool files = connection->comm_type == COMM_FILES;
  const bool token_wanted = size < 0;
  const bool master_side = connection->role == ROLE_MASTER_SIDE;
  int n = connection->read_count++;
  if (n == 0 && files && !OpenInputFile(link, connection)) return nullptr;
  if (n > 0 && token_wanted) {
    if (char* token = NextToken(&connection->cursor, delimiters)) return token;
  }
  for (;;) {
    if (connection->in_fp == nullptr) return nullptr;
    if (!token_wanted) {
      if (files && AtEndOfFile(connection->in_fp)) return EndOfInputFile(link, connection);
      if (buffer == nullptr) return nullptr;
      if (master_side && ControlLineComesNext(connection->in_fp) &&
          std::fgets(connection->in_line, IN_LINE_SIZE, connection->in_fp) != nullptr) {
        return EndChunkAtControlLine(link, connection);
      }
      if (std::fread(buffer, 1, static_cast<std::size_t>(size), connection->in_fp) !=
          static_cast<std::size_t>(size)) {
        CommMessage(link, "didn't manage to read %d bytes.\n", size);
        return nullptr;
      }
      return buffer;
    }
    if (ReadTextLine(connection->in_line, IN_LINE_SIZE, connection->in_fp) == nullptr) {
      // A file that has no more line has ended: the writer finished it before our turn.
      if (files) return EndOfInputFile(link, connection);
      if (!master_side && connection->comm_type == COMM_PIPES && std::feof(connection->in_fp)) {
        // The master closed its end of the pipe: it is gone.
        ForgetEndedMaster(link, connection);
      } else {
        CommMessage(link, "didn't manage to read a line.\n");
      }
      return nullptr;
    }
    if (master_side && IsControlLine(connection->in_line)) {
      return EndChunkAtControlLine(link, connection);
    }
    DropCarriageReturn(connection->in_line);
    connection->cursor = connection->in_line;
    if (char* token = NextToken(&connection->cursor, delimiters)) return token;
  }
}

int WriteItem(const CommLink& link, env_field* connection, const void* data, int size, int check) {
  if (connection == nullptr || data == nullptr) return 0;
  if (check && connection->items_sent > connection->chunk_limit) return 0;
  CommVerbose(link, connection, "saving one item into a file/pipe/socket.\n");
  if (connection->out_fp == nullptr) return 0;
  if (connection->comm_type == COMM_SOCKETS) {
    std::fputs("Sockets not implemented under Win32\n", stderr);
  }
  if (size < 0) {
    std::fputs(static_cast<const char*>(data), connection->out_fp);
    if (std::ferror(connection->out_fp)) return 0;
  } else if (std::fwrite(data, 1, static_cast<std::size_t>(size), connection->out_fp) !=
             static_cast<std::size_t>(size)) {
    CommMessage(link, "cannot write %d bytes to file/pipe/socket", size);
    return 0;
  }
  CommVerbose(link, connection, "the item saved.\n");
  return 1;
}

void SemaphoreName(char* buffer, std::size_t size, int which, std::int32_t key) {
  std::snprintf(buffer, size, "%c%d", which == 0 ? 'a' : 'b', static_cast<int>(key));
}

int OpenSemaphores(const CommLink& link, env_field* connection) {
  char name0[32];
  char name1[32];
  SemaphoreName(name0, sizeof name0, 0, connection->key);
  SemaphoreName(name1, sizeof name1, 1, connection->key);
  if (connection->role == ROLE_MASTER_SIDE) {
    connection->semid.hSem0 = PlatformCreateSemaphore(name0, 0);
    if (connection->semid.hSem0 == nullptr) {
      CommMessage(link, "cannot create semaphore\n");
      return 0;
    }
    connection->semid.hSem1 = PlatformCreateSemaphore(name1, 1);
    if (connection->semid.hSem1 == nullptr) {
      PlatformCloseSemaphore(connection->semid.hSem0);
      connection->semid.hSem0 = nullptr;
      CommMessage(link, "cannot create semaphore\n");
      return 0;
    }
  } else if (connection->role == ROLE_FIELD_SIDE) {
    connection->semid.hSem0 = PlatformOpenSemaphore(name0);
    if (connection->semid.hSem0 == nullptr) {
      CommMessage(link, "cannot get semaphore\n");
      return 0;
    }
    connection->semid.hSem1 = PlatformOpenSemaphore(name1);
    if (connection->semid.hSem1 == nullptr) {
      PlatformCloseSemaphore(connection->semid.hSem0);
      connection->semid.hSem0 = nullptr;
      CommMessage(link, "cannot get semaphore\n");
      return 0;
    }
    // The master's first wait on semaphore 1 then lasts until our first chunk ends.
    PlatformTryWaitSemaphore(connection->semid.hSem1);
  }
  return 1;
}

void CloseSemaphores(env_field* connection) {
  PlatformCloseSemaphore(connection->semid.hSem0);
  PlatformCloseSemaphore(connection->semid.hSem1);
  connection->semid.hSem0 = nullptr;
  connection->semid.hSem1 = nullptr;
}

void WatchMasterByProcessId(FieldLink& link) { link.master_by_process_id = true; }

int PeerStillThere(const CommLink& link, const env_field* connection) {
  if (connection == nullptr) return 1;
  if (connection->role == ROLE_FIELD_SIDE) {
    // Re-parented means the starter has ended; a master that started us through a
    // shell is still found by the process id it put into the file extension.
    if (link.master_by_process_id)
      return connection->peer_process <= 0 || PlatformProcessRunning(connection->peer_process);
    if (!PlatformParentChanged()) return 1;
    return connection->peer_process > 0 && PlatformProcessRunning(connection->peer_process);
  }
  if (connection->role == ROLE_MASTER_SIDE && connection->peer_process > 0) {
    return PlatformProcessRunning(connection->peer_process);
  }
  return 1;
}

namespace {

// What a wait on a semaphore asks between its slices.
struct PeerWatch {
  const CommLink* link;
  const env_field* connection;
};

int PeerOfWatchStillThere(void* context) {
  const auto* watch = static_cast<const PeerWatch*>(context);
  return PeerStillThere(*watch->link, watch->connection);
}

}  // namespace

int WaitForTurn(const CommLink& link, const env_field* connection, PlatformSemaphore* semaphore) {
  PeerWatch watch{&link, connection};
  return PlatformWaitSemaphore(semaphore, PeerOfWatchStillThere, &watch);
}

}  // namespace lumvera
