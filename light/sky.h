// The sky table: cumulative weights and sky values over the upper hemisphere,
// read from the sky file, drawn from for incoming light and looked up by rays
// that leave the scene.
#pragma once

#include <cstdio>
#include <string>

#include "light/random.h"
#include "lumvera/message.h"

namespace lumvera {

struct SkySample {
  float cumulative;  // cumulative weight, non-decreasing along a row and down a column
  float radiance;    // the sky's value
};

// Sample (i, j), column i of row j, is samples[j * samples_per_row + i].
// Columns span a quarter turn (elevation or zenith angle), rows a full turn.
struct SkyTable {
  int samples_per_row;
  int rows;
  SkySample* samples;  // null while no complete table was read; owned
  // Set once why the table cannot be sampled was said, so that a step with
  // many runs says it once.
  bool sampling_reported;
  // Set once a lookup said that no table was read; walks on several threads
  // may set it together, atomically.
  mutable bool lookup_reported;
};

// Reads the sky file into the table; true when the whole table was read. A
// failed read keeps the table read before, if any.
bool ReadSkyFile(SkyTable& table, const char* name, const MessageSink& messages);

// The same on an open stream (left open); name is the file's name in the
// messages.
bool ReadSkyStream(SkyTable& table, std::FILE* file, const char* name, const MessageSink& messages);
// The same from the text of a sky file held in memory.
bool ReadSkyText(SkyTable& table, const std::string& text, const char* name,
                 const MessageSink& messages);

// Frees the table's samples and leaves it as if none was ever read.
void FreeSkyTable(SkyTable& table);

// True when SampleSkyDirection can draw from the table: at least two columns
// and rows, a rising last row and rising columns wherever a draw can land.
// Otherwise says why (once per table) and returns false.
bool SkyCanBeSampled(SkyTable& table, const MessageSink& messages);

// Why SampleSkyDirection cannot draw from the table, without a word; null when it
// can. column (when not null) gets the column the reason names, or -1.
const char* SkySamplingProblem(const SkyTable& table, int* column);

// Draws a direction towards the sky in proportion to the cumulative weights:
// v points from the scene to the sky (v[1] >= 0); xvec and yvec are unit
// vectors perpendicular to v and to each other (yvec = v x xvec).
// Two draws from the stream. Only for a table SkyCanBeSampled accepts.
void SampleSkyDirection(const SkyTable& table, RandomStream& random, float v[3], float xvec[3],
                        float yvec[3]);

// The sky's value seen by a ray travelling in direction dir: 0 for a
// downward direction; 1 (an even sky) while no complete table was read.
float LookupSky(const SkyTable& table, const float dir[3], const MessageSink& messages);

}  // namespace lumvera
