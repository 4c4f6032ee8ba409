// The command line of lumvera-sky: its options, their checks and the usage text.
#pragma once

#include <string>

#include "tools/sky/sky_file.h"

struct SkyOptions {
  SkyRequest request;
  bool model_given = false;
  std::string output_path;
  bool help = false;
};

// The usage text; its one %s is the program's name.
extern const char* const SKY_USAGE;

// Reads the options. False with a message when the command line cannot be used; with
// --help, true and help set whatever else was given.
bool ParseSkyOptions(int argc, const char* const* argv, SkyOptions& options, std::string& error);
