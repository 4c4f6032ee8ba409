// The master half of the field communication library: the table of field processes,
// starting them, sending modules, strings and binary data, and reading their answers.
#pragma once

#include <cstdint>
#include <string>

#include "comm/comm_link.h"
#include "comm/comm_module.h"
#include "comm/communication.h"

namespace lumvera {

// The longest pause after starting a field, and the longest step of its polling.
constexpr int FIELD_START_PAUSE_MILLISECONDS = 1000;
constexpr int FIELD_START_POLL_MILLISECONDS = 50;

// Whether index names a record of the table, and one that is in use.
inline bool CMInTable(int index) { return index >= 0 && index < MAX_FIELDS; }
inline bool CMFieldActive(const MasterLink& link, int index) {
  return CMInTable(index) && link.field_table[index].role != ROLE_NONE;
}

// ---- Fields: adding, starting, terminating ------------------------------------------

// Adds a field process described by an environment file and starts it; its index or -1.
int CMAddProcess(MasterLink& link, const char* path);
// Adds a field reached through sockets; always -1 here, as sockets are not available.
int CMAddConnection(MasterLink& link, const char* path, int port);
// Creates the semaphores, names the transfer files and starts the field's program.
int CMSpawnField(MasterLink& link, int index, std::int32_t key);
// Tells a field to finish and waits until it has ended its last step.
int CMTerminateField(MasterLink& link, int index);
// 1 only when every field was told to finish.
int CMTerminateFields(MasterLink& link);
// Terminates and releases every field; the number in use is left as it was.
void CMCloseFields(MasterLink& link);
// Empties the table.
void CMResetFieldTable(MasterLink& link);
// Releases a record's streams, semaphores, transfer files and strings without talking to
// its process, and makes it unused.
void CMReleaseField(MasterLink& link, int index);

// The key of the field with this index for a master with this process id.
std::int32_t CMFieldKey(int index, long process_id);
// The command line that starts a field: the program, the environment option, the key,
// the file extension (files only, empty for none) and the rest of the "executable" text.
std::string CMBuildCommandLine(const char* executable, const char* env_path, std::int32_t key,
                               const char* extension);
// The process id of a started field, 0 when none is known.
long CMFieldProcessId(const MasterLink& link, int index);

// ---- One step: sending --------------------------------------------------------------

int CMBeginTransmission(MasterLink& link);
int CMBeginFieldChunk(MasterLink& link, int index);
// Sends the communication module modules[0] with modules[1] and the turtle state; 1 when
// it opened a data block, whose lines the caller then sends with CMSendString.
int CMSendCommSymbol(MasterLink& link, int index, std::uint32_t module_id,
                     const CommModule* modules, const TurtleState* turtle);
// 0 when sent, 1 when not allowed.
int CMSendString(MasterLink& link, int index, const char* string);
// A full chunk: hands it to the field (keeping what the field wrote meanwhile) and opens
// the next one with the data block still open. 0 when the field has ended.
int CMBreakFieldChunk(MasterLink& link, int index);
// Closes the outgoing chunk to every field and waits for each to answer; 1 when every
// field answered, 0 when one of them has ended without answering.
int CMEndTransmission(MasterLink& link, int value);
int CMEndFieldChunk(MasterLink& link, int index, int value);
// Gives the turn to the field and waits for its chunk; 0 when the field has ended.
int CMHandOver(MasterLink& link, int index);

// Writes a turtle line from a format of the environment file. Only floating-point
// conversions (with flags, width and precision) take values; any other conversion, and
// any beyond the given values, is left out with a message.
std::string CMFormatTurtleLine(const CommLink& link, const char* format, const float* values,
                               int value_count);

// ---- One step: receiving ------------------------------------------------------------

// The record of field index when it is in use and its answers are expected
// now; otherwise null, with the message that says why.
env_field* CMExpectFieldInput(MasterLink& link, int index);
// Reads the next answered module of a field: 1 when one was read, 0 when its answers
// are exhausted.
int CMGetModule(MasterLink& link, int index, std::uint32_t* module_id, CommModule* module);
// Reads the next string of a strings-only field: 1 when one was read.
int CMGetString(MasterLink& link, int index, char* buffer, int size);

// What a field wrote while the master broke its own chunk: kept and read first, so
// answers given early in a long step are not lost.
void CMCollectFieldChunk(MasterLink& link, int index);
// Forgets what was kept for a field.
void CMForgetFieldInput(MasterLink& link, int index);
// The next token of a field's input up to one of the delimiters (the rest of its line
// stays at the record's cursor); null at the end of a chunk, which sets control_in.
char* CMReadFieldToken(MasterLink& link, int index, const char* delimiters);
// Reads exactly size bytes of a field's input; 1 when read.
int CMReadFieldBytes(MasterLink& link, int index, char* buffer, int size);

// ---- Binary data --------------------------------------------------------------------

// 0 on success, 1 when not allowed or out of memory.
int CMSendBinary(MasterLink& link, int index, const void* data, int element_size,
                 int element_count);
// The element count when read, 0 when it may not be read or a read failed, 1 when
// out of memory.
int CMGetBinary(MasterLink& link, int index, void* output, int element_size, int element_count);

}  // namespace lumvera
