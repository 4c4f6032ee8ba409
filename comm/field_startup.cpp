// Start-up and end of a field process: the library's command-line switches, the
// table of masters, the first master's set-up and the "-C" switch string.
#include <cstdlib>
#include <cstring>
#include <string>

#include "comm/communication.h"

namespace lumvera {

namespace {

// This system has no sockets: every connection attempt fails.
int ConnectSocket(const char* host, int port) {
  (void)host;
  (void)port;
  std::fputs("Sockets not implemented under Win32\n", stderr);
  return -1;
}

// The fatal ends of start-up: the message line the program prints before it ends.
Status CannotConnect(const CommLink& link) {
  return Failure(StatusCode::BAD_INPUT,
                 std::string(link.process_name) + " - cannot connect to socket!");
}

Status SwitchFailed(const CommLink& link) {
  return Failure(StatusCode::BAD_INPUT, std::string(link.process_name) + " - process terminated.");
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

}  // namespace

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

void CloseMasterConnections(FieldLink& link) {
  for (int i = 0; i < link.masters_in_use; ++i) {
    env_field& master = link.master_table[i];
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

// A new link's records are already unused, so there is no first-use case.
void ClearMasterTable(FieldLink& link) {
  CloseMasterConnections(link);
  link.masters_in_use = 0;
  link.current_master = 0;
}

int SetupFirstMaster(FieldLink& link, const char* path) {
  env_field& master = link.master_table[0];
  master.shm_id = -1;
  master.shm_base = nullptr;
  master.role = ROLE_FIELD_SIDE;
  if (!ReadEnvironmentFile(link, &master, path)) return 0;
  switch (master.comm_type) {
    case COMM_MEMORY:
      std::fputs("Shared memory not implemented under Win32\n", stderr);
      master.role = ROLE_NONE;
      return 0;
    case COMM_FILES: {
      // Without "-ext" the bare names are used.
      const char* extension =
          link.field_startup.extension != nullptr ? link.field_startup.extension : "";
      std::free(master.out_name);
      std::free(master.in_name);
      master.out_name = CopyWithPrefix(".from_field", extension);
      master.in_name = CopyWithPrefix(".to_field", extension);
      if (master.out_name == nullptr || master.in_name == nullptr) {
        CommMessage(link, "not enough memory!\n");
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
        CommMessage(link, "communication type sockets needs a remote host; field ignored.\n");
        master.role = ROLE_NONE;
        return 0;
      }
      break;
    default:
      break;
  }
  master.peer_process = MasterProcessFromExtension(link.field_startup.extension);
  link.masters_in_use = 1;
  CommVerbose(link, &master, "environment file processed\n");
  return 1;
}

int AddMasterConnection(FieldLink& link, const char* path, int port, const char* host) {
  if (path == nullptr || host == nullptr) return -1;
  if (link.masters_in_use >= MAX_MASTERS) {
    CommMessage(link, "max. number of slave fields reached, ignored!\n");
    return 0;
  }
  env_field& master = link.master_table[link.masters_in_use];
  master.role = ROLE_FIELD_SIDE;
  master.key = port;
  if (ConnectSocket(host, port) < 0) return CANNOT_CONNECT;
  if (ConnectSocket(host, port + 1) < 0) return CANNOT_CONNECT;
  master.shm_id = -1;
  master.shm_base = nullptr;
  if (!ReadEnvironmentFile(link, &master, path)) return 0;
  master.comm_type = COMM_SOCKETS;
  ++link.masters_in_use;
  CommVerbose(link, &master, "environment file processed\n");
  return 1;
}

Status ParseConnectionSwitches(FieldLink& link, const char* name, char* string) {
  SetProcessName(link, name);
  // Slave fields speak with the field's name.
  std::memcpy(link.slaves.process_name, link.process_name, sizeof link.process_name);
  if (string == nullptr) return {};
  constexpr const char* DELIMITERS = " ,:";
  bool verbose = false;
  bool fields_reset = false;
  bool masters_reset = false;
  char* cursor = string;
  while (char* word = NextToken(&cursor, DELIMITERS)) {
    if (word[0] != '-') {
      CommMessage(link, "switch -v, -m, -s, or -c expected.\n");
      continue;
    }
    if (word[1] == 'v') {
      verbose = true;
    } else if (word[1] == 'm') {
      if (!fields_reset) CMResetFieldTable(link.slaves);
      fields_reset = true;
      char* path = NextToken(&cursor, DELIMITERS);
      char* port = path != nullptr ? NextToken(&cursor, DELIMITERS) : nullptr;
      if (port == nullptr) continue;
      if (CMAddConnection(link.slaves, path, std::atoi(port)) < 0) return SwitchFailed(link);
      if (verbose) CommMessage(link, "one slave added.\n");
    } else if (word[1] == 's') {
      if (!masters_reset) ClearMasterTable(link);
      masters_reset = true;
      char* path = NextToken(&cursor, DELIMITERS);
      char* port = path != nullptr ? NextToken(&cursor, DELIMITERS) : nullptr;
      char* host = port != nullptr ? NextToken(&cursor, DELIMITERS) : nullptr;
      if (host == nullptr) continue;
      int added = AddMasterConnection(link, path, std::atoi(port), host);
      if (added == CANNOT_CONNECT) return CannotConnect(link);
      if (added != 1) return SwitchFailed(link);
      if (verbose) CommMessage(link, "one master added.\n");
    } else if (word[1] == 'c') {
      if (NextToken(&cursor, DELIMITERS) != nullptr) NextToken(&cursor, DELIMITERS);
    } else {
      CommMessage(link, "switch -m, -s, or -c expected.\n");
      break;
    }
  }
  if (verbose) std::fprintf(stderr, "Process %s initialized.\n", link.process_name);
  return {};
}

Status FieldInitialize(FieldLink& link, int* argc, char*** argv) {
  SetProcessName(link, *argc > 0 && *argv != nullptr ? (*argv)[0] : nullptr);
  ClearMasterTable(link);
  FieldStartup& startup = link.field_startup;
  startup = FieldStartup{};
  link.master_table[0].key = 0;
  PlatformRememberParent();

  // A switch is known by its second character and always takes one value; one
  // without its value is left to the caller.
  while (*argc > 2 && (*argv)[1][0] == '-') {
    char* option = (*argv)[1];
    char* value = (*argv)[2];
    if (option[1] == 'e') {
      if (std::strncmp(option, "-ext", 4) == 0) {
        startup.extension = value;
      } else {
        startup.env_path = value;
      }
    } else if (option[1] == 'h') {
      startup.remote_host = value;
    } else if (option[1] == 'k') {
      link.master_table[0].key = std::atoi(value);
      startup.key_given = true;
    } else if (option[1] == 'C') {
      DropSwitch(argc, argv);
      return ParseConnectionSwitches(link, link.process_name, value);
    } else {
      break;
    }
    DropSwitch(argc, argv);
  }

  env_field& master = link.master_table[0];
  master.role = ROLE_FIELD_SIDE;
  if (startup.remote_host != nullptr) {
    if (ConnectSocket(startup.remote_host, master.key) < 0) return CannotConnect(link);
    if (ConnectSocket(startup.remote_host, master.key + 1) < 0) return CannotConnect(link);
    CommMessage(link, "successful execution confirmed.\n");
  } else if (master.key == 0 && !startup.key_given) {
    // Tells a master on a pipe that the field has started.
    std::fputc(1, stdout);
    std::fflush(stdout);
  } else {
    OpenSemaphores(link, &master);
  }
  // An ignored master never takes part, so the semaphores opened for it go now.
  if (!SetupFirstMaster(link, startup.env_path)) CloseSemaphores(&master);
  if (master.verbose) std::fprintf(stderr, "Process %s initialized.\n", link.process_name);
  return {};
}

void FieldTerminate(FieldLink& link) {
  CMCloseFields(link.slaves);
  for (int i = 0; i < link.masters_in_use; ++i) {
    env_field& master = link.master_table[i];
    if (master.role == ROLE_NONE || master.out_fp == nullptr) continue;
    if (master.comm_type == COMM_PIPES || master.comm_type == COMM_SOCKETS) {
      std::fputc(1, master.out_fp);
      std::fflush(master.out_fp);
    }
  }
  CloseMasterConnections(link);
}

}  // namespace lumvera
