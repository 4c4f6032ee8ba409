// The specification file: every setting to its default, the directives read
// from the file named on the command line, and the scene that they imply.
#pragma once

// Lines are read with this limit, the terminator included; a longer line is
// read as several.
constexpr int SPECIFICATION_LINE_SIZE = 255;

// Number of directives that the file understands.
constexpr int DIRECTIVE_COUNT = 26;

// The directive names in the order that selects their actions, then null.
extern const char* const keywords[DIRECTIVE_COUNT + 1];

// Sets every setting to its default, reads the file argv[1] (argc as left by
// FieldInitialize), prepares the grid, the cell array and query list, the
// light sources, and enters the obstacles into the grid. Without a file name
// prints the usage text on the standard output and ends the process (status 0).
void ReadSpecificationFile(int argc, char** argv);

// Every setting, the three grid settings and the leaf materials to their
// defaults; the other material entries to zero.
void SetDefaultSettings();
