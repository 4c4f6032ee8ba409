// The field communication library, field side: the connection record shared by both
// halves, start-up and environment file, the per-step protocol, transports, binary data.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "comm/comm_module.h"
#include "platform/platform.h"
#include "text/tokenizer.h"

namespace lumvera {

#if defined(__GNUC__)
#define COMM_PRINTF(fmt_index, first_arg) __attribute__((format(printf, fmt_index, first_arg)))
#else
#define COMM_PRINTF(fmt_index, first_arg)
#endif

constexpr int MAX_MASTERS = 20;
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

// ---- Messages -------------------------------------------------------------

// First "%s" of every message of the library; empty until start-up or the first field
// a master adds ("comm_master") sets it.
extern char process_name[MAX_PROCESS_NAME + 1];

// Prints process_name, " - " and the formatted text on the standard error stream.
void CommMessage(const char* format, ...) COMM_PRINTF(1, 2);
// The same, only when the connection's verbose flag is set.
void CommVerbose(const env_field* connection, const char* format, ...) COMM_PRINTF(2, 3);
// Sets process_name from a program path: the part after its last "/", cut to 255
// characters; "field" for a null path.
void SetProcessName(const char* path);

// ---- Start-up and the table of masters -----------------------------------------

extern env_field master_table[MAX_MASTERS];
extern int masters_in_use;
extern int current_master;

// The settings collected from the command-line switches.
struct FieldStartup {
  const char* env_path;     // "-e"
  const char* extension;    // "-ext"
  const char* remote_host;  // "-h"
  // "-k" was given. A master's key can be 0, and such a field still takes turns on
  // the semaphores; only a field started without "-k" confirms its start on a pipe.
  bool key_given;
};
extern FieldStartup field_startup;

// Sets a record to its unused state: ROLE_NONE, no handles, streams, strings or memory.
void InitializeConnection(env_field* record);
// Releases the owned strings of a record and sets them null.
void ReleaseConnectionStrings(env_field* record);

void FieldInitialize(int* argc, char*** argv);
void FieldTerminate();
int ReadEnvironmentFile(env_field* record, const char* path);
// The same on an open stream, which stays open: the defaults, then every line.
int ReadEnvironmentStream(env_field* record, std::FILE* file);
int CountConversions(const char* format, int* prefix_length);
void ParseConnectionSwitches(const char* name, char* string);
int AddMasterConnection(const char* path, int port, const char* host);
int SetupFirstMaster(const char* path);
void ClearMasterTable();
void CloseMasterConnections();

// ---- Per-step protocol ------------------------------------------------------------

// Called by ProcessCommModules for each module; nonzero sends element 0 back.
using CommModuleCallback = int (*)(CommModule* two_modules, TurtleState* turtle);

int BeginTransmission();
int ReadCommModule(int* master, std::uint32_t* module_id, ModulePair two_modules,
                   TurtleState* turtle);
int ReadStringFromMaster(int* master, char* buffer, int size);
// The same without the copy: the line itself, in the connection's line buffer, which the
// next read overwrites; null where ReadStringFromMaster returns false.
char* NextStringFromMaster(int* master);
void AnswerCommModule(int master, std::uint32_t module_id, const CommModule* comm_symbol);
int EndTransmission();
int SendStringToMaster(int master, const char* string);
// The string send for size bytes (a string for a negative size); same results.
int SendBytesToMaster(int master, const void* data, int size);
int ProcessCommModules(CommModuleCallback callback);
// After the modules of a step: reads and drops what a strings-only master sent,
// up to its Control line (or a "Dend"), which a module reader never reads. Without
// it a module-reading loop never sees that master's chunk end or its finish.
void SkipStringsOfStep();

int BeginMasterChunk(int index);
int EndMasterChunk(int index);
// 0: the line is data; 1: a chunk of the master ended, more follow; 2: reading moved
// to the next master; 3: the last master's last chunk ended.
int HandleControlLine(const char* line, int index);
// Reads one module at the cursor, moving it; returns the first symbol character or 0.
int ParseModule(char** cursor, CommModule* module);
// The same, telling whether it stopped at an unmatched parenthesis (the cursor then
// stays just after the symbol). After too many parameters the cursor is past ")".
int ParseModuleChecked(char** cursor, CommModule* module, bool* unmatched);
// Whether the master follows this module with a data block on this connection.
int IsModuleInterpreted(const env_field* connection, const CommModule* module);

// ---- Transports ---------------------------------------------------------------------

char* ReadItem(env_field* connection, const char* delimiters, char* buffer, int size);
int WriteItem(env_field* connection, const void* data, int size, int check);
int OpenSemaphores(env_field* connection);
void CloseSemaphores(env_field* connection);

// Creates (truncates) a transfer file for writing, held exclusively until it is closed,
// with a stream buffer big enough for a step; null on failure.
std::FILE* CreateTransferFile(const char* name);
// Closes the input stream (and a files connection's handle) and sets it null.
void CloseInput(env_field* connection);
// Length of the line's text without its line end, LF or CR LF: a peer that writes
// transfer files through a Windows text stream ends its lines with CR LF.
std::size_t LineTextLength(const char* line, std::size_t length);
// Builds the semaphore name: "a%d" (which 0) or "b%d" (which 1) with the key.
void SemaphoreName(char* buffer, std::size_t size, int which, std::int32_t key);
// Peer check for PlatformWaitSemaphore, context the env_field: field side, whether
// the master is still running; master side, whether the started field is.
int PeerStillThere(void* connection);

// A field started through a launcher (an MPI launcher, say) has the launcher
// for its parent, which outlives the master: from now on the field knows its
// master by the process id in the file extension alone.
void WatchMasterByProcessId();
// Field side: reports that a master has ended and makes its record inactive with
// its last Control flags CONTROL_FINISHED, so the field finishes its step and ends.
void ForgetEndedMaster(env_field* connection);

// ---- Binary data --------------------------------------------------------------------

// Encodes element_count elements of element_size bytes by byte planes; out holds
// 2 * element_size * element_count bytes. Returns the bytes written.
std::size_t EncodeBinary(const void* data, int element_size, int element_count, unsigned char* out);
// The inverse, reading at most data_size encoded bytes. Returns element_count, or 0
// when the encoded data ends early or does not fit the elements.
int DecodeBinary(const unsigned char* data, std::size_t data_size, int element_size,
                 int element_count, void* output);
int SendBinaryToMaster(int master, const void* data, int element_size, int element_count);

// ---- The master side that the field side reaches (defined with the master half) ----

int CMAddConnection(const char* path, int port);
void CMCloseFields();
void CMResetFieldTable();

}  // namespace lumvera
