// Start-up and end of a field process: the library's command-line switches, the
// table of masters, the first master's set-up and the "-C" switch string.
#include <cstdlib>
#include <cstring>

#include "comm/communication.h"

namespace lumvera {

env_field master_table[MAX_MASTERS];
int masters_in_use = 0;
int current_master = 0;
FieldStartup field_startup = {nullptr, nullptr, nullptr, false};

namespace {

bool master_table_initialized = false;

// This system has no sockets: every connection attempt fails.
int ConnectSocket(const char* host, int port) {
  (void)host;
  (void)port;
  std::fputs("Sockets not implemented under Win32\n", stderr);
  return -1;
}

[[noreturn]] void EndForSocket() {
  CommMessage("cannot connect to socket!\n");
  std::exit(0);
}

char* CopyWithPrefix(const char* prefix, const char* text) {
  std::size_t length = std::strlen(prefix) + std::strlen(text) + 1;
  char* copy = static_cast<char*>(std::malloc(length));
  if (copy != nullptr) std::snprintf(copy, length, "%s%s", prefix, text);
  return copy;
}

// The extension is "%d.%d" with the master's process id first.
long MasterProcessFromExtension(const char* extension) {
  if (extension == nullptr) return 0;
  long process = std::strtol(extension, nullptr, 10);
  return process > 0 ? process : 0;
}

// Removes argument 1 and its value, keeping the program name in front.
void DropSwitch(int* argc, char*** argv) {
  (*argv)[2] = (*argv)[0];
  *argv += 2;
  *argc -= 2;
}

[[noreturn]] void EndAfterFailedSwitch() {
  CommMessage("process terminated.\n");
  FieldTerminate();
  std::exit(0);
}

}  // namespace

void InitializeConnection(env_field* record) {
  std::memset(record, 0, sizeof *record);
  record->role = ROLE_NONE;
  record->shm_id = -1;
}

void ReleaseConnectionStrings(env_field* record) {
  char** owned[] = {&record->executable, &record->env_path, &record->remote_host, &record->in_name,
                    &record->out_name};
  for (char** string : owned) {
    std::free(*string);
    *string = nullptr;
  }
  for (TurtleItemFormat& item : record->turtle_items) {
    std::free(item.format);
    item.format = nullptr;
  }
}

void CloseMasterConnections() {
  for (int i = 0; i < masters_in_use; ++i) {
    env_field& master = master_table[i];
    if (master.comm_type == COMM_FILES) {
      if (master.in_fp != nullptr) std::fclose(master.in_fp);
      if (master.out_fp != nullptr) std::fclose(master.out_fp);
    }
    master.in_fp = nullptr;
    master.out_fp = nullptr;
    CloseSemaphores(&master);
    ReleaseConnectionStrings(&master);
    master.shm_id = -1;
    master.shm_base = nullptr;
    master.role = ROLE_NONE;
  }
}

void ClearMasterTable() {
  if (!master_table_initialized) {
    for (env_field& record : master_table) InitializeConnection(&record);
    master_table_initialized = true;
  } else {
    CloseMasterConnections();
  }
  masters_in_use = 0;
  current_master = 0;
}

int SetupFirstMaster(const char* path) {
  env_field& master = master_table[0];
  master.shm_id = -1;
  master.shm_base = nullptr;
  master.role = ROLE_FIELD_SIDE;
  if (!ReadEnvironmentFile(&master, path)) return 0;
  switch (master.comm_type) {
    case COMM_MEMORY:
      std::fputs("Shared memory not implemented under Win32\n", stderr);
      master.role = ROLE_NONE;
      return 0;
    case COMM_FILES: {
      // Without "-ext" the bare names are used.
      const char* extension = field_startup.extension != nullptr ? field_startup.extension : "";
      std::free(master.out_name);
      std::free(master.in_name);
      master.out_name = CopyWithPrefix(".from_field", extension);
      master.in_name = CopyWithPrefix(".to_field", extension);
      if (master.out_name == nullptr || master.in_name == nullptr) {
        CommMessage("not enough memory!\n");
        master.role = ROLE_NONE;
        return 0;
      }
      break;
    }
    case COMM_PIPES:
      master.in_fp = stdin;
      master.out_fp = stdout;
      // A master that has gone must show as a failed write, not end the process.
      PlatformIgnoreBrokenPipe();
      break;
    case COMM_SOCKETS:
      // Without a connected host no line could ever arrive, not even the finishing
      // flag, and the field would loop through empty steps for ever.
      if (master.in_fp == nullptr || master.out_fp == nullptr) {
        CommMessage("communication type sockets needs a remote host; field ignored.\n");
        master.role = ROLE_NONE;
        return 0;
      }
      break;
    default:
      break;
  }
  master.peer_process = MasterProcessFromExtension(field_startup.extension);
  masters_in_use = 1;
  CommVerbose(&master, "environment file processed\n");
  return 1;
}

int AddMasterConnection(const char* path, int port, const char* host) {
  if (path == nullptr || host == nullptr) return -1;
  if (masters_in_use >= MAX_MASTERS) {
    CommMessage("max. number of slave fields reached, ignored!\n");
    return 0;
  }
  env_field& master = master_table[masters_in_use];
  master.role = ROLE_FIELD_SIDE;
  master.key = port;
  if (ConnectSocket(host, port) < 0) EndForSocket();
  if (ConnectSocket(host, port + 1) < 0) EndForSocket();
  master.shm_id = -1;
  master.shm_base = nullptr;
  if (!ReadEnvironmentFile(&master, path)) return 0;
  master.comm_type = COMM_SOCKETS;
  ++masters_in_use;
  CommVerbose(&master, "environment file processed\n");
  return 1;
}

void ParseConnectionSwitches(const char* name, char* string) {
  SetProcessName(name);
  if (string == nullptr) return;
  constexpr const char* DELIMITERS = " ,:";
  bool verbose = false;
  bool fields_reset = false;
  bool masters_reset = false;
  char* cursor = string;
  while (char* word = NextToken(&cursor, DELIMITERS)) {
    if (word[0] != '-') {
      CommMessage("switch -v, -m, -s, or -c expected.\n");
      continue;
    }
    if (word[1] == 'v') {
      verbose = true;
    } else if (word[1] == 'm') {
      if (!fields_reset) CMResetFieldTable();
      fields_reset = true;
      char* path = NextToken(&cursor, DELIMITERS);
      char* port = path != nullptr ? NextToken(&cursor, DELIMITERS) : nullptr;
      if (port == nullptr) continue;
      if (CMAddConnection(path, std::atoi(port)) < 0) EndAfterFailedSwitch();
      if (verbose) CommMessage("one slave added.\n");
    } else if (word[1] == 's') {
      if (!masters_reset) ClearMasterTable();
      masters_reset = true;
      char* path = NextToken(&cursor, DELIMITERS);
      char* port = path != nullptr ? NextToken(&cursor, DELIMITERS) : nullptr;
      char* host = port != nullptr ? NextToken(&cursor, DELIMITERS) : nullptr;
      if (host == nullptr) continue;
      if (AddMasterConnection(path, std::atoi(port), host) != 1) EndAfterFailedSwitch();
      if (verbose) CommMessage("one master added.\n");
    } else if (word[1] == 'c') {
      if (NextToken(&cursor, DELIMITERS) != nullptr) NextToken(&cursor, DELIMITERS);
    } else {
      CommMessage("switch -m, -s, or -c expected.\n");
      break;
    }
  }
  if (verbose) std::fprintf(stderr, "Process %s initialized.\n", process_name);
}

void FieldInitialize(int* argc, char*** argv) {
  SetProcessName(*argc > 0 && *argv != nullptr ? (*argv)[0] : nullptr);
  ClearMasterTable();
  field_startup = {nullptr, nullptr, nullptr, false};
  master_table[0].key = 0;
  PlatformRememberParent();

  // A switch is known by its second character and always takes one value; one
  // without its value is left to the caller.
  while (*argc > 2 && (*argv)[1][0] == '-') {
    char* option = (*argv)[1];
    char* value = (*argv)[2];
    if (option[1] == 'e') {
      if (std::strncmp(option, "-ext", 4) == 0) {
        field_startup.extension = value;
      } else {
        field_startup.env_path = value;
      }
    } else if (option[1] == 'h') {
      field_startup.remote_host = value;
    } else if (option[1] == 'k') {
      master_table[0].key = std::atoi(value);
      field_startup.key_given = true;
    } else if (option[1] == 'C') {
      DropSwitch(argc, argv);
      ParseConnectionSwitches(process_name, value);
      return;
    } else {
      break;
    }
    DropSwitch(argc, argv);
  }

  env_field& master = master_table[0];
  master.role = ROLE_FIELD_SIDE;
  if (field_startup.remote_host != nullptr) {
    if (ConnectSocket(field_startup.remote_host, master.key) < 0) EndForSocket();
    if (ConnectSocket(field_startup.remote_host, master.key + 1) < 0) EndForSocket();
    CommMessage("successful execution confirmed.\n");
  } else if (master.key == 0 && !field_startup.key_given) {
    // Tells a master on a pipe that the field has started.
    std::fputc(1, stdout);
    std::fflush(stdout);
  } else {
    OpenSemaphores(&master);
  }
  SetupFirstMaster(field_startup.env_path);
  if (master.verbose) std::fprintf(stderr, "Process %s initialized.\n", process_name);
}

void FieldTerminate() {
  CMCloseFields();
  for (int i = 0; i < masters_in_use; ++i) {
    env_field& master = master_table[i];
    if (master.role == ROLE_NONE || master.out_fp == nullptr) continue;
    if (master.comm_type == COMM_PIPES || master.comm_type == COMM_SOCKETS) {
      std::fputc(1, master.out_fp);
      std::fflush(master.out_fp);
    }
  }
  CloseMasterConnections();
}

}  // namespace lumvera
