// The command line of lumvera-run: its options, their checks and the usage text.
#pragma once

#include <string>

#include "tools/reports/layer_profile.h"
#include "tools/reports/picture_colouring.h"
#include "tools/scene_input/ground_plane.h"
#include "tools/scene_input/scene_up_axis.h"
#include "tools/site/site_options.h"

namespace lumvera {

struct RunOptions {
  std::string specification_path;
  std::string scene_path;
  std::string csv_path;          // empty: no CSV file
  std::string svg_path;          // empty: no picture
  std::string view_3d_path;      // empty: no 3-D page
  std::string profile_path;      // --profile: the profile by height as SVG; empty: none
  std::string profile_csv_path;  // --profile-csv: the same as CSV; empty: none
  int layers = DEFAULT_PROFILE_LAYERS;
  ColourMeaning colour = ColourMeaning::RELATIVE;  // what the pictures' colours show
  std::string lumvera_path;                        // empty: the Lumvera beside this program
  // Light the canopy through the field program rather than in-process: --field, or an
  // option that only a field serves (--lumvera, --mpi, --keep).
  bool field = false;
  GroundOption ground;       // --ground: a ground plane under the canopy
  std::string mpi_launcher;  // --mpi: the launcher's words; empty: the field starts alone
  UpAxis up = UpAxis::Y;     // --up: the OBJ's axis that points up
  int steps = 1;
  int timeout_seconds = 0;  // per step; 0 waits as long as the field works
  int threads = 0;          // threads of the light simulation; 0 every core
  bool threads_given = false;
  double view_azimuth = 0;     // degrees about the vertical axis
  double view_elevation = 90;  // degrees above the horizon; 90 looks straight down
  bool scale_fixed = false;    // the picture's colour scale from scale_low to scale_high
  double scale_low = 0;
  double scale_high = 1;
  double progress_seconds = -1;  // --progress; below 0 the defaults
  bool keep = false;
  bool quiet = false;
  bool help = false;
  bool version = false;  // --version: print the program's version and nothing else
  SiteOptions site;      // light at a place and a time, with --site
};

// The usage text of the program named program, its options from their table.
std::string RunUsage(const char* program);

// What --version prints: the program's name and the project's version, and a line end.
std::string RunVersion(const char* program);

// Reads the options and the two file names. False with a message when the command
// line cannot be used; with --help or --version, true and that flag set whatever else
// was given.
bool ParseRunOptions(int argc, const char* const* argv, RunOptions& options, std::string& error);

}  // namespace lumvera
