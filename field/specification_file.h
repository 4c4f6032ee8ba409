// The specification file: every setting to its default, the directives read
// from the file named on the command line, and the scene that they imply.
#pragma once

#include <cstdio>

// Lines are read with this limit, the terminator included; a longer line is
// read as several.
constexpr int SPECIFICATION_LINE_SIZE = 255;

// Number of directives that the file understands.
constexpr int DIRECTIVE_COUNT = 27;

// The directive names in the order that selects their actions, then null.
extern const char* const keywords[DIRECTIVE_COUNT + 1];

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

// Every setting, the three grid settings and the leaf materials to their
// defaults; the other material entries to zero.
void SetDefaultSettings();
