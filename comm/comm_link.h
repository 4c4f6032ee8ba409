// The objects that own a process's side of the link: a field's table of masters and a
// master's table of fields, each with the name its messages start with. A program
// owns its links and hands them to every call of the library, so one process may
// hold several (a field with slave fields, or a test that plays both sides).
#pragma once

#include <cstddef>
#include <string>

#include "comm/comm_module.h"
#include "comm/connection.h"

namespace lumvera {

// What both kinds of link have: the first "%s" of each of their messages, and how the
// process on the other side is watched.
struct CommLink {
  // Empty until start-up sets it, or the first field a master adds ("comm_master").
  char process_name[MAX_PROCESS_NAME + 1] = "";
  // Field side: a field started through a launcher (an MPI launcher, say) has the
  // launcher for its parent, which outlives the master, so the master is known by the
  // process id in the file extension alone.
  bool master_by_process_id = false;
};

// The turtle lines a master last wrote for a field and what they were written from: a
// master that sends many modules at one turtle state (lumvera-run sends every organ
// upright at the origin) formats them once.
struct TurtleLinesMemo {
  bool valid = false;
  TurtleState turtle{};
  bool has_format[TURTLE_ITEMS] = {};
  std::string formats[TURTLE_ITEMS];
  std::string text;
};

// A master's side: the field processes it drives.
struct MasterLink : CommLink {
  MasterLink() {
    for (env_field& record : field_table) InitializeConnection(&record);
  }
  MasterLink(const MasterLink&) = delete;
  MasterLink& operator=(const MasterLink&) = delete;

  env_field field_table[MAX_FIELDS];
  int fields_in_use = 0;
  // Per field: what it wrote while the master broke its own chunk, and how much of that
  // has been read.
  std::string kept_input[MAX_FIELDS];
  std::size_t kept_read[MAX_FIELDS] = {};
  TurtleLinesMemo turtle_memo[MAX_FIELDS];
  // The item being sent: one buffer for every item, so a big step costs no allocation
  // per module.
  std::string item;
};

// The settings collected from the command-line switches.
struct FieldStartup {
  const char* env_path = nullptr;     // "-e"
  const char* extension = nullptr;    // "-ext"
  const char* remote_host = nullptr;  // "-h"
  // "-k" was given. A master's key can be 0, and such a field still takes turns on
  // the semaphores; only a field started without "-k" confirms its start on a pipe.
  bool key_given = false;
};

// A field process's side: its masters, the one being read, and the slave fields a "-C"
// switch string may add.
struct FieldLink : CommLink {
  FieldLink() {
    for (env_field& record : master_table) InitializeConnection(&record);
  }
  FieldLink(const FieldLink&) = delete;
  FieldLink& operator=(const FieldLink&) = delete;

  env_field master_table[MAX_MASTERS];
  int masters_in_use = 0;
  int current_master = 0;
  FieldStartup field_startup;
  MasterLink slaves;
};

}  // namespace lumvera
