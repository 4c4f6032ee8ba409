// The master's table of field processes: adding and starting fields, telling them to
// finish, and releasing their records, semaphores and transfer files.
#include "comm/comm_master.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/platform.h"

namespace lumvera {

namespace {

char* CopyString(const std::string& text) {
  char* copy = static_cast<char*>(std::malloc(text.size() + 1));
  if (copy != nullptr) std::memcpy(copy, text.c_str(), text.size() + 1);
  return copy;
}

// The pause that gives a started field time to open the semaphores ends as soon as the
// field is seen to have done so (it takes semaphore 1's first count) or to have ended;
// where the count cannot be read, the whole pause is waited.
void WaitForFieldStart(env_field& record, long child) {
  int pause = 1;
  for (int waited = 0; waited < FIELD_START_PAUSE_MILLISECONDS;) {
    if (PlatformSemaphoreCount(record.semid.hSem1) == 0) return;
    if (!PlatformProcessRunning(child)) return;
    if (pause > FIELD_START_PAUSE_MILLISECONDS - waited)
      pause = FIELD_START_PAUSE_MILLISECONDS - waited;
    PlatformSleep(pause);
    waited += pause;
    pause = pause * 2 < FIELD_START_POLL_MILLISECONDS ? pause * 2 : FIELD_START_POLL_MILLISECONDS;
  }
}

}  // namespace

void CMReleaseField(MasterLink& link, int index) {
  if (!CMInTable(index)) return;
  env_field& record = link.field_table[index];
  CloseInput(&record);
  if (record.in_fp != nullptr) {
    std::fclose(record.in_fp);
    record.in_fp = nullptr;
  }
  if (record.out_fp != nullptr) {
    std::fclose(record.out_fp);
    record.out_fp = nullptr;
  }
  CloseSemaphores(&record);
  if (record.comm_type == COMM_FILES) {
    if (record.in_name != nullptr) std::remove(record.in_name);
    if (record.out_name != nullptr) std::remove(record.out_name);
  }
  ReleaseConnectionStrings(&record);
  CMForgetFieldInput(link, index);
  record.peer_process = 0;
  record.in_block_open = 0;
  record.out_block_open = 0;
  record.role = ROLE_NONE;
}

namespace {

// A record taken for a field that could not be added goes back to unused.
void DropRecord(MasterLink& link, int index) { CMReleaseField(link, index); }

// A field's command line should start with its program even when the environment
// file's value begins with blanks.
const char* SkipBlanks(const char* text) {
  while (*text == ' ' || *text == '\t') ++text;
  return text;
}

// A master that was not named speaks as "comm_master".
void SetMasterName(MasterLink& link) {
  std::snprintf(link.process_name, sizeof link.process_name, "comm_master");
}

}  // namespace

std::int32_t CMFieldKey(int index, long process_id) {
  return static_cast<std::int32_t>((4L * index + 4L * process_id) & 0xFFFF);
}

std::string CMBuildCommandLine(const char* executable, const char* env_path, std::int32_t key,
                               const char* extension) {
  const char* text = SkipBlanks(executable != nullptr ? executable : "");
  // The program is the first word; a program path in double quotes may hold blanks.
  const char* end = text;
  if (*end == '"') {
    const char* close = std::strchr(end + 1, '"');
    end = close != nullptr ? close + 1 : end + std::strlen(end);
  }
  while (*end != '\0' && *end != ' ' && *end != '\n') ++end;
  std::string program(text, end);
  const char* rest = *end != '\0' ? end + 1 : end;

  // The field takes every switch starting with "-e" but "-ext" for its environment file.
  bool names_environment = std::strncmp(rest, "-e", 2) == 0 && std::strncmp(rest, "-ext", 4) != 0;
  std::string option = " ";
  if (!names_environment) {
    // A path with blanks is quoted so it stays one word of the command line.
    std::string path = env_path != nullptr ? env_path : "";
    bool quote = path.empty() || (path.find_first_of(" \t") != std::string::npos &&
                                  path.find('"') == std::string::npos);
    option = " -e " + (quote ? "\"" + path + "\"" : path) + " ";
  }
  char key_text[32];
  std::snprintf(key_text, sizeof key_text, "%ld", static_cast<long>(key));
  std::string line = program + option + "-k " + key_text;
  if (extension != nullptr && *extension != '\0') line += std::string(" -ext ") + extension;
  return line + " " + rest;
}

long CMFieldProcessId(const MasterLink& link, int index) {
  return CMInTable(index) ? link.field_table[index].peer_process : 0;
}

int CMSpawnField(MasterLink& link, int index, std::int32_t key) {
  if (!CMInTable(index)) return 0;
  env_field& record = link.field_table[index];
  record.key = key;
  if (!OpenSemaphores(link, &record)) return 0;

  std::string extension;
  if (record.comm_type == COMM_MEMORY) {
    CommVerbose(link, &record, "initializing shared memory.\n");
    std::fprintf(stderr, "Shared memory not implemented under Win32\n");
    return 0;
  }
  char text[64];
  std::snprintf(text, sizeof text, "%ld.%d", PlatformProcessId(), index);
  extension = text;
  std::free(record.out_name);
  std::free(record.in_name);
  record.out_name = CopyString(".to_field" + extension);
  record.in_name = CopyString(".from_field" + extension);
  if (record.out_name == nullptr || record.in_name == nullptr) {
    CommMessage(link, "not enough memory!\n");
    return 0;
  }

  std::string line = CMBuildCommandLine(record.executable, record.env_path, key, extension.c_str());
  char* command = CopyString(line);
  if (command == nullptr) {
    CommMessage(link, "not enough memory!\n");
    return 0;
  }
  std::free(record.executable);
  record.executable = command;
  CommVerbose(link, &record, "spawning the field process: %s\n", record.executable);

  long child = PlatformStartProcess(record.executable);
  if (child <= 0) return 0;
  record.peer_process = child;
  WaitForFieldStart(record, child);
  // A field that has already ended (a bad environment file, say) never takes a turn.
  if (!PlatformProcessRunning(child)) return 0;
  // The field takes semaphore 1's first count so that the first hand-over waits for its
  // answers. A field slower to start than the pause would find the count already gone,
  // so the master takes it if it is still there: either way it is gone exactly once.
  PlatformTryWaitSemaphore(record.semid.hSem1);
  return 1;
}

namespace {

// Takes the next free slot of the table for a field described by the
// environment file at path; -1 (with the message) when there is none or the
// file cannot be read.
int TakeFieldSlot(MasterLink& link, const char* path) {
  int index = link.fields_in_use;
  if (!CMInTable(index)) {
    CommMessage(link, "max. number of fields reached, ignored!\n");
    return -1;
  }
  env_field& record = link.field_table[index];
  // Nothing of an earlier field in this slot may carry over.
  CMReleaseField(link, index);
  InitializeConnection(&record);
  record.role = ROLE_MASTER_SIDE;
  record.in_block_open = 0;
  if (ReadEnvironmentFile(link, &record, path) <= 0) {
    DropRecord(link, index);
    return -1;
  }
  return index;
}

}  // namespace

int CMAddProcess(MasterLink& link, const char* path) {
  // Named first, so that even the first message says who speaks.
  if (link.process_name[0] == '\0') SetMasterName(link);
  if (path == nullptr) {
    CommMessage(link, "cannot add a process, no .e file specified!\n");
    return -1;
  }
  const int index = TakeFieldSlot(link, path);
  if (index < 0) return -1;
  env_field& record = link.field_table[index];
  std::free(record.env_path);
  record.env_path = CopyString(path);
  if (record.executable == nullptr) {
    CommMessage(link, "no executable for field process specified. Environment ignored.\n");
    DropRecord(link, index);
    return -1;
  }

  int started = 0;
  std::int32_t key = CMFieldKey(index, PlatformProcessId());
  if (record.comm_type == COMM_FILES || record.comm_type == COMM_MEMORY) {
    started = CMSpawnField(link, index, key);
  } else if (record.comm_type == COMM_PIPES) {
    std::fprintf(stderr, "Pipes not implemented under Win32\n");
  } else {
    std::fprintf(stderr, "Sockets not implemented under Win32\n");
  }
  if (!started) {
    std::fprintf(stderr, "Field process %s is not started. Environment ignored.\n",
                 link.process_name);
    DropRecord(link, index);
    CMCloseFields(link);
    return -1;
  }
  CommVerbose(link, &record, "environment file processed.\n");
  ++link.fields_in_use;
  return index;
}

int CMAddConnection(MasterLink& link, const char* path, int port) {
  (void)port;
  std::fprintf(stderr, "CMAddConnection should not be called under Win32\n");
  if (path == nullptr) return -1;
  if (link.process_name[0] == '\0') SetMasterName(link);
  const int index = TakeFieldSlot(link, path);
  if (index < 0) return -1;
  env_field& record = link.field_table[index];
  record.comm_type = COMM_SOCKETS;
  std::free(record.executable);
  record.executable = nullptr;
  std::fprintf(stderr, "Sockets not implemented under Win32\n");
  std::fprintf(stderr, "Field process %s is not started. Environment ignored.\n",
               link.process_name);
  DropRecord(link, index);
  return -1;
}

int CMTerminateField(MasterLink& link, int index) {
  if (!CMFieldActive(link, index)) return 0;
  env_field& record = link.field_table[index];
  // A field already told to finish has ended; it would never take another turn.
  if (record.control_out == CONTROL_FINISHED) return 1;
  record.items_sent = 0;
  record.control_out = CONTROL_FINISHED;
  if (record.comm_type == COMM_FILES) {
    if (record.out_fp != nullptr) std::fclose(record.out_fp);
    record.out_fp = CreateTransferFile(record.out_name);
    if (record.out_fp == nullptr) {
      CommMessage(link, "cannot open communication file. Field process not killed.\n");
      return 0;
    }
  }
  if (!CMEndFieldChunk(link, index, 0)) return 0;
  if (record.comm_type == COMM_PIPES || record.comm_type == COMM_SOCKETS) {
    unsigned char confirmation = 0;
    if (record.in_fp == nullptr || std::fread(&confirmation, 1, 1, record.in_fp) != 1) return 0;
  }
  return 1;
}

int CMTerminateFields(MasterLink& link) {
  int all = 1;
  for (int index = 0; index < link.fields_in_use; ++index) {
    if (!CMTerminateField(link, index)) all = 0;
  }
  return all;
}

void CMCloseFields(MasterLink& link) {
  for (int index = 0; index < link.fields_in_use && index < MAX_FIELDS; ++index) {
    if (link.field_table[index].role == ROLE_NONE) continue;
    CMTerminateField(link, index);
    CMReleaseField(link, index);
  }
}

// A new link's records are already unused, so there is no first-use case.
void CMResetFieldTable(MasterLink& link) {
  CMCloseFields(link);
  link.fields_in_use = 0;
}

}  // namespace lumvera
