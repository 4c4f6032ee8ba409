// The specification file: every setting to its default, the directives read
// from the file named on the command line, and the scene that they imply.
#pragma once

#include <cstdio>

#include "field/directive_reading.h"
#include "field/directive_table.h"

// Sets every setting to its default, reads the file argv[1] (argc as left by
// FieldInitialize), prepares the grid, the cell array and query list, the
// light sources, and enters the obstacles into the grid. Without a file name
// prints the usage text on the standard output and ends the process (status 0).
void ReadSpecificationFile(int argc, char** argv);

// Reads the directives and material lines of an open stream into the
// settings, which keep what they held before. With open_named_files false the
// obstacle and sky files that directives name are left unread, so the reader
// touches nothing but the stream.
void ReadSpecificationStream(std::FILE* file, bool open_named_files);

// Reads an open stream into the settings as lumvera-run's copy of it reaches
// Lumvera: comment lines left out, the files it names unread. Prints nothing;
// everything Lumvera would report, correct or ignore goes into check, with
// the line number in the stream.
void CheckSpecificationStream(std::FILE* file, SpecificationCheck& check);
