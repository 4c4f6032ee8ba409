// The command line of lumvera-sky: its options, their checks and the usage text.
#pragma once

#include <string>

#include "tools/sky/sky_file.h"
#include "tools/sun/civil_time.h"
#include "tools/sun/site.h"

namespace lumvera {

struct SkyOptions {
  SkyRequest request;
  bool model_given = false;
  std::string output_path;
  bool help = false;
  // --site and --time instead of --sun: the request's sun is where it stands then.
  bool moment_given = false;
  Site site;
  Instant time;
  TimeZone zone;
};

// The usage text of the program named program, its options from their table.
std::string SkyUsage(const char* program);

// Reads the options. False with a message when the command line cannot be used; with
// --help, true and help set whatever else was given. With --site and --time, the request's
// sun is computed; a sky that brightens towards the sun is refused while the sun is down.
bool ParseSkyOptions(int argc, const char* const* argv, SkyOptions& options, std::string& error);

// "the sun at 51.97,5.66 on 2024-06-21 14:00:00 UTC+02:00: 61.5 degrees high at compass
// azimuth 180.1", for the report of a sky placed by --site and --time.
std::string SunMomentText(const SkyOptions& options);

}  // namespace lumvera
