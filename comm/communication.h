// The field communication library, field side: start-up and environment file, the
// per-step protocol, transports, binary data.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "comm/comm_link.h"
#include "comm/comm_module.h"
#include "comm/connection.h"
#include "lumvera/status.h"
#include "platform/platform.h"
#include "text/tokenizer.h"

namespace lumvera {

#if defined(__GNUC__)
#define COMM_PRINTF(fmt_index, first_arg) __attribute__((format(printf, fmt_index, first_arg)))
#else
#define COMM_PRINTF(fmt_index, first_arg)
#endif

// ---- Messages -------------------------------------------------------------

// Prints the link's process name, " - " and the formatted text on the standard error
// stream.
void CommMessage(const CommLink& link, const char* format, ...) COMM_PRINTF(2, 3);
// The same, only when the connection's verbose flag is set.
void CommVerbose(const CommLink& link, const env_field* connection, const char* format, ...)
    COMM_PRINTF(3, 4);
// Sets the link's process name from a program path: the part after its last "/", cut
// to 255 characters; "field" for a null path.
void SetProcessName(CommLink& link, const char* path);

// ---- Start-up and the table of masters -----------------------------------------

// Releases the owned strings of a record and sets them null.
void ReleaseConnectionStrings(env_field* record);

// Takes the library's switches off the front of the command line and connects master
// 0. A failure (sockets requested, a failed switch of a "-C" string) carries the
// whole message line; the caller prints it, ends the link with FieldTerminate and
// ends the process with status 0.
Status FieldInitialize(FieldLink& link, int* argc, char*** argv);
void FieldTerminate(FieldLink& link);
int ReadEnvironmentFile(const CommLink& link, env_field* record, const char* path);
// The same on an open stream, which stays open: the defaults, then every line.
int ReadEnvironmentStream(const CommLink& link, env_field* record, std::FILE* file);
int CountConversions(const char* format, int* prefix_length);
// Applies a "-C" switch string; fails as FieldInitialize does.
Status ParseConnectionSwitches(FieldLink& link, const char* name, char* string);
// AddMasterConnection's result when the master's host cannot be reached.
constexpr int CANNOT_CONNECT = -2;
int AddMasterConnection(FieldLink& link, const char* path, int port, const char* host);
int SetupFirstMaster(FieldLink& link, const char* path);
void ClearMasterTable(FieldLink& link);
void CloseMasterConnections(FieldLink& link);

// ---- Per-step protocol ------------------------------------------------------------

// Called by ProcessCommModules for each module; nonzero sends element 0 back.
using CommModuleCallback = int (*)(FieldLink& link, CommModule* two_modules, TurtleState* turtle);

int BeginTransmission(FieldLink& link);
int ReadCommModule(FieldLink& link, int* master, std::uint32_t* module_id, ModulePair two_modules,
                   TurtleState* turtle);
int ReadStringFromMaster(FieldLink& link, int* master, char* buffer, int size);
// The same without the copy: the line itself, in the connection's line buffer, which the
// next read overwrites; null where ReadStringFromMaster returns false.
char* NextStringFromMaster(FieldLink& link, int* master);
void AnswerCommModule(FieldLink& link, int master, std::uint32_t module_id,
                      const CommModule* comm_symbol);
int EndTransmission(FieldLink& link);
int SendStringToMaster(FieldLink& link, int master, const char* string);
// The string send for size bytes (a string for a negative size); same results.
int SendBytesToMaster(FieldLink& link, int master, const void* data, int size);
int ProcessCommModules(FieldLink& link, CommModuleCallback callback);
// After the modules of a step: reads and drops what a strings-only master sent,
// up to its Control line (or a "Dend"), which a module reader never reads. Without
// it a module-reading loop never sees that master's chunk end or its finish.
void SkipStringsOfStep(FieldLink& link);

int BeginMasterChunk(FieldLink& link, int index);
int EndMasterChunk(FieldLink& link, int index);
// 0: the line is data; 1: a chunk of the master ended, more follow; 2: reading moved
// to the next master; 3: the last master's last chunk ended.
int HandleControlLine(FieldLink& link, const char* line, int index);
// Reads one module at the cursor, moving it; returns the first symbol character or 0.
int ParseModule(const CommLink& link, char** cursor, CommModule* module);
// The same, telling whether it stopped at an unmatched parenthesis (the cursor then
// stays just after the symbol). After too many parameters the cursor is past ")".
int ParseModuleChecked(const CommLink& link, char** cursor, CommModule* module, bool* unmatched);
// Whether the master follows this module with a data block on this connection.
int IsModuleInterpreted(const env_field* connection, const CommModule* module);

// ---- Transports ---------------------------------------------------------------------

char* ReadItem(const CommLink& link, env_field* connection, const char* delimiters, char* buffer,
               int size);
int WriteItem(const CommLink& link, env_field* connection, const void* data, int size, int check);
int OpenSemaphores(const CommLink& link, env_field* connection);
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
// Field side, whether the master is still running; master side, whether the started
// field is.
int PeerStillThere(const CommLink& link, const env_field* connection);
// Waits on one of the connection's semaphores for the turn, without a time limit but
// giving up (0) when the process on the other side has gone; 1 when the turn came.
int WaitForTurn(const CommLink& link, const env_field* connection, PlatformSemaphore* semaphore);

// From now on the field knows its masters by the process id in the file extension
// alone (see CommLink::master_by_process_id).
void WatchMasterByProcessId(FieldLink& link);
// Field side: reports that a master has ended and makes its record inactive with
// its last Control flags CONTROL_FINISHED, so the field finishes its step and ends.
void ForgetEndedMaster(const CommLink& link, env_field* connection);

// ---- Binary data --------------------------------------------------------------------

// Encodes element_count elements of element_size bytes by byte planes; out holds
// 2 * element_size * element_count bytes. Returns the bytes written.
std::size_t EncodeBinary(const void* data, int element_size, int element_count, unsigned char* out);
// The inverse, reading at most data_size encoded bytes. Returns element_count, or 0
// when the encoded data ends early or does not fit the elements.
int DecodeBinary(const unsigned char* data, std::size_t data_size, int element_size,
                 int element_count, void* output);
int SendBinaryToMaster(FieldLink& link, int master, const void* data, int element_size,
                       int element_count);

// ---- The master side that the field side reaches (defined with the master half) ----

int CMAddConnection(MasterLink& link, const char* path, int port);
void CMCloseFields(MasterLink& link);
void CMResetFieldTable(MasterLink& link);

}  // namespace lumvera
