// One connection between a master and a field process: the record both halves of
// the link share, with the link's fixed limits, roles, transports and flags.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "platform/platform.h"

namespace lumvera {

constexpr int MAX_MASTERS = 20;
constexpr int MAX_FIELDS = 20;
constexpr int MAX_POLYGON_VERTICES = 20;
constexpr int MAX_PROCESS_NAME = 255;
constexpr int MAX_ENVIRONMENT_LINE = 4095;
constexpr int IN_LINE_SIZE = 2048;  // a line of up to 2047 characters and its end
constexpr int TURTLE_ITEMS = 6;

constexpr std::uint8_t ROLE_NONE = 0;
constexpr std::uint8_t ROLE_MASTER_SIDE = 1;
constexpr std::uint8_t ROLE_FIELD_SIDE = 2;

constexpr std::uint8_t COMM_MEMORY = 0;
constexpr std::uint8_t COMM_FILES = 1;
constexpr std::uint8_t COMM_PIPES = 2;
constexpr std::uint8_t COMM_SOCKETS = 3;

constexpr std::int32_t CONTROL_FIRST_CHUNK = 1;
constexpr std::int32_t CONTROL_LAST_CHUNK = 4;
constexpr std::int32_t CONTROL_FINISHED = 8;

constexpr std::uint8_t INTERPRET_ALWAYS = 0x80;

constexpr std::int32_t DEFAULT_CHUNK_LIMIT = 100;
constexpr std::int32_t FILES_CHUNK_LIMIT = 1000;
constexpr int BINARY_PIECE_SIZE = 80;
constexpr int FILE_POLL_MILLISECONDS = 20;

// Index of each turtle item in env_field::turtle_items, in TurtleState order.
enum TurtleItem {
  TURTLE_POSITION = 0,
  TURTLE_HEADING = 1,
  TURTLE_LEFT = 2,
  TURTLE_UP = 3,
  TURTLE_LINE_WIDTH = 4,
  TURTLE_SCALE_FACTOR = 5
};

struct TurtleItemFormat {
  char* format;                // master side: printf format of the item's line; owned
  std::int32_t conversions;    // field side: values in the line, 0 to 3
  std::int32_t prefix_length;  // field side: characters before the first value
};

struct SemaphorePair {
  PlatformSemaphore* hSem0;  // released by the master when its chunk is complete
  PlatformSemaphore* hSem1;  // released by the field when its chunk is complete
};

// One connection between a master and a field process; both sides use it.
struct env_field {
  std::uint8_t verbose;
  std::uint8_t role;  // ROLE_NONE: slot not in use, every operation on it fails
  char* executable;   // master side: the field's command line; owned
  char* env_path;     // master side; owned
  std::uint8_t comm_type;
  std::int32_t key;
  SemaphorePair semid;
  std::int32_t read_count;
  std::int32_t items_sent;
  std::int32_t control_in;
  std::int32_t control_out;
  std::int32_t control_value;
  std::uint8_t strings_only;
  std::uint8_t binary_data;
  std::uint8_t following_module;
  std::uint8_t interpret_mask[256];
  std::uint8_t out_block_open;
  std::uint8_t in_block_open;
  char* remote_host;  // owned
  std::FILE* in_fp;
  char* in_name;  // owned
  char in_line[IN_LINE_SIZE];
  std::FILE* out_fp;
  char* out_name;  // owned
  std::int32_t chunk_limit;
  TurtleItemFormat turtle_items[TURTLE_ITEMS];
  std::int32_t shm_id;
  void* shm_base;
  std::int32_t shm_to_field_used;
  std::int32_t shm_to_master_used;
  char* cursor;
  // The process on the other side, 0 when unknown: master side the started field,
  // field side the master named by the file extension. Lets a wait end when it dies.
  long peer_process;
};

// Sets a record to its unused state: ROLE_NONE, no handles, streams, strings or memory.
inline void InitializeConnection(env_field* record) {
  std::memset(record, 0, sizeof *record);
  record->role = ROLE_NONE;
  record->shm_id = -1;
}

}  // namespace lumvera
